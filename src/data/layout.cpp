/*
 * Checks the size of a planned result before it is allocated, and folds the levels of several
 * columns into one combination number per row.
 */
#include "data/layout.h"

#include <algorithm>

#include "store/sorting.h"

namespace durvomat {

int checked_rows(double rows) {
  if (rows > max_rows) err_raise(error_code::out_of_range, "too many rows");
  return static_cast<int>(rows);
}

int checked_columns(double columns) {
  if (columns > max_columns) err_raise(error_code::out_of_range, "too many column");
  return static_cast<int>(columns);
}

level_combinations combine_levels(const array_handle& data, std::span<const int> columns) {
  // Too many is no error until the end, since a later column may have no level at all.
  constexpr int too_many = max_columns + 1;
  level_combinations found{.count = 1, .of_row = scratch<int>(data.rows, 1)};
  for (const int j : columns) {
    const levels column = vec_levels(arr_column(data, j), present_classes);
    found.count = std::min(found.count * column.size(), too_many);
    // The row numbers may go stale: either the error follows, or a later column without levels
    // sets them all to 0.
    if (found.count == too_many) continue;
    for (int i = 0; i < data.rows; ++i) {
      int& combination = found.of_row[i];
      const int level = column.of_row[i];
      // With 2 and 3 levels, a row at levels 2 and 1 goes from 1 to 2, then to (2 - 1) * 3 + 1 =
      // 4.
      combination = combination > 0 && level > 0 ? (combination - 1) * column.size() + level : 0;
    }
  }
  checked_columns(found.count);
  return found;
}

}  // namespace durvomat
