// Choosing columns and rows of arrays. Lists hold column or row numbers, from 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/array.h"

namespace durvomat {

// One entry a row, the first for row 1; non-zero keeps the row.
using row_mask = scratch<std::uint8_t>;

// 1, 2, ..., n.
std::vector<int> one_to(int n);

// 0, 1, ..., n - 1: the indices of plain memory.
scratch<int> indices_below(int n);

// The ordinary numbers among the values, in their order.
scratch<double> only_numbers(scratch<value> values);

inline scratch<double> arr_numbers(const array_handle& a, int j) {
  return only_numbers(arr_column(a, j));
}

// The listed columns, shared; then `spare` columns that the caller sets.
array_ptr arr_select_cols(const array_handle& a, std::span<const int> columns, int spare = 0);

// The columns of a, shared, with one more that becomes column k.
array_ptr arr_insert_col(const array_handle& a, vector_ptr column, int k);

// The listed rows in the listed order, with the labels of the columns.
array_ptr arr_permute_rows(const array_handle& a, std::span<const int> rows);

// The listed columns of the rows that the mask keeps; shared when it keeps them all.
array_ptr arr_subset(const array_handle& a, std::span<const int> columns, const row_mask& mask);

// The rows that hold nothing but ordinary numbers; shared when all do, empty when none does.
array_ptr arr_drop_invalid_rows(const array_handle& a);

// The numbers of the rows that a mask keeps.
scratch<int> kept_rows(const row_mask& mask);

// The listed rows of a column, and of a column's copy.
scratch<value> vec_gather(const vector_record& v, std::span<const int> rows);
scratch<value> values_at_rows(std::span<const value> column, std::span<const int> rows);

// Clears the mask at every element whose class is not wanted; returns how many those are.
int vec_mark_invalid(const vector_record& v, row_mask& mask, class_mask wanted);

// The same over the listed columns; returns whether there was any.
bool arr_mark_invalid(const array_handle& a, std::span<const int> columns, row_mask& mask,
                      class_mask wanted);

// Clears the mask at every row without a wanted value in any listed column; returns the number of
// the other rows.
int arr_mark_empty_rows(const array_handle& a, std::span<const int> columns, row_mask& mask,
                        class_mask wanted);

// How vec_recode replaces an element: by the first pair that equals it, else by the first interval
// that holds it (both by val_compare), else by `otherwise`, else not at all.
struct recoding {
  const array_handle* pairs = nullptr;      // columns: old value, new value
  const array_handle* intervals = nullptr;  // columns: lower bound, upper bound, new value
  std::optional<value> otherwise;
};

vector_ptr vec_recode(const vector_record& v, const recoding& rules);

}  // namespace durvomat
