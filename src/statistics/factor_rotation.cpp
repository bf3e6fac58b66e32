#include "statistics/factor_rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "numeric/cholesky.h"
#include "numeric/singular_values.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

constexpr double weight_power = 5.1;
constexpr double least_weight = 0.001;
constexpr int svd_passes = 100;

// Rows of zeros stay as they are.
matrix unit_rows(const matrix& loadings) {
  scratch<double> factors = row_squares(loadings);
  for (double& factor : factors) factor = factor > 0 ? 1 / std::sqrt(factor) : 0;
  return scaled_rows(loadings, factors);
}

// The weight, after Cureton and Mulaik, of a unit row whose first loading has the magnitude b. It
// is greatest for a row that lies as the axes of k factors would, at b = sqrt(1 / k).
double row_weight(double b, int k) {
  constexpr double right_angle = std::numbers::pi / 2;
  const double ideal = std::asin(std::sqrt(1.0 / k)), angle = std::asin(std::min(b, 1.0));
  const double range = angle >= ideal ? ideal : right_angle - ideal;
  return std::pow(std::abs(std::cos(right_angle * (ideal - angle) / range)), weight_power) +
         least_weight;
}

// The unit rows, turned to a positive first loading, with weights that sum to 1.
matrix weighted_start(const matrix& a) {
  scratch<double> weights;
  for (const double first : a.col(0)) weights.push_back(row_weight(std::abs(first), a.cols()));
  const double total = vec_sum(weights);
  for (int i = 0; i < a.rows(); ++i) weights[i] /= a(i, 0) < 0 ? -total : total;
  return scaled_rows(a, weights);
}

// The gradient of the varimax criterion: b (b^2 - the mean of b^2 in its column).
matrix varimax_gradient(matrix b) {
  for (int j = 0; j < b.cols(); ++j) {
    const double mean_square = vec_dot(b.col(j), b.col(j)) / b.rows();
    for (double& x : b.col(j)) x *= x * x - mean_square;
  }
  return b;
}

// Each step takes the orthogonal factor Q = U V' of G = A' gradient = U S V', until the sum of the
// singular values settles. The first sum is of the weighted start, and says nothing about that.
matrix varimax_rotation(const matrix& a, iteration_limits limits) {
  matrix b = weighted_start(a);
  double previous = 0;
  for (int iteration = 1;; ++iteration) {
    err_check_interrupt();
    const svd_factors g = mat_svd(arr_crossprod_xy(a, varimax_gradient(std::move(b))), svd_passes);
    const matrix q = arr_mul(g.u, mat_transpose(g.v));
    const double criterion = vec_sum(g.w);
    if (iteration > 1 && std::abs(criterion - previous) < limits.tolerance / 2) return q;
    if (iteration >= limits.iterations) {
      err_raise(warning_code::general, "rotation not converged");
      return q;
    }
    b = arr_mul(a, q);
    previous = criterion;
  }
}

// sign(v) |v|^power. The scale of a column does not matter, and length 1 keeps the powers in range.
matrix promax_target(const matrix& varimax, int power) {
  matrix target = mat_transpose(unit_rows(mat_transpose(varimax)));
  for (double& v : target.cells()) v = std::copysign(std::pow(std::abs(v), power), v);
  return target;
}

rotated_factors rotate(const matrix& unrotated, matrix rotation) {
  matrix loadings = arr_mul(unrotated, rotation);
  orient_columns(loadings, &rotation);
  matrix correlations = mat_sym_inverse(arr_crossprod(rotation));
  return {std::move(loadings), std::move(rotation), std::move(correlations)};
}

}  // namespace

rotated_factors factor_varimax(const matrix& unrotated, iteration_limits limits) {
  return rotate(unrotated, varimax_rotation(unit_rows(unrotated), limits));
}

// The least-squares fit U of the target, with its columns scaled to give the factors variance 1.
// Loadings in units would weight the fit by the variances, and could make L'L too large to invert.
rotated_factors factor_promax(const matrix& unrotated, const matrix& varimax,
                              std::span<const double> scale, int power) {
  const matrix standard = scaled_rows(unrotated, scale);
  matrix u = arr_mul(mat_sym_inverse(arr_crossprod(standard)),
                     arr_crossprod_xy(standard, promax_target(scaled_rows(varimax, scale), power)));
  const matrix covariances = mat_sym_inverse(arr_crossprod(u));
  for (int j = 0; j < u.cols(); ++j) scale_column(u, j, std::sqrt(covariances(j, j)));
  return rotate(unrotated, std::move(u));
}

}  // namespace durvomat
