/*
 * Raises an error for a matrix unfit for factoring; each stricter check runs the weaker one first.
 */
#include "numeric/matrix_checks.h"

#include <algorithm>
#include <cmath>

namespace durvomat {

void mat_require_numbers(const matrix& a) {
  if (!std::ranges::all_of(a.cells(), val_is_number)) {
    err_raise(error_code::mixed_data, "further calculation");
  }
}

void mat_require_square(const matrix& a) {
  if (a.rows() != a.cols()) err_raise(error_code::not_symmetric);
  mat_require_numbers(a);
}

void mat_require_symmetric(const matrix& a) {
  mat_require_square(a);
  // Visits each pair above the diagonal once; the check for squareness before it keeps a(j, i) in
  // range.
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < j; ++i) {
      if (std::abs(a(i, j) - a(j, i)) > val_tolerance(a(i, j), a(j, i))) {
        err_raise(error_code::not_symmetric);
      }
    }
  }
}

}  // namespace durvomat
