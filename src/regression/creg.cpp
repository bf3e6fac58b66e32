// creg and bcreg: linear regression of a right-censored response with normal errors, and the best
// subsets of its variables.
//
// The likelihood is maximised as by Wolynetz (1979): each censored response is replaced by its
// expected value, f + sigma m(z), the coefficients are found by least squares, and sigma is
// estimated anew. Here f = x b, z = (y - f) / sigma, and m is the hazard of the standard normal.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/moments.h"
#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/diagnostics.h"
#include "regression/frame.h"
#include "regression/newton.h"
#include "regression/selection.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

// sqrt(2 pi) to ten digits, as the censored model's log-likelihood and its mean residuals are
// defined; not the engine's normal density (numeric/normal.h), which would move them in the tenth.
constexpr double root_two_pi = 2.506628275;
constexpr int fewest_iterations = 2;
constexpr int first_test_of_main_fit = 4;

// A scale below this share of the responses' size is rounding error: the fit is exact.
constexpr double least_relative_scale = 1e-11;

// The tolerance is a share of the log-likelihood, but of no more than this: what a change means in
// standard errors does not grow with the rows.
constexpr double largest_likelihood_size = 500;

struct creg_options {
  model_terms terms;
  int status;
  binary_coding coding;
  int max_iterations;
  bool robust;
  fit_options fit;
  selection_options selection;
};

creg_options read_options(const array_handle& data, model_mode mode) {
  require_two_rows(data);
  creg_options options{};
  options.terms = reg_read_terms(data, data.cols - 1);
  options.status = arg_column("status", data, no_column);
  options.coding = reg_read_coding("censor");
  reg_read_noconstant(options.terms);
  options.max_iterations = arg_iterations("maxnit", fewest_iterations);
  options.robust = arg_switch("robust");
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.fit.read_data();
    options.fit.read_residual();
    options.fit.read_missing();
    options.fit.read_test(options.terms);
    options.fit.read_diagnostics(data, options.max_iterations);
  }
  arg_end();
  options.fit.check_one_result();
  if (options.status == 0) err_raise(error_code::must_specify, "status column");
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

struct censored_data : model_data {
  std::span<const double> y() const { return required.col(0); }
  bool is_exact(int i) const { return required(i, 1) == 1; }
  int exact_count() const { return static_cast<int>(std::ranges::count(required.col(1), 1)); }
};

censored_data prepare(const array_handle& data, const creg_options& options) {
  const scratch<value> y = arr_column(data, options.terms.y_column);
  const scratch<value> exact = options.coding.codes(arr_column(data, options.status));
  censored_data cases{reg_model_data(data, options.terms, options.fit.missing, {y, exact})};
  if (cases.exact_count() <= cases.x.cols()) err_raise(error_code::insufficient_rows);
  return cases;
}

matrix without_row(const matrix& m, int i) {
  matrix rest(m.rows() - 1, m.cols());
  for (int j = 0; j < m.cols(); ++j) {
    const auto gap = std::ranges::copy(m.col(j).first(i), rest.col(j).begin()).out;
    std::ranges::copy(m.col(j).subspan(i + 1), gap);
  }
  return rest;
}

censored_data without_case(const censored_data& cases, int i) {
  censored_data rest{{without_row(cases.x, i), without_row(cases.required, i), cases.rows}};
  rest.rows.erase(rest.rows.begin() + i);
  return rest;
}

// ---- The fit.

struct normal_tail {
  double log_probability;
  double hazard;  // the density over the probability
};

// Where the probability is too small to hold, the hazard comes from its asymptotic series.
normal_tail upper_tail(double z) {
  const double q = prb_normal_upper(z);
  if (q > 0) return {std::log(q), std::exp(-z * z / 2) / (root_two_pi * q)};
  const double hazard = z + 1 / z - 2 / (z * z * z);
  return {-z * z / 2 - std::log(root_two_pi * hazard), hazard};
}

double root_mean_square(std::span<const double> x) {
  return std::sqrt(vec_dot(x, x) / static_cast<double>(x.size()));
}

