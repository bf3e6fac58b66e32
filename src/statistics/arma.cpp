// arma: autoregressive moving-average models by exact maximum likelihood, and their forecasts.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "numeric/cholesky.h"
#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/variable_metric.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/arma_model.h"
#include "statistics/autocorrelation.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// Fits an ARMA model to one column by minimising a likelihood criterion, then prints or returns
// what the options ask for. The parameters lie in one vector, AR before MA, and the model, the
// covariance matrix and the coefficient table all rely on that order. Estimation must come first:
// it rewrites the gaps of the series and fills in the residuals, and the tables, the residual
// array and the forecasts read the two together.
constexpr int portmanteau_step = 12, portmanteau_last_lag = 48;

enum class returned_data { none = 0, coefficients = 1, covariances = 2 };

struct arma_options {
  int column;
  std::vector<int> ar, ma;
  bool with_constant;
  returned_data data;
  bool return_residuals = false;
  int forecasts = 0;
  double confidence = default_confidence;
  int max_iterations = 0;

  int parameters() const { return static_cast<int>(ar.size() + ma.size()); }
};

// Takes the lags by value, so that sorting leaves the listed order alone, which the parameters
// follow.
void require_distinct(std::vector<int> lags, std::string_view qualifier) {
  std::ranges::sort(lags);
  if (std::ranges::adjacent_find(lags) != lags.end()) {
    err_raise(error_code::qualifier_value, qualifier);
  }
}

arma_options read_options(const array_handle& data) {
  arma_options options{
      .column = arg_column("column", data, 1),
      .ar = arg_int_list("ar", at_most(data.rows), 1, data.rows - 1),
      .ma = arg_int_list("ma", at_most(data.rows), 1, data.rows - 1),
      .with_constant = !arg_switch("noconstant"),
      .data = arg_enum("data", returned_data::covariances),
  };
  // The command returns one array at most, so these are read only when `data` asks for none, and a
  // forecast only without `residual`. What is not read keeps its default.
  if (options.data == returned_data::none) {
    options.return_residuals = arg_switch("residual");
    if (!options.return_residuals) options.forecasts = arg_int("forecast", 0, max_rows, 0);
    if (options.forecasts > 0) options.confidence = arg_real("confidence", default_confidence);
  }
  options.max_iterations = arg_iterations("maxnit");
  arg_end();
  if (options.parameters() == 0) err_raise(error_code::must_specify, "ar or ma");
  require_distinct(options.ar, "ar");
  require_distinct(options.ma, "ma");
  // Both ends are excluded: a confidence of 1 would ask for the normal quantile of 0, which is
  // infinite, and 0 would give limits of no width.
  if (options.confidence <= 0 || options.confidence >= 1) {
    err_raise(error_code::qualifier_value, "confidence");
  }
  return options;
}

// ---- Estimation.

struct working_series {
  double mean;
  double origin;      // what was taken from every value
  scratch<double> w;  // with an estimate in every gap
  // Rows without a number, from 0 and ascending. They stay listed here after w has been given
  // estimates for them.
  scratch<int> gaps;

  int size() const { return static_cast<int>(w.size()); }
  // The n of the variance and the likelihood: an estimated value adds no information.
  int observed() const { return static_cast<int>(w.size() - gaps.size()); }
};

// A gap starts with the value before it.
working_series prepare_series(const array_handle& data, const arma_options& options) {
  const scratch<value> x = arr_column(data, options.column);
  const moments_record moments = sta_vec_moments(x);
  if (moments.n == 0) err_raise(error_code::insufficient_rows);
  // A single number among gaps ends here too, as its sum of squares about the mean is 0.
  if (moments.ss == 0) err_raise(error_code::same_values, options.column);

  working_series series{moments.mean, options.with_constant ? moments.mean : 0, {}, {}};
  // A gap at the start has no value before it and takes the mean. With a constant, the column
  // missing, 4, missing, 6 has mean 5 and becomes 0, -1, -1, 1.
  double latest = moments.mean;
  for (int t = 0; t < data.rows; ++t) {
    if (val_is_number(x[t])) {
      latest = x[t];
    } else {
      series.gaps.push_back(t);
    }
    series.w.push_back(latest - series.origin);
  }
  return series;
}

