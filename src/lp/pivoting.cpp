#include "lp/pivoting.h"

#include <cmath>

namespace hobrantix {
namespace {

constexpr double dual_tolerance = 1e-6;
constexpr double reduced_cost_tolerance = 1e-5;
constexpr double overshoot_tolerance = 1e-5;  // how far a step may take a variable past its limit
constexpr double safe_rate = 0.5;             // a larger rate is always good enough to pivot on

bool can_enter(const lp_problem& problem, const lp_basis& basis, int j) {
  return !basis.is_basic(j) && problem.bound[j] != 0.0;
}

// The direction in which a nonbasic column can move.
double free_direction(const lp_basis& basis, int j) {
  return basis.col_status[j] == at_upper_bound ? -1.0 : 1.0;
}

double zero_below(double tolerance, double value) {
  return std::abs(value) < tolerance ? 0.0 : value;
}

struct candidate {
  int variable = 0;
  double price = 0.0;
  double rate = 0.0;  // negative when the variable moves the row in progress the right way

  double ratio() const { return price / rate; }
};

// Keeps the best of the candidates of the dual ratio test. The basis need not be dual feasible: a
// negative price gives a positive ratio, which a small rate would inflate, so such a candidate is
// only a fallback.
class dual_ratio_test {
 public:
  explicit dual_ratio_test(double least_rate) : least_rate_(least_rate) {}

  void offer(const candidate& next) {
    if (next.rate >= -least_rate_) return;
    if (next.rate < -safe_rate || next.price >= 0.0) {
      compare_ratio(next);
    } else if (next.rate < fallback_.rate) {
      fallback_ = next;
    }
  }

  const candidate& winner() const { return best_.variable != 0 ? best_ : fallback_; }

 private:
  void compare_ratio(const candidate& next) {
    if (best_.variable != 0 && next.ratio() < best_.ratio()) return;
    if (next.ratio() == 0.0) {  // of the free moves, the one with the largest pivot
      if (next.rate >= zero_ratio_rate_) return;
      zero_ratio_rate_ = next.rate;
    }
    best_ = next;
  }

