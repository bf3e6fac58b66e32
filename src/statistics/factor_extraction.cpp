// Maximum likelihood searches over d = sqrt(psi) alone, since the best loadings for a given Psi are
// known. With t the p - k largest eigenvalues of D R^-1 D, it minimises
//   F = sum of (ln t + 1 / t - 1)
// by the quasi-Newton method of Davidon, Fletcher and Powell.
#include "statistics/factor_extraction.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "numeric/lu.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

constexpr double step_shrinkage = 4;
constexpr double gradient_strictness = 10;  // the gradient's tolerance is this much smaller
constexpr int first_updating_iteration = 3;
constexpr int boundary_probes = 6;

struct search_point {
  scratch<double> d;
  double discrepancy = 0;
  scratch<double> gradient;  // g_i = sum of (1 - 1 / t_j) w_ij^2, which is (d_i / 2) dF/dd_i
  int singular_root = 0;     // the first t that is too small for F to exist, from 1
};

struct likelihood {
  matrix inverse;  // of the correlation matrix
  int factors;

  search_point at(scratch<double> d) const {
    const int p = inverse.rows();
    const eigen_pairs roots = eig_leading(arr_scale_sym(inverse, d), p - factors);
    search_point point{.d = std::move(d), .gradient = scratch<double>(p)};
    for (int j = 0; j < roots.count(); ++j) {
      const double t = roots.values[j];
      if (!(t > val_tolerance_eps())) return {.singular_root = j + 1};
      point.discrepancy += std::log(t) + 1 / t - 1;
      for (int i = 0; i < p; ++i) {
        point.gradient[i] += (1 - 1 / t) * roots.vectors(i, j) * roots.vectors(i, j);
      }
    }
    return point;
  }
};

double largest_magnitude(std::span<const double> x) {
  return std::abs(std::ranges::max(x, {}, [](double element) { return std::abs(element); }));
}

// Joreskog's start: psi_i = (1 - k / 2p) / (R^-1)_ii.
search_point starting_point(const likelihood& model) {
  const int p = model.inverse.rows();
  scratch<double> d(p);
  for (int i = 0; i < p; ++i) {
    d[i] = std::sqrt((1 - model.factors / (2.0 * p)) / model.inverse(i, i));
  }
  search_point start = model.at(std::move(d));
  if (start.singular_root > 0) err_raise(error_code::singular_matrix, start.singular_root);
  return start;
}

// H += s s' / y's - H y y'H / y'H y for the move s and the change y of the gradient, unless that
// would leave H indefinite.
void update_metric(matrix& h, const search_point& from, const search_point& to) {
  scratch<double> s = to.d, y = to.gradient;
  vec_add_scaled(s, -1, from.d);
  vec_add_scaled(y, -1, from.gradient);
  const scratch<double> hy = arr_mul_vec(h, y);
  const double ys = vec_dot(y, s), yhy = vec_dot(y, hy);
  if (!(ys > 0 && yhy > 0)) return;
  add_outer_product(h, 1 / ys, s);
  add_outer_product(h, -1 / yhy, hy);
}

// H g, to be subtracted from d; H starts afresh when that would not lower F.
scratch<double> descent_step(matrix& h, const search_point& point) {
  scratch<double> step = arr_mul_vec(h, point.gradient);
  double descent = 0;
  for (int i = 0; i < h.rows(); ++i) {
    if (point.d[i] > 0) descent += step[i] * point.gradient[i] / point.d[i];
  }
  if (descent > 0) return step;
  h = mat_identity(h.rows());
  return point.gradient;
}

// Shrinks the step until it leads to a point that is no worse.
std::optional<search_point> line_search(const likelihood& model, const search_point& from,
                                        std::span<double> step, int tries) {
  for (; tries > 0; --tries) {
    scratch<double> d = from.d;
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = std::max(d[i] - step[i], 0.0);
    search_point trial = model.at(std::move(d));
    if (trial.singular_root == 0 && trial.discrepancy <= from.discrepancy) return trial;
    for (double& element : step) element /= step_shrinkage;
  }
  return std::nullopt;
}

