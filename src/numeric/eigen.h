// Eigenvalues and eigenvectors of a symmetric matrix, of which only the upper triangle is read.
// Error 54 when the iteration does not converge.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

struct eigen_pairs {
  scratch<double> values;  // descending
  // Orthonormal columns in the same order; none has more negative than positive elements.
  matrix vectors;

  int count() const { return vectors.cols(); }
};

// The rule for the signs: whether there are more negative than positive elements.
bool eig_mostly_negative(std::span<const double> vector);

eigen_pairs eig_all_pairs(matrix a);

// The values alone, at a fraction of the cost.
scratch<double> eig_values(matrix a);

// The first k pairs; k is limited to 1..n.
eigen_pairs eig_leading(matrix a, int k);

// The first pairs, up to the one that takes the sum of the absolute values past |threshold|.
eigen_pairs eig_leading_by_sum(matrix a, double threshold);

}  // namespace durvomat