// The parameters are the AR coefficients, then the MA coefficients, each in the order listed.
arma_model model_of(std::span<const double> parameters, const arma_options& options) {
  // The AR side is handed the whole vector but reads only as many coefficients as it has lags.
  return {{options.ar, parameters}, {options.ma, parameters.subspan(options.ar.size())}};
}

// Small enough, on either side, to add up to less than 1: such a model is always admissible.
scratch<double> starting_values(const arma_options& options) {
  scratch<double> parameters;
  for (const std::size_t count : {options.ar.size(), options.ma.size()}) {
    // Each side is filled by itself: 3 lags start at 0.1 each, 20 lags at 0.045, which add up to
    // 0.9.
    if (count > 0) parameters.insert(parameters.end(), count, std::min(0.1, 0.9 / count));
  }
  return parameters;
}

// The search starts from a curvature of 1; the true one is about twice the series' sum of squares.
// When that is near 1 or less, the search ends before it has learnt the curvature, and the standard
// errors are wrong; when it is vast, the factors of the Hessian lose their rank. A series in such
// units has its criterion rescaled.
double criterion_unit(const working_series& series) {
  constexpr double least_ordinary = 10, typical = 1e4, greatest_ordinary = 1e9;
  const double squares = vec_dot(series.w, series.w);
  // Squares of 4 give a unit of 0.0004, which brings them to 10000; squares of 500 keep a unit of
  // 1.
  return squares < least_ordinary || squares > greatest_ordinary ? squares / typical : 1;
}

// The limit is on the sum of the changes, so it is their average that must be within the
// tolerance; one parameter may move further if the others stand still.
bool have_settled(std::span<const double> parameters, std::span<const double> previous) {
  double change = 0;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    change += std::abs(parameters[i] - previous[i]);
  }
  return change <= parameters.size() * cmd_settings.tolerance;
}

struct arma_fit {
  scratch<double> parameters;
  // Prediction errors, each divided by the root of its relative variance; 0 in a gap once the
  // estimation is over.
  scratch<double> residuals;
  int iterations = 0;
  matrix covariances;
  double s = 0;
  double minus_2_log_likelihood = 0;
};

// Gaps are estimated by turns with the parameters: every pass puts its predictions into them.
arma_fit estimate(working_series& series, const arma_options& options) {
  arma_fit fit;
  fit.parameters = starting_values(options);
  fit.residuals.resize(series.size());
  // Every call overwrites fit.residuals, those made by the search included, and reads the series
  // as it stands, so a refilled gap counts from the next call on.
  const auto evaluate = [&](std::span<const double> parameters) {
    return arma_criterion(model_of(parameters, options), series.w, fit.residuals);
  };
  const double unit = criterion_unit(series);
  const objective criterion = [&](std::span<const double> parameters) {
    const std::optional<arma_likelihood> there = evaluate(parameters);
    // Parameters outside the stationary and invertible region have no likelihood; the search gets
    // out_of_bounds in its place.
    return there ? there->criterion / unit : out_of_bounds;
  };

  // Shared by all passes, so that each goes on from the curvature learnt before; after the last,
  // it yields the covariances.
  ldl_factors hessian(options.parameters());
  arma_likelihood likelihood;
  for (int pass = 1;; ++pass) {
    const scratch<double> previous = fit.parameters;
    const minimisation search =
        minimise(criterion, fit.parameters, hessian, options.max_iterations);
    fit.iterations += search.iterations;
    // The search may have tried other parameters last, so this evaluates once more to make the
    // residuals those of the parameters kept.
    likelihood = evaluate(fit.parameters).value();
    // Without gaps one pass is enough. With gaps the first never is, however little the parameters
    // moved, because it was fitted to the provisional values.
    const bool settled =
        series.gaps.empty() || (pass > 1 && have_settled(fit.parameters, previous));
    // The same limit holds for the iterations of one search and for the number of passes.
    const bool out_of_passes = !settled && pass == options.max_iterations;
    if (!search.converged || out_of_passes) {
      err_raise(warning_code::no_convergence, options.max_iterations);
    }
    // Leaves before the gaps are refilled, so that the likelihood and residuals used below still
    // belong to the series they were computed from.
    if (settled || out_of_passes) break;
    for (const int t : series.gaps) series.w[t] -= fit.residuals[t];
  }

  const int n = series.observed();
  const double variance = likelihood.sum_of_squares / n;
  fit.s = std::sqrt(variance);
  // Without gaps, this is n log(2 pi variance) + log determinant + n, folded into one logarithm.
  // It takes the criterion as evaluated, not divided by the unit.
  fit.minus_2_log_likelihood =
      n * std::log(2 * std::numbers::pi * std::numbers::e * likelihood.criterion / n);
  // The criterion behaves like a sum of squares, whose covariances are twice the variance times
  // the inverse Hessian. Dividing by the unit undoes the rescaling: with a unit of 0.0004, a
  // curvature of 50000 stands for 20, and the result is 0.1 times the variance.
  fit.covariances = mat_sym_inverse(hessian.product());
  for (double& v : fit.covariances.cells()) v *= 2 * variance / unit;
  // From here on a gap holds its prediction, and so has no residual.
  for (const int t : series.gaps) series.w[t] -= std::exchange(fit.residuals[t], 0);
  return fit;
}

