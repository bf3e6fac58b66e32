// What a matrix must be before it is factored.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

// Error 38 when a cell is no ordinary number.
void mat_require_numbers(const matrix& a);

// Error 34 when the matrix is not square; then as mat_require_numbers.
void mat_require_square(const matrix& a);

// As mat_require_square; then error 34 when a(i, j) and a(j, i) differ beyond the comparison
// tolerance.
void mat_require_symmetric(const matrix& a);

}  // namespace durvomat
