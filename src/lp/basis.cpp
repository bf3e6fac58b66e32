#include "lp/basis.h"

#include <algorithm>
#include <cmath>

namespace hobrantix {
namespace {

constexpr double value_tolerance = 1e-6;  // a basic value this near to zero or its bound is there
constexpr double slack_tolerance = 1e-5;  // a slack this near to zero is zero

void trace_addcon(const lp_basis& basis, channel console) {
  constexpr int second_traced_iteration = 321;
  if (basis.itr == traced_iteration) {
    console.print("\n after size1 > mxsize\n after i =");
    for (int l = 1; l <= basis.size; ++l) console.print("\n in first for ", whole{l});
    console.print("\n after 1st for");
  } else if (basis.itr == second_traced_iteration) {
    console.print("\n after 2nd for\n before slacki\n before iseffi");
  }
}

// Gives row i the next slot, with its slack basic. The inverse gets the border that goes with it:
//   | B  0 |^-1   |    B^-1  0 |
//   | a  1 |    = | -a B^-1  1 |
void activate_row(const lp_problem& problem, lp_basis& basis, int i, double slack) {
  const int slot = basis.size1();
  per_slot<double>& border = basis.inverse[slot];
  for (int l = 1; l <= basis.size; ++l) basis.inverse[l][slot] = border[l] = 0.0;
  for (const auto& [j, a] : problem.elements(i)) {
    if (!basis.is_basic(j)) continue;
    const per_slot<double>& source = basis.inverse[basis.col_status[j]];
    for (int l = 1; l <= basis.size; ++l) border[l] -= source[l] * a;
  }
  border[slot] = 1.0;

  basis.iseff[i] = slot;
  basis.slot_row[slot] = i;
  basis.slot_dual[slot] = 0.0;
  basis.slot_var[slot] = problem.n + i;
  basis.slot_value[slot] = slack;
  basis.size = slot;
}

// Negative, by the size of the violation, when the variable in slot k is outside its limits.
double slot_margin(const lp_problem& problem, const lp_basis& basis, int k) {
  const int variable = basis.slot_var[k];
  const double value = basis.slot_value[k];
  if (problem.is_slack(variable)) return slack_margin(problem.rowtype[variable - problem.n], value);
  if (problem.has_bound(variable) && value > problem.bound[variable]) {
    return problem.bound[variable] - value;
  }
  return value;
}

void move_basic_values(const lp_problem& problem, lp_basis& basis) {
  for (int k = 1; k <= basis.size; ++k) {
    double& value = basis.slot_value[k];
    value -= basis.theta * basis.alpha[k] * basis.XKP;
    if (std::abs(value) <= value_tolerance) value = 0.0;

    const int variable = basis.slot_var[k];
    if (!problem.has_bound(variable)) continue;
    const double bound = problem.bound[variable];
    if (std::abs(bound - value) <= value_tolerance) value = bound;
  }
}

// The slot of the most infeasible basic variable, or 0.
int most_infeasible_slot(const lp_problem& problem, const lp_basis& basis) {
  int slot = 0;
  double worst = 0.0;
  for (int k = 1; k <= basis.size; ++k) {
    const double margin = slot_margin(problem, basis, k);
    if (margin < worst) {
      slot = k;
      worst = margin;
    }
  }
  return slot;
}

bool is_still_in_progress(const lp_problem& problem, const lp_basis& basis) {
  return basis.negi != 0 && basis.negi != basis.row &&
         slot_margin(problem, basis, basis.negi) < 0.0;
}

// A feasible column reaches its bound by rising; the one in progress, by falling to it.
bool leaves_at_upper_bound(const lp_basis& basis) {
  if (basis.row == basis.negi) return basis.Dr < 0.0;
  return basis.alpha[basis.row] * basis.XKP < 0.0;
}

double entering_value(const lp_problem& problem, const lp_basis& basis) {
  if (!problem.has_bound(basis.Xin)) return basis.XKP * basis.theta;
  // The ratio test lets the step pass the bound by a rounding error. A column left outside its
  // limits would never block again.
  const double bound = problem.bound[basis.Xin];
  const double step = std::min(basis.theta, bound);
  return basis.col_status[basis.Xin] == at_upper_bound ? bound - step : step;
}

void exchange_variables(const lp_problem& problem, lp_basis& basis) {
  basis.Xout = basis.slot_var[basis.row];
  if (!problem.is_slack(basis.Xout)) {
    basis.col_status[basis.Xout] = leaves_at_upper_bound(basis) ? at_upper_bound : at_zero;
  }
  basis.slot_var[basis.row] = basis.Xin;
  basis.slot_value[basis.row] = entering_value(problem, basis);
  if (!problem.is_slack(basis.Xin)) basis.col_status[basis.Xin] = basis.row;
}

// Gauss-Jordan elimination on alpha[row], of the inverse and the duals. No element is too small to
// take part: large coefficients make small elements, and a small pivot makes them count again.
void pivot(lp_basis& basis) {
  const int size = basis.size;
  per_slot<double>& pivot_row = basis.inverse[basis.row];
  per_slot<double> t{};
  for (int l = 1; l <= size; ++l) {
    t[l] = pivot_row[l] /= basis.alpha[basis.row];
    basis.slot_dual[l] -= t[l] * basis.yac * basis.XKP;
  }
  for (int k = 1; k <= size; ++k) {
    const double alpha = basis.alpha[k];
    if (k == basis.row || alpha == 0.0) continue;
    for (int l = 1; l <= size; ++l) basis.inverse[k][l] -= t[l] * alpha;
  }
}

bool holds_feasible_slack(const lp_problem& problem, const lp_basis& basis, int k) {
  return problem.is_slack(basis.slot_var[k]) && slot_margin(problem, basis, k) >= 0.0;
}

// Drops the slack in slot k and its row. The last slot's variable and row fill the two gaps.
void deactivate_row(const lp_problem& problem, lp_basis& basis, int k) {
  const int last = basis.size;
  const int i = basis.slot_var[k] - problem.n;
  basis.slack[i] = basis.slot_value[k];

  basis.inverse[k] = basis.inverse[last];
  basis.slot_var[k] = basis.slot_var[last];
  basis.slot_value[k] = basis.slot_value[last];
  if (!problem.is_slack(basis.slot_var[k])) basis.col_status[basis.slot_var[k]] = k;
  if (basis.negi == last) basis.negi = k;

  const int s = basis.iseff[i];
  for (int l = 1; l <= last; ++l) basis.inverse[l][s] = basis.inverse[l][last];
  basis.slot_row[s] = basis.slot_row[last];
  basis.slot_dual[s] = basis.slot_dual[last];
  basis.iseff[basis.slot_row[s]] = s;
  basis.iseff[i] = 0;

  --basis.size;
}

// Sets x, and starts dj at -c; update_active_rows adds yA.
void update_columns(const lp_problem& problem, lp_basis& basis) {
  for (int j = 1; j <= problem.n; ++j) {
    const int status = basis.col_status[j];
    if (basis.is_basic(j)) {
      basis.x[j] = basis.slot_value[status];
    } else {
      basis.x[j] = status == at_upper_bound ? problem.bound[j] : 0.0;
    }
    basis.dj[j] = -problem.cost[j];
  }
}

void update_active_rows(const lp_problem& problem, lp_basis& basis) {
  for (int i = 1; i <= problem.m; ++i) {
    basis.y[i] = 0.0;
    if (basis.iseff[i] == 0) continue;
    basis.y[i] = basis.slot_dual[basis.iseff[i]];
    basis.slack[i] = 0.0;
    const double y = basis.y[i];
    for (const auto& [j, a] : problem.elements(i)) basis.dj[j] += y * a;
  }
  for (int k = 1; k <= basis.size; ++k) {
    const int variable = basis.slot_var[k];
    if (problem.is_slack(variable)) {
      basis.slack[variable - problem.n] = basis.slot_value[k];
    } else {
      basis.dj[variable] = 0.0;  // exactly, not up to rounding
    }
  }
}

void update_inactive_rows(const lp_problem& problem, lp_basis& basis) {
  basis.negr = 0;
  double worst = 0.0;
  for (int i = 1; i <= problem.m; ++i) {
    if (basis.iseff[i] != 0) continue;
    double& slack = basis.slack[i];
    // The one full computation is at the start, where x = 0.
    slack =
        basis.full_recompute ? problem.rhs[i] : slack - basis.theta * basis.row_rate[i] * basis.XKP;
    if (std::abs(slack) <= slack_tolerance) slack = 0.0;

    const double margin = slack_margin(problem.rowtype[i], slack);
    if (basis.negi == 0 && margin < worst) {
      basis.negr = i;
      worst = margin;
    }
  }
}

}  // namespace

double slack_margin(double rowtype, double slack) {
  return rowtype == equality ? -std::abs(slack) : rowtype * slack;
}

void lp_init_basis(const lp_problem& problem, lp_basis& basis) {
  const double b = problem.rhs[1];
  activate_row(problem, basis, 1, b);
  if (slack_margin(problem.rowtype[1], b) < 0.0) {
    basis.negi = 1;
    basis.Dr = direction_to_feasibility(b);
  }
  basis.Xin = problem.n + 1;
  basis.itr = 1;
  basis.full_recompute = true;
}

bool addcon(const lp_problem& problem, lp_basis& basis, channel console) {
  trace(basis, console, "in addcon");
  if (basis.size1() > mxsize) {
    basis.IST = end_state::inverse_full;
    return false;
  }
  trace_addcon(basis, console);
  const int i = basis.row - basis.size;
  activate_row(problem, basis, i, basis.slack[i]);
  basis.row = basis.size;
  return true;
}

void newvec(const lp_problem& problem, lp_basis& basis) {
  if (problem.is_slack(basis.Xin)) {
    const int i = basis.Xin - problem.n;
    for (int k = 1; k <= basis.size; ++k) basis.alpha[k] = basis.inverse[k][basis.iseff[i]];
    basis.XKP = problem.rowtype[i] == greater_or_equal ? -1.0 : 1.0;
    return;
  }
  basis.alpha.fill(0.0);
  for (int l = 1; l <= basis.size; ++l) {
    const double a = lp_get_coefficient(problem, basis.slot_row[l], basis.Xin);
    if (a == 0.0) continue;
    for (int k = 1; k <= basis.size; ++k) basis.alpha[k] += a * basis.inverse[k][l];
  }
  basis.XKP = basis.col_status[basis.Xin] == at_upper_bound ? -1.0 : 1.0;
}

void chbsis(const lp_problem& problem, lp_basis& basis, channel console) {
  ++basis.itr;
  console.print("\n ", whole{basis.itr, 5});

  const bool moves = basis.theta != 0.0;
  if (moves) move_basic_values(problem, basis);
  basis.objective -= basis.theta * basis.yac;

  if (basis.row == bound_flip) {
    int& status = basis.col_status[basis.Xin];
    status = status == at_upper_bound ? at_zero : at_upper_bound;
    basis.Xout = basis.Xin;
  } else {
    exchange_variables(problem, basis);
    pivot(basis);
  }

  if (!moves || is_still_in_progress(problem, basis)) return;
  // Only now that the leaving variable is out: rounding may have left it just past its limit.
  basis.negi = most_infeasible_slot(problem, basis);
  basis.Dr = basis.negi == 0 ? 0.0 : direction_to_feasibility(basis.slot_value[basis.negi]);
  trace(basis, console, "out chbsis");
}

void reduce(const lp_problem& problem, lp_basis& basis) {
  for (int k = 1; k <= basis.size && basis.size > 1;) {
    if (holds_feasible_slack(problem, basis, k)) {
      deactivate_row(problem, basis, k);
    } else {
      ++k;
    }
  }
}

void chslck(const lp_problem& problem, lp_basis& basis) {
  update_columns(problem, basis);
  update_active_rows(problem, basis);
  // A step of length zero moves no slack, and may have left `row_rate` incomplete.
  if (basis.full_recompute || basis.theta != 0.0) update_inactive_rows(problem, basis);
  basis.full_recompute = false;
}

}  // namespace hobrantix
