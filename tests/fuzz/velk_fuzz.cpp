// The input is the definition, a zero byte, and the records.
#include "fuzz/sandbox.h"

void fuzz_one(std::string_view input) {
  const durvomat::sandbox engine;
  engine.write_pair("input.def", "input.dat", input);
  engine.run("$x := import('input', type=3, numeric=1)");
  engine.run("$x := import('input', type=3, columns=(2,1))");
}
