// The built-in functions of whole arrays that need no numerical method.
#pragma once

#include "store/array.h"

namespace durvomat {

array_ptr let_dimens(const array_handle& a);
array_ptr let_rdimen(const array_handle& a);
array_ptr let_cdimen(const array_handle& a);
array_ptr let_transpose(const array_handle& a);
array_ptr let_diagonal(const array_handle& a);
array_ptr let_ones(const array_handle& rows, const array_handle& cols);

// The cells, column after column, as one column; and in the shape (rows; columns), repeated as
// often as needed. A missing dimension follows from the other.
array_ptr let_reshape_one(const array_handle& a);
array_ptr let_reshape(const array_handle& a, const array_handle& shape);

array_ptr let_modula(const array_handle& a, const array_handle& b);

// For each row of a, the number of the first row of b that equals it or, when a has one column,
// holds its value anywhere.
array_ptr let_inset(const array_handle& a, const array_handle& b);

array_ptr let_getlabels(const array_handle& a);

// The numbers of the columns of a that bear the labels.
array_ptr let_getindices(const array_handle& a, const array_handle& labels);

// Prompts on the console and reads one value.
array_ptr let_getvalue(const array_handle& prompt);

}  // namespace durvomat
