// The choice of the entering and the leaving variable. Nothing here changes the basis itself.
#pragma once

#include "lp/basis.h"
#include "lp/problem.h"

namespace hobrantix {

// The ratio tests take rates up to `least_rate` for zero, because small pivots spoil the inverse.
inline constexpr double pivot_tolerance = 1e-5;

// A step or a rate up to this is taken for a rounding error.
inline constexpr double epsilon = 1e-9;

// Pricing, by Dantzig's rule: sets Xin to the variable that improves the objective fastest and
// `yac` to its price. Xin is 0 at an optimum.
void isopt(const lp_problem& problem, lp_basis& basis);

// The dual ratio test: of the variables that move slot `negi` in the direction Dr, sets Xin to the
// one that does so at the least cost, `yac` to its price and `theta` to price / rate. When there is
// none, Xin is 0 and `theta` is -infinity.
void seekx(const lp_problem& problem, lp_basis& basis, double least_rate = pivot_tolerance);

// The primal ratio test, after newvec: sets `theta` to the longest step of Xin that makes nothing
// infeasible and takes the row in progress no further than its limit, and `row` to what blocks it.
// Sets `row_rate` too, unless the step is zero.
void seeky(const lp_problem& problem, lp_basis& basis, double least_rate = pivot_tolerance);

}  // namespace hobrantix
