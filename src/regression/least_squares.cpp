#include "regression/least_squares.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numeric/moments.h"
#include "regression/estimates.h"

namespace durvomat {
namespace {

// A pivot below this share of its diagonal element is rounding error, whatever the units.
constexpr double rounding_share = 1e-13;

// The variables are the x columns but the constant, and then y.
struct cross_products {
  matrix deviations;  // from the centres; unused when pairwise
  scratch<double> centres;
  matrix sums;
};

cross_products take_cross_products(const least_squares_problem& problem, double total_weight) {
  const int n = problem.x.rows(), variables = problem.x.cols() - problem.constant + 1;
  cross_products products{matrix(n, variables), scratch<double>(variables), {}};
  matrix& z = products.deviations;
  std::ranges::copy(problem.x.cells().subspan(problem.constant ? n : 0), z.cells().begin());
  std::ranges::copy(problem.y, z.col(variables - 1).begin());

  if (problem.pairwise) {
    for (int j = 0; j < variables; ++j) products.centres[j] = sta_vec_moments(z.col(j)).mean;
    products.sums = sta_covariance_matrix(z);
    for (double& s : products.sums.cells()) s = val_is_missing(s) ? 0 : s * (n - 1);
    return products;
  }
  // The second pass takes out the rounding error of the first.
  for (int j = 0; j < variables && problem.constant; ++j) {
    for (int pass = 0; pass < 2; ++pass) {
      const double mean = vec_dot(z.col(j), problem.weights) / total_weight;
      for (double& v : z.col(j)) v -= mean;
      products.centres[j] += mean;
    }
  }
  products.sums = reg_weighted_crossprod(z, problem.weights);
  return products;
}

// U, grown by one variable at a time.
class growing_factor {
 public:
  explicit growing_factor(const matrix& sums) : sums_(sums), u_(sums.rows(), sums.cols()) {}

  const std::vector<int>& variables() const { return variables_; }
  int size() const { return static_cast<int>(variables_.size()); }

  // Works out the column that the variable would have above the diagonal, and returns its pivot.
  double offer(int variable) {
    const std::span column = u_.col(size());
    for (int k = 0; k < size(); ++k) {
      column[k] = (sums_(variables_[k], variable) - vec_dot(column.first(k), u_.col(k))) / u_(k, k);
    }
    return sums_(variable, variable) - vec_dot(offered(), offered());
  }
  std::span<const double> offered() const { return u_.col(size()).first(size()); }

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
  const matrix& sums_;
  matrix u_;
  std::vector<int> variables_;
};

// The pivot of y is the same sum, but as the difference of two nearly equal ones in a close fit.
double sum_of_squared_residuals(const matrix& deviations, std::span<const int> variables,
                                std::span<const double> slopes, std::span<const double> weights) {
  const std::span y = deviations.col(deviations.cols() - 1);
  scratch<double> residuals(y.begin(), y.end());
  for (std::size_t k = 0; k < slopes.size(); ++k) {
    vec_add_scaled(residuals, -slopes[k], deviations.col(variables[k]));
  }
  for (double& e : residuals) e *= e;
  return vec_dot(residuals, weights);
}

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
  const cross_products products = take_cross_products(problem, total_weight);
  const int response = products.sums.cols() - 1;

  growing_factor factor(products.sums);
  for (int variable = 0; variable < response; ++variable) {
    err_check_interrupt();
    const double pivot = factor.offer(variable);
    const double least =
        std::max(problem.least_pivot, rounding_share * products.sums(variable, variable));
    if (pivot > least) {
      factor.take(variable, pivot);
    } else if (problem.constant + variable < problem.essential) {
      return dependent_column{problem.constant + variable, pivot < -least};
    }
  }

  const double pivot = factor.offer(response);
  least_squares_fit fit = solve_for_slopes(factor, problem.constant);
  if (!problem.pairwise) {
    fit.rss = sum_of_squared_residuals(products.deviations, factor.variables(),
                                       std::span(fit.b).subspan(problem.constant), problem.weights);
  } else if (std::abs(pivot) > rounding_share * products.sums(response, response)) {
    fit.rss = pivot;
  }
  if (std::abs(fit.rss) < problem.least_rss) fit.rss = 0;
  if (problem.constant) add_constant(fit, products.centres, total_weight);
  return fit;
}

}  // namespace durvomat
