// The input file; docs/solver.md gives its grammar.
#pragma once

#include <string_view>

#include "lp/output.h"
#include "lp/state.h"

namespace hobrantix {

// Reads the text of an input file into a state whose problem and basis are zeroed, and opens the
// report. A matrix too large for the store is reported at once and leaves IST at store_full.
// Throws input_error.
void lp_read_problem(lp_state& state, std::string_view input, const lp_output& output);

}  // namespace hobrantix
