/*
 * Copies cells between stored arrays, whose columns count from 1, and dense matrices, whose
 * columns count from 0, and does basic arithmetic on the latter. The products run down whole
 * columns, which lie contiguous in memory: matrix times vector sums scaled columns through
 * vec_add_scaled, and transpose times vector takes dot products through vec_dot. Products of two
 * matrices check for an interrupt once per column of the result.
 */
#include "numeric/matrix.h"

#include <algorithm>
#include <numeric>

#include "store/selection.h"

namespace durvomat {

matrix mat_from_array(const array_handle& a) {
  matrix m(a.rows, a.cols);
  for (int j = 0; j < a.cols; ++j) vec_read(vec_arr(a, j + 1), 1, m.col(j));
  return m;
}

matrix mat_from_columns(const array_handle& a, std::span<const int> columns) {
  return mat_from_array(*arr_select_cols(a, columns));
}

array_ptr mat_to_array(const matrix& m) {
  array_ptr a = arr_alloc(m.rows(), m.cols());
  scratch<value> column(m.rows());
  for (int j = 0; j < a->cols; ++j) {
    std::ranges::transform(m.col(j), column.begin(), [](double x) {
      return val_number_or_missing(without_negative_zero(x));
    });
    arr_set_col(*a, j + 1, vec_from_values(column));
  }
  return a;
}

matrix mat_identity(int n) {
  // The constructor fills with 0, so only the diagonal is left to set.
  matrix identity(n, n);
  for (int j = 0; j < n; ++j) identity(j, j) = 1;
  return identity;
}

matrix mat_row(std::span<const double> x) {
  matrix row(1, static_cast<int>(x.size()));
  std::ranges::copy(x, row.cells().begin());
  return row;
}

matrix mat_transpose(const matrix& a) {
  matrix transposed(a.cols(), a.rows());
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < a.rows(); ++i) transposed(j, i) = a(i, j);
  }
  return transposed;
}

double vec_sum(std::span<const double> x) { return std::accumulate(x.begin(), x.end(), 0.0); }

double vec_dot(std::span<const double> a, std::span<const double> b) {
  // Four running sums, so that an addition need not wait for the one before it.
  constexpr std::size_t lanes = 4;
  double sum[lanes] = {};
  std::size_t i = 0;
  // Adding to i, not subtracting from the unsigned size, keeps inputs shorter than four from
  // wrapping round. With ten elements, two rounds cover 0 to 7 and the tail adds 8 and 9 to
  // sum[0].
  for (; i + lanes <= a.size(); i += lanes) {
    sum[0] += a[i] * b[i];
    sum[1] += a[i + 1] * b[i + 1];
    sum[2] += a[i + 2] * b[i + 2];
    sum[3] += a[i + 3] * b[i + 3];
  }
  for (; i < a.size(); ++i) sum[0] += a[i] * b[i];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

void vec_add_scaled(std::span<double> y, double factor, std::span<const double> x) {
  // The length of y governs, so x may be longer but never shorter.
  for (std::size_t i = 0; i < y.size(); ++i) y[i] += factor * x[i];
}

matrix arr_mul(const matrix& a, const matrix& b) {
  matrix product(a.rows(), b.cols());
  for (int j = 0; j < b.cols(); ++j) {
    err_check_interrupt();
    std::ranges::copy(arr_mul_vec(a, b.col(j)), product.col(j).begin());
  }
  return product;
}

scratch<double> arr_mul_vec(const matrix& a, std::span<const double> x) {
  scratch<double> y(a.rows());
  for (int k = 0; k < a.cols(); ++k) vec_add_scaled(y, x[k], a.col(k));
  return y;
}

scratch<double> arr_tmul_vec(const matrix& a, std::span<const double> x) {
  scratch<double> y(a.cols());
  for (int j = 0; j < a.cols(); ++j) y[j] = vec_dot(a.col(j), x);
  return y;
}

matrix arr_crossprod(const matrix& x) {
  matrix product(x.cols(), x.cols());
  for (int j = 0; j < x.cols(); ++j) {
    err_check_interrupt();
    // Each dot product is computed once and stored on both sides of the diagonal, so the result is
    // exactly symmetric.
    for (int k = 0; k <= j; ++k) product(j, k) = product(k, j) = vec_dot(x.col(j), x.col(k));
  }
  return product;
}

matrix arr_crossprod_xy(const matrix& x, const matrix& y) {
  matrix product(x.cols(), y.cols());
  for (int j = 0; j < y.cols(); ++j) {
    err_check_interrupt();
    std::ranges::copy(arr_tmul_vec(x, y.col(j)), product.col(j).begin());
  }
  return product;
}

matrix arr_scale_sym(matrix a, std::span<const double> d) {
  for (int j = 0; j < a.cols(); ++j) {
    // Multiplying d[i] by d[j] first could underflow: with both 1e-170 and a cell of 1e300 it
    // would give 0, while this order passes through 1e130 to 1e-40.
    for (int i = 0; i < a.rows(); ++i) a(i, j) = d[j] * (d[i] * a(i, j));
  }
  return a;
}

}  // namespace durvomat
