#include "regression/working_correlation.h"

#include <algorithm>
#include <cmath>

#include "numeric/moments.h"

namespace durvomat {
namespace {

// The residuals of the groups, and the moment estimators of their variance and covariances.
struct grouped_residuals {
  const correlation_model& model;
  std::span<const row_run> groups;
  std::span<const double> residuals;

  double group_count() const { return static_cast<double>(groups.size()); }

  static double positive(double divisor) {
    if (divisor <= 0) err_raise(error_code::insufficient_rows);
    return divisor;
  }

  // The sum of r^2 over n - k; pooled, the mean of the groups' mean squares.
  double variance() const {
    double sum = 0, n = 0;
    for (const row_run& group : groups) {
      const std::span r = group.of(residuals);
      sum += vec_dot(r, r) / (model.pool ? group.size : 1);
      n += group.size;
    }
    return sum / positive(model.pool ? group_count() : n - model.coefficients);
  }

  // The sum of r_i r_j over the ordered pairs of a group is (sum of r)^2 - sum of r^2. It is
  // divided by the number of all pairs less 2 k; pooled, it is the mean of the groups' means.
  double common_covariance() const {
    double sum = 0, all_pairs = 0;
    for (const row_run& group : groups) {
      if (group.size == 1) continue;
      const std::span r = group.of(residuals);
      const double total = vec_sum(r), pairs = group.size * (group.size - 1.0);
      sum += (total * total - vec_dot(r, r)) / (model.pool ? pairs : 1);
      all_pairs += pairs;
    }
    if (all_pairs == 0) return 0;
    return sum / positive(model.pool ? group_count() : all_pairs - 2 * model.coefficients);
  }

  // The groups' means of r_i r_(i + lag), summed and divided by K - k; pooled, by K.
  double lagged_covariance(int lag) const {
    double sum = 0;
    bool has_pairs = false;
    for (const row_run& group : groups) {
      if (group.size <= lag) continue;
      const std::span r = group.of(residuals);
      sum += vec_dot(r.subspan(lag), r) / (group.size - lag);
      has_pairs = true;
    }
    return has_pairs ? sum / positive(group_count() - (model.pool ? 0 : model.coefficients)) : 0;
  }

  // The correlations between the positions in a group; pooled, they are taken about 0 and with
  // the common variance.
  matrix correlations(double common_variance) const {
    matrix by_position(static_cast<int>(groups.size()), groups.front().size);
    for (int j = 0; j < by_position.cols(); ++j) {
      for (int c = 0; c < by_position.rows(); ++c) {
        by_position(c, j) = residuals[groups[c].first + j];
      }
    }
    if (!model.pool) return sta_corr_matrix(by_position);
    matrix pooled = arr_crossprod(by_position);
    for (double& product : pooled.cells()) product /= group_count() * common_variance;
    for (int j = 0; j < pooled.cols(); ++j) pooled(j, j) = 1;
    return pooled;
  }
};

// The bound is that of mat_inverse; `position` counts from 1.
void check_pivot(double pivot, double diagonal, int position) {
  constexpr double share_of_tolerance = 0.2;
  if (!(std::abs(pivot) > share_of_tolerance * val_tolerance_eps() * std::abs(diagonal))) {
    err_raise(error_code::singular_variable, position);
  }
}

// (1 - rho) I + rho J has the inverse (I - J rho / (1 + (n - 1) rho)) / (1 - rho).
void solve_exchangeable(double rho, std::span<double> y) {
  const int n = static_cast<int>(y.size());
  if (n == 1) return;
  const double within = 1 - rho, between = 1 + (n - 1) * rho;
  check_pivot(within, 1, 2);
  check_pivot(between, 1, n);
  const double shift = vec_sum(y) * rho / between;
  for (double& v : y) v = (v - shift) / within;
}

}  // namespace

int largest_size(std::span<const row_run> groups) {
  return std::ranges::max(groups, {}, &row_run::size).size;
}

working_correlation::working_correlation(const correlation_model& model,
                                         std::span<const row_run> groups,
                                         std::span<const double> residuals)
    : structure_(model.structure) {
  if (groups.empty()) err_raise(error_code::insufficient_rows);
  const grouped_residuals moments{model, groups, residuals};
  scale_ = moments.variance();
  const double divisor = scale_ > 0 ? scale_ : 1;  // an exact fit has no correlation
  const int size = largest_size(groups);
  switch (structure_) {
    case correlation_structure::independence:
      return;
    case correlation_structure::exchangeable:
      parameters_ = {moments.common_covariance() / divisor};
      return;
    case correlation_structure::m_dependence:
      for (int lag = 1; lag <= model.lags; ++lag) {
        parameters_.push_back(moments.lagged_covariance(lag) / divisor);
      }
      band_ = std::min(model.lags, size - 1);
      break;
    case correlation_structure::unspecified:
    case correlation_structure::given:
      pattern_ =
          structure_ == correlation_structure::given ? model.given : moments.correlations(divisor);
      band_ = size - 1;
      break;
  }
  factorise(size);
}

double working_correlation::element(int i, int j) const {
  if (structure_ != correlation_structure::m_dependence) return pattern_(i, j);
  return i == j ? 1 : parameters_[std::abs(i - j) - 1];
}

// Doolittle's method, because moment estimates need not be positive definite. Without exchanges of
// rows the factors stay within the band, and their leading blocks serve every smaller group.
void working_correlation::factorise(int size) {
  factors_ = matrix(2 * band_ + 1, size);
  for (int i = 0; i < size; ++i) {
    err_check_interrupt();
    const int first = std::max(i - band_, 0), last = std::min(i + band_, size - 1);
    for (int j = first; j <= last; ++j) factor(i, j) = element(i, j);
    for (int k = first; k < i; ++k) {
      const double multiple = factor(i, k) /= factor(k, k);
      const int end = std::min(k + band_, last);
      for (int j = k + 1; j <= end; ++j) factor(i, j) -= multiple * factor(k, j);
    }
    check_pivot(factor(i, i), element(i, i), i + 1);
  }
}

void working_correlation::solve(std::span<double> y) const {
  if (structure_ == correlation_structure::independence) return;
  if (structure_ == correlation_structure::exchangeable) {
    return solve_exchangeable(parameters_[0], y);
  }
  const int n = static_cast<int>(y.size());
  for (int i = 0; i < n; ++i) {
    for (int j = std::max(i - band_, 0); j < i; ++j) y[i] -= factor(i, j) * y[j];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int j = std::min(i + band_, n - 1); j > i; --j) y[i] -= factor(i, j) * y[j];
    y[i] /= factor(i, i);
  }
}

}  // namespace durvomat
