// The built-in functions that stand on the numerical library. None changes its argument.
#pragma once

#include "store/array.h"

namespace durvomat {

// Of a square array of numbers: `inverse` and `determin`.
array_ptr let_inverse(const array_handle& a);
array_ptr let_determinant(const array_handle& a);

// Of a symmetric array of numbers. The eigenvalues descend.
array_ptr let_sym_inverse(const array_handle& a);  // `syminver`
array_ptr let_evalues(const array_handle& a);      // one row
array_ptr let_evectors(const array_handle& a);     // one in each column
array_ptr let_eigen(const array_handle& a);        // the values above their vectors

// Of the ordinary numbers in the columns of any array.
array_ptr let_varcovar(const array_handle& a);
array_ptr let_rank(const array_handle& a);
array_ptr let_standard(const array_handle& a);

}  // namespace durvomat
