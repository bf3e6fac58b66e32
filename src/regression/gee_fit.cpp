#include "regression/gee_fit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "numeric/cholesky.h"
#include "numeric/lu.h"
#include "regression/newton.h"
#include "runtime/output.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

constexpr double largest_predictor = 76;
constexpr int first_correlated_iteration = 7;  // at the latest
constexpr double score_tolerance_factor = 100;

// A robust variance below this share of the model's own is the rounding error of a sum that is 0.
constexpr double least_variance_share = 1e-14;

// And so is a score below this share of its terms.
constexpr double least_score_share = 1e-11;

// ---- The equations.

// The rows outside the groups keep zeros, and so add nothing to any sum.
gee_rows fitted_at(const grouped_data& cases, std::span<const row_run> groups,
                   std::span<const double> b) {
  const scratch<double> predictors = arr_mul_vec(cases.x, b), zeros(cases.n());
  gee_rows rows{zeros, zeros, zeros};
  for (const row_run& group : groups) {
    for (int i = group.first; i < group.first + group.size; ++i) {
      const double eta = predictors[i];
      if (!val_is_number(eta) || (cases.link != gee_family::linear && eta > largest_predictor)) {
        err_raise(error_code::overflow, "fitted value too high, try scaling the data");
      }
      double mean = eta, variance = 1;
      if (cases.link == gee_family::poisson) {
        mean = variance = cases.exposures()[i] * std::exp(eta);
      } else if (cases.link == gee_family::binomial) {
        const double odds = std::exp(eta);
        mean = odds / (1 + odds);
        variance = mean / (1 + odds);
      }
      const double deviation = std::sqrt(variance);
      if (deviation < val_tolerance_eps()) err_raise(error_code::general, "ill conditioned data");
      rows.means[i] = mean;
      rows.deviations[i] = deviation;
      rows.residuals[i] = (cases.y()[i] - mean) / deviation;
    }
  }
  return rows;
}

// With Z = diag(deviations) X, group c adds u_c = Z' inverse(R) r to the score and Z' inverse(R) Z
// to the information. For correlated counts both are divided by the scale, which matters only to
// the test of convergence.
gee_equations equations_at(const grouped_data& cases, std::span<const row_run> groups,
                           const correlation_model& model, std::span<const double> b) {
  gee_rows rows = fitted_at(cases, groups, b);
  working_correlation correlation(model, groups, rows.residuals);
  const bool scaled = cases.link != gee_family::linear && correlation.scale() > 0 &&
                      model.structure != correlation_structure::independence;
  const double divisor = scaled ? correlation.scale() : 1;
  const auto decorrelate = [&](std::span<double> column) {
    err_check_interrupt();
    for (const row_run& group : groups) correlation.solve(group.of(column));
    for (double& v : column) v /= divisor;
  };

  matrix z = cases.x;
  for (int j = 0; j < z.cols(); ++j) {
    std::ranges::transform(z.col(j), rows.deviations, z.col(j).begin(), std::multiplies());
  }
  matrix solved_z = z, group_scores(static_cast<int>(groups.size()), z.cols());
  scratch<double> solved_r = rows.residuals;
  decorrelate(solved_r);
  for (int j = 0; j < z.cols(); ++j) {
    decorrelate(solved_z.col(j));
    for (int c = 0; const row_run& group : groups) {
      group_scores(c++, j) = vec_dot(group.of(z.col(j)), group.of(std::span(solved_r)));
    }
  }
  return {std::move(rows), std::move(correlation), std::move(group_scores),
          arr_crossprod_xy(z, solved_z), divisor};
}

bool is_symmetric(const matrix& a) {
  for (int j = 0; j < a.cols(); ++j) {
    for (int i = 0; i < j; ++i) {
      const double size = std::sqrt(std::abs(a(i, i) * a(j, j)));
      if (std::abs(a(i, j) - a(j, i)) > val_tolerance_eps() * size) return false;
    }
  }
  return true;
}

// Cholesky's method copes best with a column far from 0, such as a calendar year. But the
// information is only as symmetric and as definite as the working correlation.
matrix inverse_information(matrix information, double lambda = 0) {
  for (int j = 0; j < information.cols(); ++j) information(j, j) *= 1 + lambda;
  const bool definite = is_symmetric(information) && reg_dependent_column(information) == 0;
  return definite ? mat_sym_inverse(std::move(information))
                  : mat_scaled_inverse(std::move(information));
}

