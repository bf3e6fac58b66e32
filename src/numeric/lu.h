// The inverse and the determinant of a general square matrix, by LU decomposition.
//
// A matrix that is not square is error 34, a cell that is no ordinary number error 38. The tests
// for singularity are absolute, with eps the comparison tolerance: a row within eps of 0 is error
// 55, a pivot below eps / 5 error 56.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

// That error 55, for a row from 1.
[[noreturn]] void mat_raise_zero_row(int row);

[[nodiscard]] matrix mat_inverse(matrix a);

// The same, free of the variables' units: a covariance or information matrix is scaled to a unit
// diagonal, inverted, and scaled back.
[[nodiscard]] matrix mat_scaled_inverse(matrix a);

// May be too large for a cell.
double mat_determinant(matrix a);

// The same, with 0 in place of errors 55 and 56.
double mat_determinant_or_zero(matrix a);

}  // namespace durvomat
