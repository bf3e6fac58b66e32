// What the commands that spread rows over new columns share.
#pragma once

#include <span>

#include "store/array.h"

namespace durvomat {

// The size that a result would have, when an array can have it; else error 39.
int checked_rows(double rows);
int checked_columns(double columns);

// The combinations of the levels of some columns, whether they occur or not, numbered from 1 with
// the first column's level changing slowest. The missing value is no level.
struct level_combinations {
  int count;            // 0 when a column has no level
  scratch<int> of_row;  // 0 for a row with a missing value
};

// Error 39 when there are more combinations than an array can have columns.
level_combinations combine_levels(const array_handle& data, std::span<const int> columns);

}  // namespace durvomat
