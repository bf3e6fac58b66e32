#include "numeric/lu.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "numeric/matrix_checks.h"

namespace durvomat {
namespace {

// P A = L U.
struct lu_factors {
  matrix lu;            // L below the diagonal (its own diagonal is 1), U on and above it
  scratch<int> row_of;  // row i of P A is this row of A
  int parity = 1;       // the determinant of P

  // Where the decomposition stopped, from 1; both are 0 when it is complete.
  int zero_row = 0, singular_column = 0;
};

scratch<double> largest_in_rows(const matrix& a) {
  scratch<double> largest(a.rows());
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < a.rows(); ++i) largest[i] = std::max(largest[i], std::abs(a(i, j)));
  }
  return largest;
}

// Solves L y = x in place, with the columns first..end - 1 of L.
void substitute_forward(const matrix& lu, int first, int end, std::span<double> x) {
  for (int k = first; k < end; ++k) {
    vec_add_scaled(x.subspan(k + 1), -x[k], lu.col(k).subspan(k + 1));
  }
}

// Solves U y = x in place.
void substitute_back(const matrix& lu, std::span<double> x) {
  for (int k = lu.cols() - 1; k >= 0; --k) {
    x[k] /= lu(k, k);
    vec_add_scaled(x.first(k), -x[k], lu.col(k));
  }
}

// Crout's method with implicit scaling: the pivot is the candidate that is largest in relation to
// its own row of A, and the last of equals.
lu_factors mat_lu_decompose(matrix a) {
  mat_require_square(a);
  const int n = a.rows();
  const double eps = val_tolerance_eps(), least_pivot = eps / 5;
  const scratch<double> largest = largest_in_rows(a);
  for (int i = 0; i < n; ++i) {
    if (largest[i] <= eps) return {.zero_row = i + 1};
  }

  lu_factors f{std::move(a), scratch<int>(n)};
  std::iota(f.row_of.begin(), f.row_of.end(), 0);
  for (int j = 0; j < n; ++j) {
    err_check_interrupt();
    const std::span column = f.lu.col(j);
    substitute_forward(f.lu, 0, j, column);

    const auto merit = [&](int i) { return std::abs(column[i]) / largest[f.row_of[i]]; };
    int pivot = j;
    for (int i = j + 1; i < n; ++i) {
      if (merit(i) >= merit(pivot)) pivot = i;
    }
    if (pivot != j) {
      for (int k = 0; k < n; ++k) std::swap(f.lu(j, k), f.lu(pivot, k));
      std::swap(f.row_of[j], f.row_of[pivot]);
      f.parity = -f.parity;
    }
    if (std::abs(column[j]) < least_pivot) return {.singular_column = j + 1};
    for (double& x : column.subspan(j + 1)) x /= column[j];
  }
  return f;
}

lu_factors regular_factors(matrix a) {
  lu_factors f = mat_lu_decompose(std::move(a));
  if (f.zero_row > 0) mat_raise_zero_row(f.zero_row);
  if (f.singular_column > 0) err_raise(error_code::singular_variable, f.singular_column);
  return f;
}

// The power of two is kept apart, so that only the whole product can overflow or underflow.
double determinant_of(const lu_factors& f) {
  double fraction = f.parity;
  int exponent = 0;
  for (int j = 0; j < f.lu.cols(); ++j) {
    int step = 0;
    fraction = std::frexp(fraction * f.lu(j, j), &step);
    exponent += step;
  }
  return std::ldexp(fraction, exponent);
}

}  // namespace

void mat_raise_zero_row(int row) {
  err_raise(error_code::general,
            "Could not decomposed row " + std::to_string(row) + ", all values are zero");
}

matrix mat_inverse(matrix a) {
  const int n = a.rows();
  const lu_factors f = regular_factors(std::move(a));
  matrix inverse(n, n);
  for (int i = 0; i < n; ++i) {
    err_check_interrupt();
    // P turns this column of the identity into unit vector i, whose leading zeros need no work.
    const std::span x = inverse.col(f.row_of[i]);
    x[i] = 1;
    substitute_forward(f.lu, i, n, x);
    substitute_back(f.lu, x);
  }
  return inverse;
}

matrix mat_scaled_inverse(matrix a) {
  mat_require_square(a);
  scratch<double> scale(a.rows());
  for (int j = 0; j < a.rows(); ++j) scale[j] = a(j, j) == 0 ? 1 : 1 / std::sqrt(std::abs(a(j, j)));
  return arr_scale_sym(mat_inverse(arr_scale_sym(std::move(a), scale)), scale);
}

double mat_determinant(matrix a) { return determinant_of(regular_factors(std::move(a))); }

double mat_determinant_or_zero(matrix a) {
  const lu_factors f = mat_lu_decompose(std::move(a));
  return f.zero_row > 0 || f.singular_column > 0 ? 0 : determinant_of(f);
}

}  // namespace durvomat
