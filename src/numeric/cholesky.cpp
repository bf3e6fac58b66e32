#include "numeric/cholesky.h"

#include <algorithm>
#include <cmath>

namespace durvomat {
namespace {

// A pivot must exceed its error bound this many times.
constexpr double pivot_margin = 5;

constexpr double square(double x) { return x * x; }

// Healy's recurrence (Applied Statistics algorithm AS 7). V = inverse(R'R) satisfies
// R V = inverse(R'), whose upper triangle is just the diagonal 1 / r_ii; so, from the last row up,
//   v_ij = ([i = j] / r_ii - sum over k > i of r_ik v_kj) / r_ii.
void invert_from_factor(matrix& a) {
  const int n = a.rows();
  scratch<double> r(n);
  for (int i = n - 1; i >= 0; --i) {
    err_check_interrupt();
    for (int k = i; k < n; ++k) r[k] = a(i, k);
    const auto beyond_diagonal = std::span(r).subspan(i + 1);
    for (int j = n - 1; j >= i; --j) {
      const double known = vec_dot(beyond_diagonal, a.col(j).subspan(i + 1));
      a(i, j) = a(j, i) = ((i == j ? 1 / r[i] : 0) - known) / r[i];
    }
  }
}

}  // namespace

// Column by column. The pivot x = a_cc - sum of r_kc^2 has the error bound
//   b = sqrt((a_cc eps^2)^2 + sum of (r_kc^2 w_k)^2),
// where w_k = b / x is the relative error of the earlier pivot k.
int mat_cholesky(matrix& a) {
  const int n = a.rows();
  scratch<double> relative_error(n);
  for (int c = 0; c < n; ++c) {
    err_check_interrupt();
    const std::span column = a.col(c);
    double pivot = column[c];
    double squared_bound = square(pivot * square(val_tolerance_eps()));
    for (int k = 0; k < c; ++k) {
      column[k] = (column[k] - vec_dot(column.first(k), a.col(k))) / a(k, k);
      if (!val_is_number(column[k])) err_raise(error_code::overflow, "total loss of precision");
      pivot -= square(column[k]);
      squared_bound += square(square(column[k]) * relative_error[k]);
    }
    const double bound = std::sqrt(squared_bound);
    if (!(pivot > pivot_margin * bound)) return c + 1;
    column[c] = std::sqrt(pivot);
    relative_error[c] = bound / pivot;
    std::ranges::fill(column.subspan(c + 1), 0.0);
  }
  return 0;
}

int mat_try_sym_inverse(matrix& a) {
  const int failed_column = mat_cholesky(a);
  if (failed_column == 0) invert_from_factor(a);
  return failed_column;
}

matrix mat_sym_inverse(matrix a) {
  if (const int column = mat_try_sym_inverse(a)) err_raise(error_code::singular_matrix, column);
  return a;
}

}  // namespace durvomat
