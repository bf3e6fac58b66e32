// Symmetric positive definite matrices. Only the upper triangle, a(i, j) with i <= j, is read.
//
// Whether a pivot counts as zero is judged against a bound on its rounding error, so it does not
// depend on the units of the variables. An element of the factor that overflows is error 51.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

// These two work in place and return 0, or else the column (from 1) whose pivot is not positive,
// leaving the matrix partly overwritten.

// A becomes the upper triangular R of A = R'R.
[[nodiscard]] int mat_cholesky(matrix& a);

// A becomes its inverse, in both triangles.
[[nodiscard]] int mat_try_sym_inverse(matrix& a);

// The inverse, or error 45 with that column.
[[nodiscard]] matrix mat_sym_inverse(matrix a);

}  // namespace durvomat