// In units of the variance of e: (c_0 + 2 sum (1 - h / N) c_h) / N, with c the autocovariances.
double variance_of_mean(const arma_model& model, int n) {
  // Needs a stationary model, or value() throws; the fitted parameters have passed that test in
  // the last evaluation.
  const scratch<double> c = arma_model_autocovariances(model, n).value();
  double sum = c[0];
  // For n = 2 the weight of lag 1 is 2 (1 - 1/2) = 1, which gives (c_0 + c_1) / 2.
  for (int lag = 1; lag < n; ++lag) sum += 2 * (1 - static_cast<double>(lag) / n) * c[lag];
  return sum / n;
}

// ---- The results.

table coefficient_table(const working_series& series, const arma_fit& fit,
                        const arma_options& options) {
  table result({"ARMA", "Coeff", "StErr", "p-value"});
  const auto add_coefficient = [&](cell name, double estimate, double error) {
    result.add_row({name, estimate, error, prb_z_two_sided(estimate / error)});
  };
  if (options.with_constant) {
    // The constant of the model's equation is the mean times 1 less the AR coefficients: 0.5 and
    // 0.2 with a mean of 10 give 3. Its error is that of the mean, scaled alike, with the
    // coefficients taken as known.
    const std::span ar = std::span(fit.parameters).first(options.ar.size());
    const double share = 1 - vec_sum(ar);
    const double variance = variance_of_mean(model_of(fit.parameters, options), series.size());
    add_coefficient("Const", share * series.mean, share * fit.s * std::sqrt(variance));
  }
  // Runs on from the AR lags to the MA lags, in step with the parameters and the diagonal of the
  // covariances.
  int i = 0;
  for (const auto& [side, lags] : {std::pair("AR", options.ar), std::pair("MA", options.ma)}) {
    for (const int lag : lags) {
      add_coefficient(labelled(side, lag), fit.parameters[i], std::sqrt(fit.covariances(i, i)));
      ++i;
    }
  }
  result.add_separator();
  // A returned table holds bare numbers in its last row; a printed one has them labelled.
  if (options.data == returned_data::coefficients) {
    result.add_row({series.mean, fit.minus_2_log_likelihood, fit.s, fit.iterations});
  } else {
    result.add_row({labelled("Mu:", series.mean), labelled("-2logL:", fit.minus_2_log_likelihood),
                    labelled("s:", fit.s), labelled("#iter:", fit.iterations)});
  }
  return result;
}

