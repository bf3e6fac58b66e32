#include "lp/ranging.h"

#include "lp/pivoting.h"

namespace hobrantix {
namespace {

// No pivot follows these ratio tests, so small rates do no harm; left out, they would widen a
// range.
constexpr double least_rate = epsilon;

// The cost of a basic column can move until the first nonbasic price reaches zero, which is what
// the dual ratio test on the column's slot finds.
lp_range basic_cost_range(const lp_problem& problem, lp_basis& basis, int j) {
  basis.negi = basis.col_status[j];
  basis.Dr = -1.0;
  seekx(problem, basis, least_rate);
  const double lower = basis.Xin != 0 ? problem.cost[j] + basis.theta : -infinity;
  basis.Dr = 1.0;
  seekx(problem, basis, least_rate);
  basis.negi = 0;
  return {lower, problem.cost[j] - basis.theta};
}

lp_range maximand_cost_range(const lp_problem& problem, lp_basis& basis, int j) {
  if (basis.is_basic(j)) return basic_cost_range(problem, basis, j);
  if (problem.bound[j] == 0.0) return {-infinity, infinity};  // no cost can move it
  const double break_even = basis.dj[j] + problem.cost[j];
  if (basis.col_status[j] == at_upper_bound) return {break_even, infinity};
  return {-infinity, break_even};
}

// Lowering the right-hand side of an active row moves the solution as raising its slack would.
lp_range active_rhs_range(const lp_problem& problem, lp_basis& basis, int i, double rhs) {
  basis.Xin = problem.n + i;
  newvec(problem, basis);
  const auto longest_step = [&](double direction) {
    basis.XKP = direction;
    seeky(problem, basis, least_rate);
    return basis.theta;
  };
  return {rhs - longest_step(1.0), rhs + longest_step(-1.0)};
}

}  // namespace

lp_range lp_cost_ranging(const lp_problem& problem, lp_basis& basis, int j) {
  const lp_range range = maximand_cost_range(problem, basis, j);
  return problem.sign > 0.0 ? range : lp_range{-range.upper, -range.lower};
}

lp_range lp_rhs_ranging(const lp_problem& problem, lp_basis& basis, int i, lp_row_values shown) {
  if (basis.iseff[i] != 0) return active_rhs_range(problem, basis, i, shown.rhs);
  if (problem.rowtype[i] == equality) return {shown.rhs, shown.rhs};
  const double activity = shown.rhs - shown.slack;
  if (problem.rowtype[i] == greater_or_equal) return {-infinity, activity};
  return {activity, infinity};
}

}  // namespace hobrantix