class censored_fit {
 public:
  // From those coefficients; without any, from least squares on the responses as they stand.
  explicit censored_fit(const censored_data& cases, std::span<const double> start = {})
      : cases_(cases),
        inverse_(reg_invert_information(arr_crossprod(cases.x))),
        least_scale_(least_relative_scale * root_mean_square(cases.y())),
        b_(start.begin(), start.end()),
        hazards_(cases.n()) {
    if (start.empty()) b_ = least_squares(cases.y());
    update_residuals();
    scale_ = std::sqrt(sta_vec_moments(residuals_).ss / (cases.n() - 1));
    // Without a constant the residuals can be all alike and yet not 0.
    if (is_perfect()) scale_ = root_mean_square(residuals_);
    standardise();
  }

  // Whether it converged; that is first tested in the given iteration.
  bool iterate(int limit, int first_test) {
    for (; iteration_ <= limit; ++iteration_) {
      err_check_interrupt();
      if (is_perfect()) return true;
      const double previous = std::exchange(log_likelihood_, evaluate());
      if (iteration_ >= first_test && has_settled(previous)) return true;
      former_scale_ = scale_;
      step();
    }
    return false;
  }

  const scratch<double>& b() const { return b_; }
  const scratch<double>& residuals() const { return residuals_; }
  int iterations() const { return iteration_; }
  bool is_perfect() const { return scale_ <= least_scale_; }
  value deviance() const { return is_perfect() ? val_missing_value : -2 * log_likelihood_; }

  // sigma, corrected for the degrees of freedom of the exact responses.
  double corrected_scale() const {
    const double exact = cases_.exact_count();
    return is_perfect() ? 0 : scale_ * std::sqrt(exact / (exact - cases_.x.cols()));
  }

  // s^2 A, or the robust A M A, where A = inverse(X' C X), and C is 1 for an exact row and
  // m (m - z) for a censored one.
  matrix covariance(bool robust) const {
    if (is_perfect()) return matrix(cases_.x.cols(), cases_.x.cols());
    scratch<double> weights(cases_.n(), 1.0), scores = residuals_;
    for (int i = 0; i < cases_.n(); ++i) {
      if (cases_.is_exact(i)) continue;
      weights[i] = hazards_[i] * (hazards_[i] - z_[i]);
      scores[i] = scale_ * hazards_[i];
    }
    matrix a = reg_invert_information(reg_weighted_crossprod(cases_.x, weights));
    if (robust) return reg_sandwich(a, cases_.x, scores);
    return arr_scale_sym(std::move(a), scratch<double>(b_.size(), corrected_scale()));
  }

 private:
  // The likelihood does not rise steadily, so two of its values can agree by chance while sigma is
  // still on its way.
  bool has_settled(double previous) const {
    const double tolerance = cmd_settings.tolerance;
    const double size = std::min(std::abs(log_likelihood_), largest_likelihood_size);
    return std::abs(log_likelihood_ - previous) <= tolerance * size &&
           std::abs(scale_ - former_scale_) <= std::sqrt(tolerance) * scale_;
  }

  scratch<double> least_squares(std::span<const double> y) const {
    return arr_mul_vec(inverse_, arr_tmul_vec(cases_.x, y));
  }

  void update_residuals() {
    residuals_.assign(cases_.y().begin(), cases_.y().end());
    vec_add_scaled(residuals_, -1, arr_mul_vec(cases_.x, b_));
  }

  void standardise() {
    if (is_perfect()) return;
    z_ = residuals_;
    for (double& z : z_) z /= scale_;
  }

  double evaluate() const {
    double sum = -cases_.exact_count() * std::log(scale_ * root_two_pi);
    for (int i = 0; i < cases_.n(); ++i) {
      sum += cases_.is_exact(i) ? -z_[i] * z_[i] / 2 : upper_tail(z_[i]).log_probability;
    }
    if (!std::isfinite(sum)) err_raise(error_code::overflow, "try scaling the data");
    return sum;
  }

