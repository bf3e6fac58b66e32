/*
 * Wraps the numerical library as functions from array to array. Each one copies its argument into
 * a matrix, or goes through it column by column with map_columns, and builds a new array from the
 * outcome. Functions that need symmetry get their matrix from symmetric_matrix, which checks it
 * before any computation starts.
 */
#include "language/linear_algebra.h"

#include <algorithm>

#include "numeric/cholesky.h"
#include "numeric/eigen.h"
#include "numeric/lu.h"
#include "numeric/matrix_checks.h"
#include "numeric/moments.h"
#include "numeric/ranks.h"

namespace durvomat {
namespace {

matrix symmetric_matrix(const array_handle& a) {
  matrix m = mat_from_array(a);
  mat_require_symmetric(m);
  return m;
}

// An array of f(column) for every column, under the same labels.
array_ptr map_columns(const array_handle& a, scratch<value> (*f)(scratch<value>)) {
  array_ptr result = arr_alloc(a.rows, a.cols);
  for (int j = 1; j <= a.cols; ++j) {
    // The column's name carries its label, so it is passed on with the new values.
    arr_set_col(*result, j, vec_from_values(f(arr_column(a, j)), vec_arr(a, j).name));
  }
  return result;
}

}  // namespace

array_ptr let_inverse(const array_handle& a) {
  return mat_to_array(mat_inverse(mat_from_array(a)));
}

array_ptr let_determinant(const array_handle& a) {
  return arr_scalar(val_number_or_missing(mat_determinant(mat_from_array(a))));
}

array_ptr let_sym_inverse(const array_handle& a) {
  array_ptr inverse = mat_to_array(mat_sym_inverse(symmetric_matrix(a)));
  // Column j of the inverse belongs to the same variable as column j of the argument, so the
  // labels are copied across.
  for (int j = 1; j <= a.cols; ++j) vec_arr(*inverse, j).name = vec_arr(a, j).name;
  return inverse;
}

array_ptr let_evalues(const array_handle& a) {
  return mat_to_array(mat_row(eig_values(symmetric_matrix(a))));
}

array_ptr let_evectors(const array_handle& a) {
  return mat_to_array(eig_all_pairs(symmetric_matrix(a)).vectors);
}

array_ptr let_eigen(const array_handle& a) {
  const eigen_pairs pairs = eig_all_pairs(symmetric_matrix(a));
  // One extra row on top holds the eigenvalues: a 3 by 3 argument gives 4 rows and 3 columns.
  // Matrix indices start at 0, so each vector is copied in from row 1.
  matrix stacked(a.rows + 1, a.cols);
  for (int j = 0; j < a.cols; ++j) {
    stacked(0, j) = pairs.values[j];
    std::ranges::copy(pairs.vectors.col(j), stacked.col(j).begin() + 1);
  }
  return mat_to_array(stacked);
}

array_ptr let_varcovar(const array_handle& a) {
  return mat_to_array(sta_covariance_matrix(mat_from_array(a)));
}

array_ptr let_rank(const array_handle& a) {
  return map_columns(a, [](scratch<value> column) { return sta_rank_column(column).ranks; });
}

array_ptr let_standard(const array_handle& a) {
  return map_columns(a, [](scratch<value> column) {
    // Works in place on the lambda's own column, which is then returned.
    sta_standardise(column);
    return column;
  });
}

}  // namespace durvomat
