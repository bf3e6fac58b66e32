// What the libFuzzer targets of the import readers share. They write into the current folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "durvomat.h"
#include "store/array.h"

inline void write_input(const char* path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Imports "input". Any failure will do but an internal error.
inline int import_input(int type) {
  const std::string line = "$x := import('input', numeric=1, type=" + std::to_string(type) + ")";
  char* status = CallStatEngine(line.c_str());
  if (std::string_view(status).starts_with("|FAIL|21|")) std::abort();
  std::free(status);
  durvomat::arr_delete_all();  // or the string table would fill up
  return 0;
}
