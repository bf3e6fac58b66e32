/*
 * Imports the input twice as type 1, the second time with columns 2 and 1 in that order.
 */
#include "fuzz/sandbox.h"

void fuzz_one(std::string_view input) {
  const durvomat::sandbox engine;
  engine.write("input", input);
  engine.run("$x := import('input', type=1, numeric=1)");
  engine.run("$x := import('input', type=1, columns=(2,1))");
}
