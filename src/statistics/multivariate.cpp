/*
 * Prepares columns of data for multivariate analysis and lays out the results as tables. A
 * variable set comes either from raw observations, which are centred and reduced to their
 * dispersion matrix, or from a dispersion matrix that the data already hold. Eigenpairs of a
 * symmetric matrix can be checked against a bound and then recombined into a power of that matrix.
 * Several helpers change their matrix in place, so the order of the calls matters.
 */
#include "statistics/multivariate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/matrix_checks.h"
#include "numeric/moments.h"
#include "store/selection.h"

namespace durvomat {

variable_set observed_variables(const array_handle& data, std::span<const int> columns,
                                scaling scale) {
  // Columns are selected before rows are dropped, so an invalid value in a column that was not
  // asked for costs no row.
  matrix x = mat_from_array(*arr_drop_invalid_rows(*arr_select_cols(data, columns)));
  const int n = x.rows();
  if (n < 2) err_raise(error_code::insufficient_rows);

  centre_columns(x);
  for (int j = 0; scale == scaling::standardised && j < x.cols(); ++j) {
    const double ss = vec_dot(x.col(j), x.col(j));
    if (ss == 0) err_raise(error_code::same_values, columns[j]);
    // The same n - 1 divides the cross-products below, so standardised variables get a dispersion
    // with ones on its diagonal, up to rounding.
    scale_column(x, j, 1 / std::sqrt(ss / (n - 1)));
  }
  matrix dispersion = arr_crossprod(x);
  for (double& product : dispersion.cells()) product /= n - 1;
  return {std::move(x), std::move(dispersion), n};
}

variable_set given_variables(const array_handle& data, std::span<const int> columns, int size) {
  matrix dispersion = mat_from_columns(data, columns);
  mat_require_symmetric(dispersion);
  // There are no observations here: the matrix of data stays empty and the sample size is the
  // caller's word.
  return {{}, std::move(dispersion), size};
}

scratch<double> centre_columns(matrix& x) {
  scratch<double> means(x.cols());
  for (int j = 0; j < x.cols(); ++j) {
    const double mean = means[j] = sta_vec_mean(x.col(j));
    for (double& element : x.col(j)) element -= mean;
  }
  return means;
}

void scale_column(matrix& a, int j, double factor) {
  for (double& element : a.col(j)) element *= factor;
}

matrix scaled_rows(matrix a, std::span<const double> factors) {
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < a.rows(); ++i) a(i, j) *= factors[i];
  }
  return a;
}

matrix column_range(const matrix& a, int first, int count) {
  matrix part(a.rows(), count);
  for (int j = 0; j < count; ++j) std::ranges::copy(a.col(first + j), part.col(j).begin());
  return part;
}

scratch<double> row_squares(const matrix& a) {
  scratch<double> sums(a.rows());
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < a.rows(); ++i) sums[i] += a(i, j) * a(i, j);
  }
  return sums;
}

void add_outer_product(matrix& a, double weight, std::span<const double> x) {
  err_check_interrupt();
  for (int j = 0; j < a.cols(); ++j) vec_add_scaled(a.col(j), weight * x[j], x);
}

// A diagonal element of 4 gives 0.5; one that is zero or negative gives 1, which avoids a division
// by zero.
scratch<double> unit_diagonal_scale(const matrix& a) {
  scratch<double> scale(a.rows());
  for (int j = 0; j < a.rows(); ++j) scale[j] = a(j, j) > 0 ? 1 / std::sqrt(a(j, j)) : 1;
  return scale;
}

eigen_pairs positive_eigen_pairs(const matrix& a, double bound) {
  eigen_pairs pairs = eig_all_pairs(a);
  for (int j = 0; j < pairs.count(); ++j) {
    // Written as a negation so that a NaN fails too.
    if (!(pairs.values[j] > bound)) err_raise(error_code::singular_matrix, j + 1);
  }
  return pairs;
}

// Sums value^power times vv' over the pairs: with power -0.5, a value of 4 contributes 0.5 vv'.
// Negative values count as 0, since a fractional power of them would be NaN; a negative power
// therefore needs values above 0.
matrix symmetric_power(const eigen_pairs& pairs, double power) {
  matrix result(pairs.count(), pairs.count());
  for (int j = 0; j < pairs.count(); ++j) {
    add_outer_product(result, std::pow(std::max(pairs.values[j], 0.0), power),
                      pairs.vectors.col(j));
  }
  return result;
}

void orient_columns(matrix& a, matrix* companion) {
  for (int j = 0; j < a.cols(); ++j) {
    if (!eig_mostly_negative(a.col(j))) continue;
    scale_column(a, j, -1);
    // Flipping both columns leaves the product of one matrix with the other's transpose unchanged.
    if (companion) scale_column(*companion, j, -1);
  }
}

std::vector<cell> variable_labels(const array_handle& data, std::span<const int> columns) {
  const scratch<value> known = arr_column_labels(data);
  std::vector<cell> labels;
  for (const int j : columns) labels.push_back(label_or_number(known, j));
  return labels;
}

table numbered_table(std::vector<cell> before, int count, const std::vector<cell>& after) {
  for (int j = 1; j <= count; ++j) before.emplace_back(j);
  before.insert(before.end(), after.begin(), after.end());
  table result(before);
  result.style.header_row = true;
  return result;
}

void add_figures(table& result, std::vector<cell> leading, std::span<const double> figures) {
  leading.insert(leading.end(), figures.begin(), figures.end());
  result.add_row(leading);
}

void add_variable_rows(table& result, std::span<const cell> labels, const matrix& figures) {
  // Transposed so that each variable's figures form one column, which can be passed on as a span.
  const matrix rows = mat_transpose(figures);
  for (int i = 0; i < rows.cols(); ++i) add_figures(result, {labels[i]}, rows.col(i));
}

}  // namespace durvomat
