// nscore: normal scores, and the test of normality by a column's correlation with them.
#include <algorithm>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// Tukey's lambda approximation of the normal quantile, 5.05 (p^0.135 - (1 - p)^0.135), at Blom's
// plotting position p = (rank - 3/8) / (n + 1/4).
double normal_score(double rank, double n) {
  constexpr double scale = 5.05, lambda = 0.135;
  const double p = (rank - 0.375) / (n + 0.25);
  return scale * (std::pow(p, lambda) - std::pow(1 - p, lambda));
}

// The column with a score in place of every number; equal numbers are ranked in row order.
scratch<value> normal_scores(scratch<value> column) {
  scratch<int> order;
  for (int i = 0; i < std::ssize(column); ++i) {
    if (val_is_number(column[i])) order.push_back(i);
  }
  std::ranges::stable_sort(order, {}, [&](int i) { return column[i]; });
  const double n = static_cast<double>(order.size());
  for (int rank = 0; const int i : order) column[i] = normal_score(++rank, n);
  return column;
}

// For a normal sample -log10(n (1 - r)) is nearly normal, and a poor fit makes it small.
value normality_p_value(const scratch<value>& column) {
  const pair_moments_record m = sta_pair_moments(column, normal_scores(column));
  if (m.n < 3 || m.ss_x == 0) return val_missing_value;
  if (m.r >= 1) return 1;
  const double root_n = std::sqrt(m.n);
  const double mean = 0.12 + 1.3 / root_n, sd = 0.175 + 0.3 / root_n;
  const double u = -std::log10(m.n * (1 - m.r));
  return prb_normal_upper((mean - u) / sd);
}

}  // namespace

array_ptr nscore_cmd(const array_handle& data) {
  const bool p_values = arg_switch("pvalue");
  arg_end();

  array_ptr result = arr_new(p_values ? 1 : data.rows, data.cols);
  for (int j = 1; j <= data.cols; ++j) {
    if (p_values) {
      arr_put(*result, 1, j, normality_p_value(arr_column(data, j)));
    } else {
      vec_write(vec_arr(*result, j), 1, normal_scores(arr_column(data, j)));
    }
  }
  return result;
}

}  // namespace durvomat