// The gradient g_i vanishes with d_i, so a step that overshoots to 0 looks like a minimum whether
// or not it is one. Looks for a clearly better point with one such d_i part of the way back to its
// starting value.
std::optional<search_point> leave_boundary(const likelihood& model, const search_point& from,
                                           const search_point& start, double tolerance) {
  for (std::size_t i = 0; i < from.d.size(); ++i) {
    scratch<double> d = from.d;
    d[i] = start.d[i];
    for (int probe = 0; probe < boundary_probes && d[i] > step_shrinkage * from.d[i]; ++probe) {
      search_point trial = model.at(d);
      if (trial.singular_root == 0 && trial.discrepancy < from.discrepancy - tolerance) {
        return trial;
      }
      d[i] /= 2;
    }
  }
  return std::nullopt;
}

search_point minimise(const likelihood& model, iteration_limits limits) {
  const search_point start = starting_point(model);
  search_point current = start, previous;
  matrix h = mat_identity(model.inverse.rows());
  for (int iteration = 1; iteration <= limits.iterations; ++iteration) {
    err_check_interrupt();
    if (iteration >= first_updating_iteration) update_metric(h, previous, current);
    scratch<double> step = descent_step(h, current);
    std::optional<search_point> next = line_search(model, current, step, limits.iterations);
    if (!next) {
      err_raise(warning_code::general, "Does not converge, probably too few observations");
      return current;
    }
    previous = std::exchange(current, std::move(*next));
    if (largest_magnitude(step) < limits.tolerance ||
        largest_magnitude(previous.gradient) < limits.tolerance / gradient_strictness) {
      next = leave_boundary(model, current, start, limits.tolerance);
      if (!next) return current;
      previous = current = std::move(*next);
      h = mat_identity(h.rows());
    }
  }
  err_raise(warning_code::no_convergence, limits.iterations);
  return current;
}

// R^(1/2) u sqrt(1 - mu) for the k last eigenpairs (mu, u) of R^(-1/2) Psi R^(-1/2).
matrix best_loadings(const eigen_pairs& of_correlations, std::span<const double> d, int k) {
  const eigen_pairs pairs =
      eig_all_pairs(arr_crossprod(scaled_rows(symmetric_power(of_correlations, -0.5), d)));
  const int first = pairs.count() - k;
  matrix loadings =
      arr_mul(symmetric_power(of_correlations, 0.5), column_range(pairs.vectors, first, k));
  for (int j = 0; j < k; ++j) {
    scale_column(loadings, j, std::sqrt(std::max(1 - pairs.values[first + j], 0.0)));
  }
  return loadings;
}

}  // namespace

factor_solution factor_principal_components(const matrix& dispersion, int k) {
  eigen_pairs components = eig_leading(dispersion, k);
  factor_solution solution{std::move(components.vectors)};
  for (int j = 0; j < k; ++j) {
    scale_column(solution.loadings, j, std::sqrt(std::max(components.values[j], 0.0)));
  }
  const scratch<double> communalities = row_squares(solution.loadings);
  for (int i = 0; i < dispersion.rows(); ++i) {
    solution.uniquenesses.push_back(dispersion(i, i) - communalities[i]);
  }
  return solution;
}

// The estimate is free of scale, but the search is not: it works on the correlations.
factor_solution factor_maximum_likelihood(const matrix& dispersion, int k,
                                          iteration_limits limits) {
  const scratch<double> scale = unit_diagonal_scale(dispersion);
  const matrix correlations = arr_scale_sym(dispersion, scale);
  const likelihood model{mat_inverse(correlations), k};
  const eigen_pairs of_correlations = positive_eigen_pairs(correlations);
  const search_point best = minimise(model, limits);

  factor_solution solution{best_loadings(of_correlations, best.d, k), {}, best.discrepancy};
  for (int i = 0; i < dispersion.rows(); ++i) {
    for (int j = 0; j < k; ++j) solution.loadings(i, j) /= scale[i];
    solution.uniquenesses.push_back(best.d[i] * best.d[i] * dispersion(i, i));
  }
  orient_columns(solution.loadings);
  return solution;
}

}  // namespace durvomat
