// One problem from its text to its report: Lppasscmd without the files and the end of the process.
#pragma once

#include <string_view>

#include "lp/output.h"
#include "lp/state.h"
#include "lp/tokens.h"

namespace hobrantix {

// Reads, solves and reports the problem whose input file holds `input`. `state` is
// value-initialised or left by an earlier run, of which only the history counts. Throws
// input_error.
end_state lp_run(lp_state& state, std::string_view input, const lp_output& output);

}  // namespace hobrantix
