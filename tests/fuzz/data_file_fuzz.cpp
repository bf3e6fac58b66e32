// The input is a text data file and, after a zero byte, its names file.
#include "fuzz/sandbox.h"
#include "store/array.h"

namespace durvomat {
namespace {

std::pair<int, int> shape_of_x() {
  const array_ptr x = arr_require("$x");
  return {x->rows, x->cols};
}

// What the engine writes, it must be able to read.
void write_and_read_back(const sandbox& engine) {
  if (!engine.run("copy := $x[?]")) return;
  const auto shape = shape_of_x();
  const bool read = engine.run("%delete *") && engine.run("$x := copy");
  if (engine.out_of_time()) return;
  require(read, "a written file is refused");
  require(shape_of_x() == shape, "a written file comes back in another shape");
}

}  // namespace
}  // namespace durvomat

void fuzz_one(std::string_view input) {
  using namespace durvomat;
  const sandbox engine;
  engine.write_pair("input.dat", "input.nam", input);
  engine.run("$x := import('input', numeric=1, columns=(2,1))");
  if (!engine.run("$x := input")) return;
  write_and_read_back(engine);
  engine.run("%format");
  write_and_read_back(engine);
}
