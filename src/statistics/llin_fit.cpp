// Newton-Raphson on the parameters, with the constant profiled out: after every step the fitted
// values are scaled to the total of the counts. A parabola through three deviances gives each
// step's length.
#include "statistics/llin_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/cholesky.h"
#include "numeric/lu.h"

namespace durvomat {
namespace {

struct problem {
  const matrix& design;
  scratch<double> counts;  // adjusted, so all positive
  double total;            // their sum
  double offset;           // the logarithm of the mean raw count
};

// The model at one vector of parameters.
struct model_point {
  scratch<double> parameters;
  scratch<double> fitted;
  double shift = 0;  // of the logarithms, which brought the fitted values to the total
  double deviance = 0;
};

void llin_check_constraints(const matrix& design) {
  matrix with_constant(design.rows(), design.cols() + 1, 1);
  std::ranges::copy(design.cells(), with_constant.col(1).begin());
  if (mat_determinant_or_zero(arr_crossprod(with_constant)) <= 0) {
    err_raise(error_code::general, "Model constraints contain linear redundancies.");
  }
}

// G^2 = 2 sum of y ln(y / m), for fitted values with the total of the counts. Each term has y - m
// taken off, which sums to 0 and keeps the rounding in a large cell from drowning the small ones.
double llin_deviance(std::span<const double> counts, std::span<const double> log_fitted) {
  double half = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const double log_ratio = std::log(counts[i]) - log_fitted[i];
    half += counts[i] * (log_ratio + std::expm1(-log_ratio));
  }
  return 2 * half;
}

// The inverse of the information, the sum of m (x - mean)(x - mean)' over the rows x of the design,
// with their mean weighted by m.
matrix llin_covariance(matrix design, std::span<const double> fitted) {
  const double total = vec_sum(fitted);
  for (int j = 0; j < design.cols(); ++j) {
    const double mean = vec_dot(design.col(j), fitted) / total;
    for (int i = 0; i < design.rows(); ++i) {
      design(i, j) = (design(i, j) - mean) * std::sqrt(fitted[i]);
    }
  }
  matrix v = arr_crossprod(design);
  if (const int column = mat_try_sym_inverse(v)) err_raise(error_code::singular_variable, column);
  return v;
}

enum class stage { unscaled = 0, scaled = 1 };

// Adds the shift to the logarithms, and returns their exponentials; error 52, naming the stage,
// for one that a cell could not hold.
scratch<double> shifted_exponentials(std::span<double> logs, double shift, stage at) {
  constexpr double largest_log = 67;
  scratch<double> values(logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    logs[i] += shift;
    if (!(logs[i] <= largest_log)) {
      err_raise(error_code::floating_error, "exp", logs[i], static_cast<double>(at));
    }
    values[i] = std::exp(logs[i]);
  }
  return values;
}

// Equal fitted values. They alone have the raw total, short of what was added to the counts.
model_point starting_point(const problem& p) {
  const scratch<double> logs(p.counts.size(), p.offset), fitted(logs.size(), std::exp(p.offset));
  return {.parameters = scratch<double>(p.design.cols()),
          .fitted = fitted,
          .deviance = llin_deviance(p.counts, logs) + 2 * (p.total - vec_sum(fitted))};
}

model_point moved(const problem& p, const model_point& from, std::span<const double> direction,
                  double step) {
  model_point to{from.parameters};
  vec_add_scaled(to.parameters, step, direction);
  scratch<double> logs = arr_mul_vec(p.design, to.parameters);
  const double unscaled_total = vec_sum(shifted_exponentials(logs, p.offset, stage::unscaled));
  to.shift = std::log(p.total) - std::log(unscaled_total);
  to.fitted = shifted_exponentials(logs, to.shift, stage::scaled);
  to.deviance = llin_deviance(p.counts, logs);
  return to;
}

// V X' (y - m).
scratch<double> newton_direction(const problem& p, const model_point& at) {
  scratch<double> residuals = p.counts;
  vec_add_scaled(residuals, -1, at.fitted);
  return arr_mul_vec(llin_covariance(p.design, at.fitted), arr_tmul_vec(p.design, residuals));
}

// The vertex of the parabola through the deviances at 0, at a quarter step, and at twice or half
// that; at most a whole step.
double step_length(const problem& p, const model_point& from, std::span<const double> direction) {
  constexpr double s1 = 0.25;
  const double rise1 = moved(p, from, direction, s1).deviance - from.deviance;
  const double s2 = rise1 <= 0 ? 2 * s1 : s1 / 2;
  const double rise2 = moved(p, from, direction, s2).deviance - from.deviance;
  const double denominator = s2 * rise1 - s1 * rise2;
  if (denominator == 0) return 1;
  return std::clamp((s2 * s2 * rise1 - s1 * s1 * rise2) / denominator / 2, -1.0, 1.0);
}

bool has_settled(std::span<const double> before, std::span<const double> after, double tolerance) {
  return std::ranges::equal(before, after, [&](double a, double b) {
    return std::abs(a - b) < tolerance * std::max(a, b);
  });
}

// Returns the number of iterations.
int llin_iterate(const problem& p, model_point& current, int max_iterations, double tolerance) {
  for (int iteration = 1;; ++iteration) {
    err_check_interrupt();
    const scratch<double> direction = newton_direction(p, current);
    const model_point previous =
        std::exchange(current, moved(p, current, direction, step_length(p, current, direction)));
    if (iteration >= max_iterations) {
      err_raise(warning_code::no_convergence, max_iterations);
      return iteration;
    }
    if (has_settled(previous.fitted, current.fitted, tolerance)) return iteration;
  }
}

}  // namespace

llin_estimates llin_fit(std::span<const double> counts, const matrix& design, int max_iterations,
                        double tolerance) {
  llin_check_constraints(design);
  const double raw_total = vec_sum(counts), cells = design.rows();
  const double added = std::ranges::min(counts) == 0 ? 1 / raw_total : 0;
  problem p{design,
            {counts.begin(), counts.end()},
            raw_total + cells * added,
            std::log(raw_total / cells)};
  for (double& count : p.counts) count += added;

  model_point best = starting_point(p);
  const int iterations = llin_iterate(p, best, max_iterations, tolerance);
  return {.added = added,
          .adjusted_total = p.total,
          .constant = best.shift + std::log(p.total / cells),
          .parameters = std::move(best.parameters),
          .covariance = llin_covariance(design, best.fitted),
          .fitted = std::move(best.fitted),
          .deviance = best.deviance,
          .iterations = iterations};
}

}  // namespace durvomat
