// The main loop: a bounded simplex method that takes dual steps on one infeasible variable at a
// time until there is none, and primal steps from there to the optimum.
#pragma once

#include "lp/output.h"
#include "lp/state.h"

namespace hobrantix {

// Solves the problem that has just been read, and leaves the outcome in IST.
void lp_solve(lp_state& state, const lp_output& output);

}  // namespace hobrantix
