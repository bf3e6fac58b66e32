/*
 * Packs the nonzeros of each row end to end in rising column order, which the binary search for a
 * coefficient relies on.
 */
#include "lp/problem.h"

#include <algorithm>

namespace hobrantix {

bool lp_store_row(lp_problem& problem) {
  const int i = problem.rows_read;
  const int start = problem.aa_row_start[i];
  if (problem.overflowed) return start <= max_elements;

  int next = start;
  const auto append = [&](int j, double value) {
    // Once the array is full `next` stops moving, so the flag stays set for the rest of the row.
    problem.overflowed = next > max_elements;
    if (!problem.overflowed) problem.aa[next++] = {j, value};
  };
  for (int j = 1; j <= problem.n; ++j) {
    if (problem.row_buffer[j] != 0.0) append(j, problem.row_buffer[j]);
  }
  // A row of zeros still takes one element, so a stored row is never empty.
  if (next == start) append(1, 0.0);
  if (problem.overflowed) return false;

  // The next row is empty until it is stored, and stays so if it does not fit.
  problem.aa_row_start[i + 1] = problem.aa_row_start[i + 2] = next;
  return true;
}

double lp_get_coefficient(const lp_problem& problem, int i, int j) {
  const std::span<const lp_element> row = problem.elements(i);
  const auto found = std::ranges::lower_bound(row, j, {}, &lp_element::column);
  return found != row.end() && found->column == j ? found->value : 0.0;
}

}  // namespace hobrantix
