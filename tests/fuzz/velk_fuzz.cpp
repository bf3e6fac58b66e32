#include "import_fuzz.h"

// The input is the definition, a zero byte, and the records.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  write_input("input.def", input.substr(0, zero));
  write_input("input.dat", zero == input.npos ? "" : input.substr(zero + 1));
  return import_input(3);
}
