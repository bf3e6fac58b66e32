/*
 * Sorts the rows by value, then walks that order once, giving each run of tied neighbours its mean
 * rank and adding the run to the tie sum.
 */
#include "numeric/ranks.h"

#include <algorithm>

#include "store/sorting.h"

namespace durvomat {

ranking sta_rank_column(std::span<const value> column, tie_rule rule) {
  // Sorted by plain comparison: the chains of ties then do not depend on the order of the rows.
  const scratch<int> sorted = srt_order_of_numbers(column);

  double unit = 1;
  if (rule == tie_rule::scaled && !sorted.empty()) {
    constexpr double least_unscaled = 0.1;
    // In sorted order the largest magnitude is at one end: -0.02 and 0.05 give a unit of 0.5.
    unit =
        std::min(unit, std::max(-column[sorted.front()], column[sorted.back()]) / least_unscaled);
  }
  const auto tied = [rule, unit](double a, double b) {
    // Plain equality comes first, so zeros throughout, whose unit is 0, are never divided.
    return a == b || (rule != tie_rule::exact && val_compare(a / unit, b / unit) == 0);
  };
  ranking result{scratch<value>(column.size(), val_missing_value)};
  for (std::size_t first = 0, end = 0; first < sorted.size(); first = end) {
    end = first + 1;
    while (end < sorted.size() && tied(column[sorted[end - 1]], column[sorted[end]])) ++end;
    const double ties = static_cast<double>(end - first);
    // Positions 2 to 4, counted from 0, share rank (2 + 1 + 5) / 2 = 4.
    const double mean_rank = static_cast<double>(first + 1 + end) / 2;
    for (std::size_t k = first; k < end; ++k) result.ranks[sorted[k]] = mean_rank;
    result.tie_sum += (ties * ties - 1) * ties;
  }
  return result;
}

}  // namespace durvomat
