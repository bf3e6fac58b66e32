#include "regression/least_squares.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "numeric/moments.h"

namespace durvomat {
namespace {

// The variables are the x columns but the constant, and then y.
matrix variables_of(const least_squares_problem& problem) {
  const int n = problem.x.rows();
  matrix z(n, problem.x.cols() - problem.constant + 1);
  std::ranges::copy(problem.x.cells().subspan(problem.constant ? n : 0), z.cells().begin());
  std::ranges::copy(problem.y, z.col(z.cols() - 1).begin());
  return z;
}

// Takes the weighted mean off a column, and returns it. A value of the column itself comes off
// first, so that a constant one is left exactly 0.
double centre(std::span<double> column, std::span<const double> weights, double total_weight) {
  const double origin = column[std::ranges::max_element(weights) - weights.begin()];
  for (double& v : column) v -= origin;
  const double rest = vec_dot(column, weights) / total_weight;
  for (double& v : column) v -= rest;
  return origin + rest;
}

// U, grown by one variable at a time.
class growing_factor {
 public:
  growing_factor(const least_squares_problem& problem, double total_weight)
      : pairwise_(problem.pairwise),
        source_(variables_of(problem)),
        centres_(source_.cols()),
        u_(source_.cols(), source_.cols()) {
    pairwise_ ? take_pairwise_sums() : take_weighted_deviations(problem, total_weight);
  }

  std::span<const double> centres() const { return centres_; }
  const std::vector<int>& variables() const { return variables_; }
  int size() const { return static_cast<int>(variables_.size()); }

  // Works out the column that the variable would have above the diagonal, and returns its pivot:
  // what the variables taken so far leave of its sum of squares. Once for each variable.
  double offer(int variable) {
    const std::span column = u_.col(size()), own = source_.col(variable);
    if (pairwise_) {
      for (int k = 0; k < size(); ++k) {
        column[k] = (own[variables_[k]] - vec_dot(column.first(k), u_.col(k))) / u_(k, k);
      }
      return own[variable] - vec_dot(offered(), offered());
    }
    for (int k = 0; k < size(); ++k) {
      const std::span earlier = source_.col(variables_[k]);
      column[k] = vec_dot(earlier, own) / u_(k, k);
      vec_add_scaled(own, -column[k] / u_(k, k), earlier);
    }
    return vec_dot(own, own);
  }
  std::span<const double> offered() const { return u_.col(size()).first(size()); }

  // The size up to which the pivot just offered may be rounding error, whatever the units: that of
  // the pairwise sums, or else that of the cells themselves.
  double noise(double pivot) const {
    constexpr double share_of_sums = 1e-13;
    const double share_of_cells = val_tolerance_eps() * val_tolerance_eps() / 10;
    return (pairwise_ ? share_of_sums : share_of_cells) * (vec_dot(offered(), offered()) + pivot);
  }

  void take(int variable, double pivot) {
    u_(size(), size()) = std::sqrt(pivot);
    variables_.push_back(variable);
  }

  // v becomes inverse(U) v, for the leading block of U of its size.
  void solve(std::span<double> v) const {
    for (int k = static_cast<int>(v.size()) - 1; k >= 0; --k) {
      v[k] /= u_(k, k);
      vec_add_scaled(v.first(k), -v[k], u_.col(k));
    }
  }

 private:
  void take_pairwise_sums() {
    const int n = source_.rows();
    for (int j = 0; j < source_.cols(); ++j) centres_[j] = sta_vec_moments(source_.col(j)).mean;
    source_ = sta_covariance_matrix(source_);
    for (double& s : source_.cells()) s = val_is_missing(s) ? 0 : s * (n - 1);
  }

  void take_weighted_deviations(const least_squares_problem& problem, double total_weight) {
    scratch<double> roots(problem.weights.begin(), problem.weights.end());
    for (double& w : roots) w = std::sqrt(w);
    for (int j = 0; j < source_.cols(); ++j) {
      const std::span column = source_.col(j);
      if (problem.constant) centres_[j] = centre(column, problem.weights, total_weight);
      std::ranges::transform(column, roots, column.begin(), std::multiplies());
    }
  }

  bool pairwise_;
  matrix source_;  // a column for each variable: its pairwise sums, or its weighted deviations
  scratch<double> centres_;
  matrix u_;
  std::vector<int> variables_;
};

// The slopes and inverse(U), leaving room in front for a constant.
least_squares_fit solve_for_slopes(const growing_factor& factor, bool constant) {
  const int count = constant + factor.size();
  least_squares_fit fit{std::vector<int>(count), scratch<double>(count), scratch<double>(count), 0,
                        matrix(count, count)};
  for (int k = 0; k < factor.size(); ++k) {
    err_check_interrupt();
    const int j = constant + k;
    fit.columns[j] = constant + factor.variables()[k];
    fit.b[j] = factor.offered()[k];
    fit.sequential_ss[j] = fit.b[j] * fit.b[j];
    fit.root(j, j) = 1;
    factor.solve(fit.root.col(j).subspan(constant, k + 1));
  }
  factor.solve(std::span(fit.b).subspan(constant));
  return fit;
}

// The constant is the mean of y less that of the other terms, and the mean of y is independent of
// the slopes.
void add_constant(least_squares_fit& fit, std::span<const double> centres, double total_weight) {
  scratch<double> means(fit.b.size());
  for (std::size_t j = 1; j < means.size(); ++j) means[j] = centres[fit.columns[j] - 1];
  fit.b[0] = centres.back() - vec_dot(means, fit.b);
  fit.sequential_ss[0] = total_weight * centres.back() * centres.back();
  for (int j = 1; j < fit.root.cols(); ++j) fit.root(0, j) = -vec_dot(means, fit.root.col(j));
  fit.root(0, 0) = 1 / std::sqrt(total_weight);
}

}  // namespace

std::variant<least_squares_fit, dependent_column> reg_least_squares(
    const least_squares_problem& problem) {
  const double total_weight = std::reduce(problem.weights.begin(), problem.weights.end());
  const int response = problem.x.cols() - problem.constant;

  growing_factor factor(problem, total_weight);
  for (int variable = 0; variable < response; ++variable) {
    err_check_interrupt();
    const double pivot = factor.offer(variable);
    const double least = std::max(problem.least_pivot, factor.noise(pivot));
    if (pivot > least) {
      factor.take(variable, pivot);
    } else if (problem.constant + variable < problem.essential) {
      return dependent_column{problem.constant + variable, pivot < -least};
    }
  }

  const double pivot = factor.offer(response);
  least_squares_fit fit = solve_for_slopes(factor, problem.constant);
  const bool exact = std::abs(pivot) < problem.least_rss ||
                     (problem.pairwise && std::abs(pivot) <= factor.noise(pivot));
  fit.rss = exact ? 0 : pivot;
  if (problem.constant) add_constant(fit, factor.centres(), total_weight);
  return fit;
}

}  // namespace durvomat
