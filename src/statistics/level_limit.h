#pragma once

#include <cstdint>

#include "errors/error.h"

namespace durvomat {

// Error 39 for a table of more than 4096 x 4096 pairs of levels. Only a measurement mistaken for a
// grouping gives one, and the gigabytes that it takes could get the host killed.
inline void check_level_pairs(std::int64_t row_levels, std::int64_t column_levels) {
  constexpr std::int64_t most_pairs = 4096 * 4096;
  if (row_levels * column_levels > most_pairs)
    err_raise(error_code::out_of_range, "too many levels");
}

}  // namespace durvomat
