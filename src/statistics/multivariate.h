// What the multivariate commands share: their input, some matrix algebra and the shape of their
// tables.
#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "numeric/eigen.h"
#include "runtime/table.h"

namespace durvomat {

// A figure that cannot be formed. It spreads through every product that it enters, and becomes the
// missing value on its way into a table or an array.
inline constexpr double undefined_figure = std::numeric_limits<double>::quiet_NaN();

// ---- Input.

// What is done to the observations, and so whether their dispersion holds covariances or
// correlations.
enum class scaling { centred, standardised };

// The variables of an analysis, given as observations or as a matrix.
struct variable_set {
  matrix observations;  // a scaled copy of the complete rows; empty for a given matrix
  matrix dispersion;    // their covariances or correlations
  int size = 0;         // the number of observations; 0 when it is not known
};

// Error 20 for fewer than two complete rows, error 44 for a constant column that is to be
// standardised.
variable_set observed_variables(const array_handle& data, std::span<const int> columns,
                                scaling scale);

// The columns are themselves the dispersion matrix: errors 34 and 38 as mat_require_symmetric.
variable_set given_variables(const array_handle& data, std::span<const int> columns, int size);

// ---- Algebra.

// Subtracts each column's mean from it, and returns the means.
scratch<double> centre_columns(matrix& x);

void scale_column(matrix& a, int j, double factor);

// Multiplies row i by factors[i].
matrix scaled_rows(matrix a, std::span<const double> factors);

// `count` columns from column `first` on.
matrix column_range(const matrix& a, int first, int count);

// The sum of the squares in each row.
scratch<double> row_squares(const matrix& a);

// A += weight x x'.
void add_outer_product(matrix& a, double weight, std::span<const double> x);

// The d that gives D A D a unit diagonal, whatever the units of the variables; 1 where the diagonal
// is not positive.
scratch<double> unit_diagonal_scale(const matrix& a);

// All eigenpairs; error 45 with the index of the first eigenvalue that is not above `bound`.
eigen_pairs positive_eigen_pairs(const matrix& a, double bound = 0);

// V diag(lambda^power) V'. Negative eigenvalues count as 0.
matrix symmetric_power(const eigen_pairs& pairs, double power);

// Reverses every column that has more negative than positive elements, and with it the same column
// of `companion`.
void orient_columns(matrix& a, matrix* companion = nullptr);

// ---- Tables.

// Each column's label, or else its number.
std::vector<cell> variable_labels(const array_handle& data, std::span<const int> columns);

// A table whose headings are `before`, the numbers 1 to count, and `after`.
table numbered_table(std::vector<cell> before, int count, const std::vector<cell>& after = {});

// A row of the leading cells and then the figures.
void add_figures(table& result, std::vector<cell> leading, std::span<const double> figures);

// One row for each label, with the same row of the figures.
void add_variable_rows(table& result, std::span<const cell> labels, const matrix& figures);

}  // namespace durvomat