// ---- The fit.

double sum_of_magnitudes(std::span<const double> x) {
  double sum = 0;
  for (const double v : x) sum += std::abs(v);
  return sum;
}

// Whether the score is 0 as nearly as it can be summed. In large units that is still above any
// fixed tolerance.
bool cancels_out(const matrix& group_scores) {
  for (int j = 0; j < group_scores.cols(); ++j) {
    const std::span terms = group_scores.col(j);
    if (!(std::abs(vec_sum(terms)) <= least_score_share * sum_of_magnitudes(terms))) return false;
  }
  return true;
}

// Fisher's scoring on some of the groups, with a damping that dies away.
struct scoring {
  const grouped_data& cases;
  std::span<const row_run> groups;
  double tolerance;  // for each coefficient
  scratch<double> b;
  double lambda = 0;

  // Takes a step. When it and the score are small enough it is undamped, and the fit has converged.
  bool iterate(const correlation_model& model) {
    const gee_equations at = equations_at(cases, groups, model, b);
    const scratch<double> score =
        arr_tmul_vec(at.group_scores, scratch<double>(groups.size(), 1.0));
    scratch<double> step = arr_mul_vec(inverse_information(at.information, lambda), score);
    lambda *= damping_decay;

    const double limit = tolerance * model.coefficients;
    const bool converged = (sum_of_magnitudes(step) <= limit &&
                            sum_of_magnitudes(score) <= score_tolerance_factor * limit) ||
                           cancels_out(at.group_scores);
    if (converged) step = arr_mul_vec(inverse_information(at.information), score);
    vec_add_scaled(b, 1, step);
    if (cmd_settings.trace) out_putline("Estimated beta " + figures_text(b, " ") + ' ');
    return converged;
  }
};

// The sandwich A M A', with A the inverse information and M the sum of u_c u_c'.
matrix robust_covariance(const gee_equations& at) {
  const matrix inverse = inverse_information(at.information);
  matrix covariance = arr_crossprod(arr_mul(at.group_scores, mat_transpose(inverse)));
  for (int j = 0; j < covariance.cols(); ++j) {
    const double by_model = inverse(j, j) * at.correlation.scale() / at.divisor;
    if (covariance(j, j) < least_variance_share * by_model) covariance(j, j) = 0;
  }
  return covariance;
}

}  // namespace

// The residuals say nothing of the correlation until the means are roughly right, so the first
// iterations assume independence.
gee_fit gee_solve(const grouped_data& cases, const correlation_model& requested,
                  const scoring_limits& limits) {
  const correlation_model independent{.coefficients = requested.coefficients,
                                      .pool = requested.pool};
  scoring fit{cases, cases.groups, limits.tolerance, scratch<double>(requested.coefficients),
              limits.lambda};
  bool warming_up = requested.structure != independent.structure;
  int iteration = 1;
  for (; iteration <= limits.iterations; ++iteration) {
    if (iteration == first_correlated_iteration) warming_up = false;
    if (!fit.iterate(warming_up ? independent : requested)) continue;
    if (!warming_up) break;
    warming_up = false;
  }
  if (iteration > limits.iterations) err_raise(warning_code::no_convergence, limits.iterations);

  gee_equations at = equations_at(cases, cases.groups, requested, fit.b);
  estimates reported{std::move(fit.b), robust_covariance(at)};
  return {std::move(reported), std::move(at), iteration};
}

scratch<double> gee_refit_without(int group, const grouped_data& cases,
                                  const correlation_model& model, std::span<const double> b,
                                  const scoring_limits& limits) {
  scratch<row_run> others = cases.groups;
  others.erase(others.begin() + group);
  scoring refit{cases, others, limits.tolerance, {b.begin(), b.end()}, limits.lambda};
  for (int step = 0; step < limits.iterations; ++step) {
    if (refit.iterate(model)) break;
  }
  return std::move(refit.b);
}

std::string figures_text(std::span<const double> figures, std::string_view separator) {
  std::string text;
  for (const double figure : figures) {
    if (!text.empty()) text += separator;
    text += field_value(val_stored(val_number_or_missing(figure)));
  }
  return text;
}

}  // namespace durvomat
