#include "numeric/ranks.h"

#include <algorithm>

namespace durvomat {

ranking sta_rank_column(std::span<const value> column, tie_rule rule) {
  // Sorted by plain comparison: the chains of ties then do not depend on the order of the rows.
  struct entry {
    double x;
    std::size_t row;
  };
  scratch<entry> sorted;
  sorted.reserve(column.size());
  for (std::size_t row = 0; row < column.size(); ++row) {
    if (val_is_number(column[row])) sorted.push_back({column[row], row});
  }
  std::ranges::sort(sorted, {}, &entry::x);

  double unit = 1;
  if (rule == tie_rule::scaled && !sorted.empty()) {
    constexpr double least_unscaled = 0.1;
    unit = std::min(unit, std::max(-sorted.front().x, sorted.back().x) / least_unscaled);
  }
  const auto tied = [rule, unit](double a, double b) {
    return a == b || (rule != tie_rule::exact && val_compare(a / unit, b / unit) == 0);
  };
  ranking result{scratch<value>(column.size(), val_missing_value)};
  for (std::size_t first = 0, end = 0; first < sorted.size(); first = end) {
    end = first + 1;
    while (end < sorted.size() && tied(sorted[end - 1].x, sorted[end].x)) ++end;
    const double ties = static_cast<double>(end - first);
    const double mean_rank = static_cast<double>(first + 1 + end) / 2;
    for (std::size_t k = first; k < end; ++k) result.ranks[sorted[k].row] = mean_rank;
    result.tie_sum += (ties * ties - 1) * ties;
  }
  return result;
}

}  // namespace durvomat