  double least_rate_;
  double zero_ratio_rate_ = 0.0;
  candidate best_;
  candidate fallback_;
};

// The values between which a variable is feasible.
struct limits {
  double lower;
  double upper;
};

limits limits_of(const lp_problem& problem, int variable) {
  if (!problem.is_slack(variable)) {
    return {0.0, problem.has_bound(variable) ? problem.bound[variable] : HUGE_VAL};
  }
  const double type = problem.rowtype[variable - problem.n];
  return {type == greater_or_equal ? -HUGE_VAL : 0.0, type == less_or_equal ? HUGE_VAL : 0.0};
}

void block(lp_basis& basis, int row, double ratio) {
  basis.row = row;
  basis.theta = ratio <= epsilon ? 0.0 : ratio;
}

// The one row that reduce leaves active may be an equality with its slack basic.
bool is_held_by_lone_equality(const lp_problem& problem, const lp_basis& basis) {
  const int variable = basis.slot_var[1];
  return basis.size == 1 && basis.negi == 0 && basis.alpha[1] != 0.0 &&
         problem.is_slack(variable) && problem.rowtype[variable - problem.n] == equality;
}

void test_row_in_progress(const lp_problem& problem, lp_basis& basis) {
  const int variable = basis.slot_var[basis.negi];
  double excess = basis.slot_value[basis.negi];
  if (problem.has_bound(variable) && excess > problem.bound[variable]) {
    excess -= problem.bound[variable];
  }
  const double ratio = excess / (basis.XKP * basis.alpha[basis.negi]);
  if (ratio <= basis.theta + overshoot_tolerance) {
    // However short the step, it is not made zero: that would keep the row in progress.
    basis.row = basis.negi;
    basis.theta = ratio > 0.0 ? ratio : 0.0;
  }
}

// A variable blocks at the limit ahead of it, unless it is beyond that limit already.
void test_slots(const lp_problem& problem, lp_basis& basis, double least_rate) {
  for (int k = 1; k <= basis.size && basis.theta != 0.0; ++k) {
    const double fall = basis.alpha[k] * basis.XKP;
    if (k == basis.negi || std::abs(fall) <= least_rate) continue;
    const double value = basis.slot_value[k];
    const auto [lower, upper] = limits_of(problem, basis.slot_var[k]);
    if (fall > 0.0) {
      if (value >= lower && value - lower < fall * basis.theta - overshoot_tolerance) {
        block(basis, k, (value - lower) / fall);
      }
    } else if (value <= upper && value - fall * basis.theta > upper + overshoot_tolerance) {
      block(basis, k, (value - upper) / fall);
    }
  }
}

// How fast each column rises with the entering variable.
per_column<double> column_rates(const lp_problem& problem, const lp_basis& basis) {
  per_column<double> rates{};
  for (int k = 1; k <= basis.size; ++k) {
    if (!problem.is_slack(basis.slot_var[k])) rates[basis.slot_var[k]] = -basis.alpha[k];
  }
  if (!problem.is_slack(basis.Xin)) rates[basis.Xin] = 1.0;
  return rates;
}

void test_inactive_rows(const lp_problem& problem, lp_basis& basis, double least_rate) {
  const per_column<double> rates = column_rates(problem, basis);
  for (int i = 1; i <= problem.m && basis.theta != 0.0; ++i) {
    double rate = 0.0;
    if (basis.iseff[i] == 0) {
      for (const auto& [j, a] : problem.elements(i)) rate += a * rates[j];
    }
    basis.row_rate[i] = rate;
    const double type = problem.rowtype[i];
    const double slack = basis.slack[i];
    if (std::abs(rate) <= least_rate || slack_margin(type, slack) < 0.0) continue;

    const double fall = rate * basis.XKP;
    if (type == equality || type * (slack - fall * basis.theta) < -overshoot_tolerance) {
      block(basis, basis.size + i, slack / fall);
      basis.alpha[basis.size1()] = rate;  // for the slot that addcon will give the row
    }
  }
}

}  // namespace

void isopt(const lp_problem& problem, lp_basis& basis) {
  basis.Xin = 0;
  basis.yac = -dual_tolerance;
  const auto offer = [&](int variable, double price) {
    if (price < basis.yac) {
      basis.Xin = variable;
      basis.yac = price;
    }
  };

  for (int k = 1; k <= basis.size; ++k) {
    const int i = basis.slot_row[k];
    const double type = problem.rowtype[i];
    if (type != equality) offer(problem.n + i, basis.slot_dual[k] * type);
  }
  for (int j = 1; j <= problem.n; ++j) {
    if (!can_enter(problem, basis, j)) continue;
    if (std::abs(basis.dj[j]) <= reduced_cost_tolerance) basis.dj[j] = 0.0;
    offer(j, basis.dj[j] * free_direction(basis, j));
  }
}

void seekx(const lp_problem& problem, lp_basis& basis, double least_rate) {
  dual_ratio_test test(least_rate);
  per_column<double> pivot_row{};  // row `negi` of the inverse, times the active rows

  for (int k = 1; k <= basis.size; ++k) {
    const double weight = basis.inverse[basis.negi][k];
    if (weight == 0.0) continue;
    const int i = basis.slot_row[k];
    for (const auto& [j, a] : problem.elements(i)) pivot_row[j] += a * weight;

    const double type = problem.rowtype[i];
    if (type == equality) continue;
    test.offer({.variable = problem.n + i,
                .price = zero_below(dual_tolerance, basis.slot_dual[k] * type),
                .rate = weight * type * basis.Dr});
  }
  for (int j = 1; j <= problem.n; ++j) {
    if (!can_enter(problem, basis, j)) continue;
    const double direction = free_direction(basis, j);
    test.offer({.variable = j,
                .price = zero_below(reduced_cost_tolerance, basis.dj[j] * direction),
                .rate = pivot_row[j] * direction * basis.Dr});
  }

  const candidate& winner = test.winner();
  basis.Xin = winner.variable;
  basis.yac = winner.price;
  basis.theta = winner.variable != 0 ? winner.ratio() : -infinity;
}

void seeky(const lp_problem& problem, lp_basis& basis, double least_rate) {
  if (is_held_by_lone_equality(problem, basis)) return block(basis, 1, 0.0);

  const bool bounded = problem.has_bound(basis.Xin);
  basis.row = bounded ? bound_flip : nothing_blocks;
  basis.theta = bounded ? problem.bound[basis.Xin] : infinity;
  if (basis.negi != 0) test_row_in_progress(problem, basis);
  test_slots(problem, basis, least_rate);
  test_inactive_rows(problem, basis, least_rate);
}

}  // namespace hobrantix
