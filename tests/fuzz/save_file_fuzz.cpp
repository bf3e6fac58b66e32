#include "fuzz/sandbox.h"

void fuzz_one(std::string_view input) {
  const durvomat::sandbox engine;
  engine.write("input.vud", input);
  engine.run("%retrieve input");  // a failure keeps the arrays that were read whole
  engine.run("%dir");
  engine.run("$x");
  if (engine.run("%save copy")) {
    require(engine.run("%retrieve copy") || engine.out_of_time(), "a saved file is refused");
  }
}
