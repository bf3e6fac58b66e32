/*
 * Picks parts out of a set of estimates and builds the cross products from which covariances are
 * made. A block is a subset of consecutive positions, and the sandwich is a weighted cross product
 * of X V.
 */
#include "regression/estimates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace durvomat {

// A NaN variance fails the comparison as well and gives a missing value.
value estimates::standard_error(int j) const {
  const double variance = covariance(j, j);
  return variance > 0 ? val_number_or_missing(std::sqrt(variance)) : val_missing_value;
}

// The result follows the order of `positions`, in b and in both directions of the covariance.
estimates estimates::subset(std::span<const int> positions) const {
  const int n = static_cast<int>(positions.size());
  estimates part{scratch<double>(n), matrix(n, n)};
  for (int j = 0; j < n; ++j) {
    part.b[j] = b[positions[j]];
    for (int i = 0; i < n; ++i) part.covariance(i, j) = covariance(positions[i], positions[j]);
  }
  return part;
}

estimates estimates::block(int first, int n) const {
  std::vector<int> positions(n);
  std::iota(positions.begin(), positions.end(), first);
  return subset(positions);
}

matrix reg_weighted_crossprod(const matrix& x, std::span<const double> w) {
  matrix product(x.cols(), x.cols());
  scratch<double> weighted(x.rows());
  for (int j = 0; j < x.cols(); ++j) {
    err_check_interrupt();
    std::ranges::transform(x.col(j), w, weighted.begin(), std::multiplies());
    // Computes one triangle and mirrors it, so the product is exactly symmetric.
    for (int k = 0; k <= j; ++k) product(j, k) = product(k, j) = vec_dot(weighted, x.col(k));
  }
  return product;
}

// As (X V)' diag(u^2) (X V), which is symmetric and cannot lose its sign to rounding.
matrix reg_sandwich(const matrix& v, const matrix& x, std::span<const double> u) {
  scratch<double> squares(u.size());
  std::ranges::transform(u, u, squares.begin(), std::multiplies());
  // This equals V M V only for a symmetric v.
  return reg_weighted_crossprod(arr_mul(x, v), squares);
}

}  // namespace durvomat
