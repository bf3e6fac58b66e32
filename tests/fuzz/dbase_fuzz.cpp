/*
 * Passes the raw input, as a file, to the import reader of type 2.
 */
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_input("input", {reinterpret_cast<const char*>(data), size});
  return import_input(2);
}
