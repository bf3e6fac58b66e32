// Sensitivity analysis: how far one cost or right-hand side can move before the optimal basis
// changes. The ratio tests find the limits, so the basis's record of its last step is overwritten;
// the solution is not.
#pragma once

#include "lp/basis.h"
#include "lp/problem.h"

namespace hobrantix {

// An open end is at about plus or minus `infinity`.
struct lp_range {
  double lower;
  double upper;
};

// The range of the cost of column j, in the sense (MAX or MIN) of the input.
lp_range lp_cost_ranging(const lp_problem& problem, lp_basis& basis, int j);

// A row's right-hand side and slack as the report shows them.
struct lp_row_values {
  double rhs;
  double slack;
};

// The range of the right-hand side of row i, measured from the values shown for it.
lp_range lp_rhs_ranging(const lp_problem& problem, lp_basis& basis, int i, lp_row_values shown);

}  // namespace hobrantix
