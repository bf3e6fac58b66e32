#include "regression/glm.h"

#include <algorithm>

namespace durvomat {
namespace {

// Above this leverage, taking a row out of the full information would cancel too many digits.
constexpr double highest_downdated_leverage = 0.5;

}  // namespace

glm_rows glm_evaluate(const glm& model, std::span<const double> b, int left_out) {
  const int n = model.data.n();
  const scratch<double> predictors = arr_mul_vec(model.data.x, b);
  glm_rows at{0, scratch<double>(n), scratch<double>(n), scratch<double>(n)};
  for (int i = 0; i < n; ++i) {
    if (i == left_out) continue;
    const glm_terms row = model.terms(i, predictors[i]);
    at.log_likelihood += row.log_likelihood;
    at.means[i] = row.mean;
    at.residuals[i] = row.residual;
    at.variances[i] = row.variance;
  }
  return at;
}

likelihood_function glm_likelihood(const glm& model, int left_out) {
  return [&model, left_out](std::span<const double> b) {
    const glm_rows at = glm_evaluate(model, b, left_out);
    return likelihood_point{at.log_likelihood, arr_tmul_vec(model.data.x, at.residuals),
                            reg_weighted_crossprod(model.data.x, at.variances)};
  };
}

matrix glm_covariance(const glm& model, const glm_rows& at, const singular_handler& singular) {
  return reg_invert_information(reg_weighted_crossprod(model.data.x, at.variances), singular);
}

// A single step needs no pass over the rows. With V the inverse of the full information, s = V U
// and the leverage h = v x'Vx, the formula of Sherman and Morrison gives
//   inverse(I - v x x') (U - r x) = s + V x (v x's - r) / (1 - h).
leave_out_refit glm_refits(const glm& model, std::span<const double> b, const newton_policy& policy,
                           int iterations) {
  auto iterate = [&model, b, policy, iterations](int row) {
    return reg_refit(b, glm_likelihood(model, row), policy, iterations);
  };
  if (iterations > 1) return iterate;

  const glm_rows at = glm_evaluate(model, b);
  const matrix inverse = glm_covariance(model, at, policy.singular);
  const scratch<double> full_step = arr_mul_vec(inverse, arr_tmul_vec(model.data.x, at.residuals));
  return [&model, b, iterate, at, inverse, full_step](int row) {
    scratch<double> x(b.size());
    for (int j = 0; j < std::ssize(x); ++j) x[j] = model.data.x(row, j);
    const scratch<double> direction = arr_mul_vec(inverse, x);
    const double leverage = at.variances[row] * vec_dot(x, direction);
    if (!(leverage <= highest_downdated_leverage)) return iterate(row);

    const double pull = at.variances[row] * vec_dot(x, full_step) - at.residuals[row];
    scratch<double> refitted(b.begin(), b.end());
    vec_add_scaled(refitted, 1, full_step);
    vec_add_scaled(refitted, pull / (1 - leverage), direction);
    return refitted;
  };
}

}  // namespace durvomat
