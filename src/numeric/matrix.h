// A dense matrix of doubles in plain memory, and the arithmetic that the commands share.
#pragma once

#include <cstddef>
#include <span>

#include "store/array.h"

namespace durvomat {

// Column-major, and indexed from 0.
class matrix {
 public:
  matrix() = default;
  matrix(int rows, int cols, double fill = 0)
      : rows_(rows), cols_(cols), cells_(std::size_t(rows) * cols, fill) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  double& operator()(int i, int j) { return cells_[start(j) + i]; }
  double operator()(int i, int j) const { return cells_[start(j) + i]; }

  std::span<double> col(int j) { return cells().subspan(start(j), rows_); }
  std::span<const double> col(int j) const { return cells().subspan(start(j), rows_); }

  std::span<double> cells() { return cells_; }
  std::span<const double> cells() const { return cells_; }

 private:
  std::size_t start(int j) const { return std::size_t(j) * rows_; }

  int rows_ = 0, cols_ = 0;
  scratch<double> cells_;
};

// The cells of an array as they are, codes included.
matrix mat_from_array(const array_handle& a);
matrix mat_from_columns(const array_handle& a, std::span<const int> columns);

// An array of computed figures: whatever is no ordinary number becomes the missing value.
array_ptr mat_to_array(const matrix& m);

matrix mat_identity(int n);
matrix mat_row(std::span<const double> x);  // 1 x n
matrix mat_transpose(const matrix& a);

// The routines below check no dimensions.

double vec_sum(std::span<const double> x);

// The sum of a[i] b[i] over the length of a.
double vec_dot(std::span<const double> a, std::span<const double> b);

// y += factor x.
void vec_add_scaled(std::span<double> y, double factor, std::span<const double> x);

matrix arr_mul(const matrix& a, const matrix& b);                          // A B
scratch<double> arr_mul_vec(const matrix& a, std::span<const double> x);   // A x
scratch<double> arr_tmul_vec(const matrix& a, std::span<const double> x);  // A' x
matrix arr_crossprod(const matrix& x);                                     // X' X
matrix arr_crossprod_xy(const matrix& x, const matrix& y);                 // X' Y
matrix arr_scale_sym(matrix a, std::span<const double> d);                 // D A D, D = diag(d)

}  // namespace durvomat
