// Lifts functions of cells to functions of arrays. The function is a template argument, so it is
// chosen outside the cell loop and inlined into it.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "store/array.h"

namespace durvomat {

// The cells of column j from row `first` on, with broadcasting (see arr_get_bcast).
void read_broadcast(const array_handle& a, int j, int first, std::span<value> to);

// The label of column j; the missing value when there is no such column.
value label_of_column(const array_handle& a, int j);

// F of every cell, with the labels of the columns.
template <value (*F)(value)>
array_ptr let_elementwise(const array_handle& a) {
  array_ptr result = arr_alloc(a.rows, a.cols);
  for (int j = 1; j <= a.cols; ++j) {
    arr_set_col(*result, j, vec_map(vec_arr(a, j), [](value x) { return F(x); }));
  }
  return result;
}

// F of every pair of cells, with broadcasting. A column takes its left operand's label, else its
// right one's.
template <value (*F)(value, value)>
array_ptr let_binary_op(const array_handle& a, const array_handle& b) {
  array_ptr result = arr_new(std::max(a.rows, b.rows), std::max(a.cols, b.cols));
  std::array<value, vec_block_length> left, right;
  for (int j = 1; j <= result->cols; ++j) {
    vector_record& column = vec_arr(*result, j);
    column.name = label_of_column(val_is_string(label_of_column(a, j)) ? a : b, j);
    for (int first = 1; first <= column.length; first += vec_block_length) {
      const std::size_t n = std::min(vec_block_length, column.length - first + 1);
      read_broadcast(a, j, first, {left.data(), n});
      read_broadcast(b, j, first, {right.data(), n});
      for (std::size_t i = 0; i < n; ++i) left[i] = F(left[i], right[i]);
      vec_write(column, first, {left.data(), n});
    }
  }
  return result;
}

}  // namespace durvomat
