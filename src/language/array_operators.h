// The operators that build, cut and combine whole arrays.
#pragma once

#include <vector>

#include "store/array.h"

namespace durvomat {

array_ptr let_bind_rows(const array_handle& a, const array_handle& b);     // a ; b
array_ptr let_bind_columns(const array_handle& a, const array_handle& b);  // a , b
array_ptr let_shift_down(const array_handle& a);                           // ; a

// Binding, with the whole-number steps from the end of a to the start of b put between them.
array_ptr let_bind_rows_wide(const array_handle& a, const array_handle& b);     // a ;; b
array_ptr let_bind_columns_wide(const array_handle& a, const array_handle& b);  // a ,, b

// a[b]: row 1 of b lists rows and row 2 columns. Index 0 stands for the other index itself.
array_ptr let_subscript(const array_handle& a, const array_handle& b);

// The numbers in one row of a subscript, each checked against lowest..highest; none when it has no
// such row.
std::vector<int> listed_indices(const array_handle& subscript, int row, int lowest, int highest);

// mask ?: data. A one-row mask keeps columns, a one-column mask keeps rows, any other blanks cells.
array_ptr let_merge_op(const array_handle& mask, const array_handle& data);

array_ptr let_matrix_product(const array_handle& a, const array_handle& b);  // a # b

// Joins on column 1: every pair of rows with equal keys, and the rows of a that b has no key for.
array_ptr let_set_intersect(const array_handle& a, const array_handle& b);   // a ?= b
array_ptr let_set_difference(const array_handle& a, const array_handle& b);  // a ?- b

}  // namespace durvomat
