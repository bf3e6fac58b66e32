// For the commands that work on two columns at a time.
#pragma once

#include <compare>
#include <span>

#include "store/array.h"

namespace durvomat {

struct number_pair {
  double x, y;

  auto operator<=>(const number_pair&) const = default;
};

// The rows in which both cells are ordinary numbers, in their order.
inline scratch<number_pair> complete_pairs(std::span<const value> x, std::span<const value> y) {
  scratch<number_pair> pairs;
  pairs.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (val_is_number(x[i]) && val_is_number(y[i])) pairs.push_back({x[i], y[i]});
  }
  return pairs;
}

// Error 17 unless the data have a second column.
inline void require_second_column(const array_handle& data) {
  if (data.cols < 2) err_raise(error_code::insufficient_columns, " 2 columns are required");
}

}  // namespace durvomat