// Ljung and Box's Q(k) = N (N + 2) sum r_j^2 / (N - j), over the residuals' lags up to k.
void print_portmanteau_tests(std::span<const double> residuals, int parameters) {
  const int n = static_cast<int>(residuals.size());
  // Lag 12 is the first one tested, and it needs more than 12 residuals.
  if (n <= portmanteau_step) return;
  const int last_lag = std::min(n - 1, portmanteau_last_lag);
  const scratch<double> r = cf_autocorrelations(centred_series(residuals), 1, last_lag);

  std::vector<cell> lags{"Lag"}, p_values{"p-value"}, statistics{"ChiSq"}, dfs{"df"};
  double q = 0;
  for (int k = 1; k <= last_lag; ++k) {
    // Every lag adds to q, though only every twelfth is shown, so this must come before the
    // `continue`. The 2.0 keeps the product out of integer arithmetic.
    q += n * (n + 2.0) * r[k - 1] * r[k - 1] / (n - k);
    // The parameters are taken off the degrees of freedom, so a lag no greater than their number
    // has none left: with 12 parameters the first test is at lag 24, with 12 degrees.
    if (k % portmanteau_step != 0 || k <= parameters) continue;
    lags.push_back(k);
    p_values.push_back(prb_chi2_upper(q, k - parameters));
    statistics.push_back(q);
    dfs.push_back(k - parameters);
  }
  table tests = table::blank(0, static_cast<int>(lags.size()));
  for (const auto& row : {lags, p_values, statistics, dfs}) tests.add_row(row);
  // Lags and degrees of freedom are whole numbers, and keep their own decimals apart from the
  // statistics in the same column.
  tests.style.header_row = tests.style.summary_row = true;
  out_putline("Ljung-Box-Pierce statistic");
  tests.print();
}

array_ptr residual_array(const working_series& series, const arma_fit& fit) {
  matrix result(series.size(), 3);
  for (int t = 0; t < series.size(); ++t) {
    const double e = fit.residuals[t];
    // The fitted value, so that the first two columns add up to the observation. In a gap the
    // residual is 0, and this is the estimate put there.
    result(t, 0) = series.origin + series.w[t] - e;
    result(t, 1) = e;
    result(t, 2) = e / fit.s;
  }
  return mat_to_array(result);
}

// The model's equation with future errors of 0; k steps ahead the error has the variance
// s^2 (psi_0^2 + ... + psi_(k-1)^2).
array_ptr forecast_array(const working_series& series, const arma_fit& fit,
                         const arma_options& options) {
  const arma_model model = model_of(fit.parameters, options);
  const scratch<double> psi = arma_psi_weights(model, options.forecasts);
  // A confidence of 0.95 leaves 0.025 in each tail, whose quantile of about -1.96 gives z = 1.96.
  const double z = -prb_normal_quantile((1 - options.confidence) / 2);
  // Copies that grow by one element a step, so that later steps build on earlier forecasts.
  scratch<double> w = series.w, e = fit.residuals;
  matrix result(options.forecasts, 3);
  double variance = 0;
  for (int k = 0; k < options.forecasts; ++k) {
    const int t = series.size() + k;
    // For a single AR coefficient of 0.5 and a last w of 4, the forecasts are 2 and 1 above the
    // origin, and the variance sums to 1 and then 1.25.
    w.push_back(model.phi.past(w, t) - model.theta.past(e, t));
    e.push_back(0);
    variance += psi[k] * psi[k];
    const double forecast = series.origin + w[t], half_width = z * fit.s * std::sqrt(variance);
    result(k, 0) = forecast - half_width;
    result(k, 1) = forecast;
    result(k, 2) = forecast + half_width;
  }
  return mat_to_array(result);
}

}  // namespace

array_ptr arma_cmd(const array_handle& data) {
  require_two_rows(data);
  const arma_options options = read_options(data);
  working_series series = prepare_series(data, options);
  const arma_fit fit = estimate(series, options);

  const table coefficients = coefficient_table(series, fit, options);
  // Returns before anything is printed; the other kinds of result follow the printed report.
  if (options.data == returned_data::coefficients) return coefficients.body();
  out_title("Time Series Analysis on " + arr_label_text(arr_column_labels(data), options.column));
  coefficients.print();
  out_putline();
  print_portmanteau_tests(fit.residuals, options.parameters());

  if (options.data == returned_data::covariances) return mat_to_array(fit.covariances);
  if (options.forecasts > 0) return forecast_array(series, fit, options);
  return options.return_residuals ? residual_array(series, fit) : nullptr;
}

}  // namespace durvomat
