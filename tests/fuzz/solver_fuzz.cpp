// The input is a problem for Hobrantix. No file is touched.
#include <memory>

#include "fuzz/target.h"
#include "lp/run.h"

void fuzz_one(std::string_view input) {
  using namespace hobrantix;
  static const channel nowhere = {std::fopen("/dev/null", "w")};
  try {
    lp_run(*std::make_unique<lp_state>(), input, {nowhere, nowhere, nowhere});
  } catch (const input_error&) {
  }
}