  void step() {
    scratch<double> completed(cases_.y().begin(), cases_.y().end());
    double unseen_variance = 0;  // of the censored responses about their expected values
    for (int i = 0; i < cases_.n(); ++i) {
      if (cases_.is_exact(i)) continue;
      const double m = hazards_[i] = upper_tail(z_[i]).hazard;
      completed[i] += scale_ * m - residuals_[i];
      unseen_variance += scale_ * scale_ * std::max(1 - m * (m - z_[i]), 0.0);
    }
    b_ = least_squares(completed);
    out_iter_trace(b_, log_likelihood_);
    update_residuals();
    if (!expects_scale_ && solve_for_scale()) return;

    // The EM step for sigma is slower but cannot fail, and has the same fixed point.
    expects_scale_ = true;
    vec_add_scaled(completed, -1, arr_mul_vec(cases_.x, b_));
    scale_ = std::sqrt((vec_dot(completed, completed) + unseen_variance) / cases_.n());
    standardise();
  }

  // sigma^2 = (sum of e^2 over the exact rows) / (their number - sum of z m over the censored
  // ones), unless that divisor is not positive. z keeps the former sigma.
  bool solve_for_scale() {
    standardise();
    double squares = 0, divisor = 0;
    for (int i = 0; i < cases_.n(); ++i) {
      if (cases_.is_exact(i)) squares += residuals_[i] * residuals_[i];
      divisor += cases_.is_exact(i) ? 1 : -z_[i] * hazards_[i];
    }
    if (divisor > 0) scale_ = std::sqrt(squares / divisor);
    return divisor > 0;
  }

  const censored_data& cases_;
  matrix inverse_;  // of X'X
  double least_scale_;
  scratch<double> b_, residuals_, z_, hazards_;
  double scale_ = 0, former_scale_ = 0, log_likelihood_ = 0;
  int iteration_ = 1;
  bool expects_scale_ = false;
};

// ---- The results.

table make_table(const creg_options& options, std::span<const value> labels, int n,
                 const censored_fit& fit, const estimates& reported) {
  const bool with_names = options.fit.shows_names(labels);
  const coefficient_table columns(reg_coefficient_names(options.terms, labels), with_names,
                                  reported);
  const int df = n - reported.count();
  table result =
      options.fit.prints_table()
          ? columns.finish({labelled("df:", df), labelled("-2LogL:", fit.deviance()),
                            labelled("s:", fit.corrected_scale()),
                            labelled("#iter:", fit.iterations())})
          : columns.finish({df, fit.deviance(), fit.corrected_scale(), fit.iterations()});
  // The table takes a variance of 0 for one that is unknown.
  const int standard_errors = result.cols() - 1;
  for (int i = 2; i < result.rows() && fit.is_perfect(); ++i) result.put(i, standard_errors, 0);
  return result;
}

}  // namespace

array_ptr creg_cmd(const array_handle& data, model_mode mode) {
  const creg_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  const censored_data cases = prepare(data, options);
  censored_fit fit(cases);
  if (!fit.iterate(options.max_iterations, first_test_of_main_fit)) {
    err_raise(warning_code::no_convergence, options.max_iterations);
  }
  const estimates reported =
      estimates{fit.b(), fit.covariance(options.robust)}.block(0, terms.count());
  if (mode == model_mode::select) {
    return reg_select(options.selection, terms, reported, cases.exact_count(), cases.n());
  }

  const scratch<value> labels = arr_column_labels(data);
  array_ptr requested;
  if (options.fit.residual) {
    requested = reg_residual_array(cases, arr_mul_vec(cases.x, fit.b()), fit.residuals());
  }
  if (options.fit.influence) {
    const leave_out_refit refit = [&](int i) {
      const censored_data rest = without_case(cases, i);
      censored_fit again(rest, fit.b());
      again.iterate(options.fit.influence, 1);
      return again.b();
    };
    requested = reg_influence(reported, refit, cases.rows, data.rows, terms.x_columns, labels);
  }
  const table coefficients = make_table(options, labels, cases.n(), fit, reported);
  reg_print_fit(options.fit, coefficients, "Censored Linear Regression Analysis",
                arr_label_text(labels, terms.y_column));
  return reg_conclude(options.fit, reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
