// What the tests of the matrix routines share.
#pragma once

#include <random>
#include <vector>

#include "numeric/matrix.h"
#include "support/engine_test.h"

namespace durvomat {

// The first row sets the width, so there must be at least one row and no later row may be shorter.
inline matrix matrix_of(const grid& rows) {
  matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows(); ++i) {
    for (int j = 0; j < m.cols(); ++j) m(i, j) = rows[i][j];
  }
  return m;
}

inline grid grid_of(const matrix& m) {
  grid rows(m.rows(), std::vector<double>(m.cols()));
  for (int i = 0; i < m.rows(); ++i) {
    for (int j = 0; j < m.cols(); ++j) rows[i][j] = m(i, j);
  }
  return rows;
}

// Small whole numbers, most of them 0: such matrices are often singular, fall into blocks, and have
// repeated eigenvalues.
inline matrix sparse_matrix(int rows, int cols, std::mt19937& random) {
  matrix m(rows, cols);
  // Drawn once per matrix, so density varies between matrices: at 1 each cell gets a draw from -2
  // to 2, at 4 about one cell in four does.
  const unsigned one_in = 1 + random() % 4;
  // The conversion to double comes before the subtraction, since an unsigned 0 - 2 would wrap
  // around.
  for (double& x : m.cells()) x = random() % one_in == 0 ? double(random() % 5) - 2 : 0;
  return m;
}

inline testing::AssertionResult same_matrix(const matrix& actual, const matrix& expected) {
  return cells_near(grid_of(actual), grid_of(expected), 1e-11);
}

// Holds when X'X is the identity; X may have more rows than columns.
inline testing::AssertionResult is_orthonormal(const matrix& columns) {
  return same_matrix(arr_crossprod(columns), mat_identity(columns.cols()));
}

// U diag(w) V'.
inline matrix product_of(matrix u, std::span<const double> w, const matrix& v) {
  // Multiplying by diag(w) on the right scales column j by w[j], so w needs a value for each
  // column of u. As u is passed by value, the caller's matrix stays as it was.
  for (int j = 0; j < u.cols(); ++j) {
    for (double& x : u.col(j)) x *= w[j];
  }
  return arr_mul(u, mat_transpose(v));
}

// R: round(cor(stackloss), 4).
inline const grid stackloss_correlations = {{1, 0.7819, 0.5001, 0.9197},
                                            {0.7819, 1, 0.3909, 0.8755},
                                            {0.5001, 0.3909, 1, 0.3998},
                                            {0.9197, 0.8755, 0.3998, 1}};

}  // namespace durvomat
