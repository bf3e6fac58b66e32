// lregr and blreg: logistic regression, and the best subsets of its variables.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/frame.h"
#include "regression/glm.h"
#include "regression/selection.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// A log-likelihood above this means that the x columns separate the events from the rest.
constexpr double separated_log_likelihood = -0.05;

// A deviance below this for each case is rounding error.
constexpr double least_deviance = 1e-13;

// A zero weight or group means that the column was not given, since the code tests both as flags.
// Columns count from 1, as do the rows that arr_get takes.
struct lregr_options {
  bool proportion;
  model_terms terms;
  double lambda;
  int weight, group;
  binary_coding coding;
  int max_iterations;
  bool robust;
  fit_options fit;
  selection_options selection;
};

lregr_options read_options(const array_handle& data, model_mode mode) {
  require_two_rows(data);
  lregr_options options{};
  options.proportion = arg_switch("proportion");
  options.terms = reg_read_terms(data, data.cols);
  reg_read_noconstant(options.terms);
  options.lambda = reg_read_lambda();
  options.weight = arg_column("weight", data, no_column);
  options.group = arg_column("group", data, no_column);
  options.coding = reg_read_coding("success");
  options.max_iterations = arg_iterations("maxnit");
  options.robust = arg_switch("robust");
  // Selection and the fit options exclude each other, so each mode reads only its own qualifiers.
  // In select mode `fit` keeps its initial values, which prepare still consults for `missing`.
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.fit.read_missing();
    options.fit.read_residual();
    options.fit.read_test(options.terms);
    options.fit.read_confidence();
    options.fit.read_data();
    options.fit.read_diagnostics(data, options.max_iterations);
  }
  arg_end();
  options.fit.check_one_result();
  // Done last, because it may reorder the x columns that the qualifiers above were read against.
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

// The share of events in each data row; missing where the row cannot be used.
scratch<value> coded_response(const array_handle& data, const lregr_options& options,
                              std::span<const value> weights) {
  // With `proportion` the y column holds counts of events, which become shares of the row's
  // weight; otherwise its values are coded as events or not.
  scratch<value> y = arr_column(data, options.terms.y_column);
  if (!options.proportion) y = options.coding.codes(std::move(y));
  for (int i = 0; i < data.rows; ++i) {
    if (options.proportion) {
      const double total = weights[i];
      // With a weight column, 3 events out of 12 give 0.25, while 13 out of 12 or a total of 0
      // make the row missing. Without one each row is a single trial, so only 0 and 1 are
      // accepted.
      const bool is_count =
          options.weight ? total > 0 && y[i] >= 0 && y[i] <= total : y[i] == 0 || y[i] == 1;
      y[i] = is_count ? y[i] / total : val_missing_value;
    }
    // The group column is not among the required columns that prepare passes on, so a gap in it
    // has to be carried by y for the row to drop out.
    if (options.group && val_is_missing(arr_get(data, i + 1, options.group))) {
      y[i] = val_missing_value;
    }
  }
  return y;
}

// The two required columns are the share of events and the weight, in the order that prepare lists
// them. The accessors are views, so a change made through weights() is seen by whoever holds a
// span of the same column.
struct binomial_data : model_data {
  std::span<const double> y() const { return required.col(0); }
  std::span<const double> weights() const { return required.col(1); }
  std::span<double> weights() { return required.col(1); }

  double total_weight() const { return std::reduce(weights().begin(), weights().end()); }
  double event_share() const { return vec_dot(y(), weights()) / total_weight(); }
};

binomial_data prepare(const array_handle& data, const lregr_options& options) {
  const scratch<value> weights = arr_column_or(data, options.weight, 1);
  const scratch<value> y = coded_response(data, options, weights);
  binomial_data cases{reg_model_data(data, options.terms, options.fit.missing, {y, weights})};
  if (cases.n() < options.terms.count()) err_raise(error_code::insufficient_rows);
  reg_check_weights(cases.weights());

  // A row whose share lies strictly between 0 and 1 counts on both sides. Rows of weight 0 count
  // on neither, as they add nothing to the likelihood.
  bool has_events = false, has_others = false;
  for (int i = 0; i < cases.n(); ++i) {
    has_events |= cases.weights()[i] > 0 && cases.y()[i] > 0;
    has_others |= cases.weights()[i] > 0 && cases.y()[i] < 1;
  }
  // p includes any indicator columns, so it can exceed the count of terms tested above. Either
  // enough rows or enough total weight will do: with p = 4, three rows weighing 40 in all pass,
  // but three weighing 3 do not.
  const int p = cases.x.cols();
  if (cases.total_weight() == 0 || (cases.total_weight() < p && cases.n() < p)) {
    err_raise(error_code::insufficient_rows);
  }
  // With events on one side only, the overall odds would be 0 or infinite, and fit_model could not
  // take their logarithm as its starting constant.
  if (!has_events || !has_others) err_raise(error_code::same_values, options.terms.y_column);
  return cases;
}

// ---- The fit.

// p = 1 / (1 + exp(-eta)) and the log-likelihood w (y log p + (1 - y) log(1 - p)), both by way of
// exp(-|eta|), which cannot overflow.
glm_terms logistic_terms(double y, double w, double eta) {
  // The less likely outcome has the logarithm log(likelier) - |eta|, so one logarithm serves both.
  // For eta = -2, y = 1 and w = 1: odds = 0.1353, likelier = 0.8808 and p = 0.1192, and the
  // log-likelihood is -0.1269 - 2 = -2.1269, which is log p.
  const double odds = std::exp(-std::abs(eta));
  const double likelier = 1 / (1 + odds), rarer = odds * likelier;
  const double p = eta >= 0 ? likelier : rarer;
  const double rarer_share = eta >= 0 ? 1 - y : y;
  // The variance multiplies the two probabilities as computed; 1 - p would lose the digits of a
  // small one when p is close to 1.
  return {.log_likelihood = w * (std::log(likelier) - rarer_share * std::abs(eta)),
          .mean = w * p,
          .residual = w * (y - p),
          .variance = w * likelier * rarer};
}

newton_policy logistic_policy(const model_terms& terms) {
  // One tolerance serves three tests. The lambdas hold their own copy of it, so a policy stays
  // valid after this function returns.
  const double tolerance = cmd_settings.tolerance;
  return {
      .rejection = after_rejection::restart,
      .tolerated_fall = tolerance,
      .settled = [=](double now, double previous) { return std::abs(now - previous) < tolerance; },
      .decrement_limit = [=](double) { return tolerance; },
      .perfect_fit = separated_log_likelihood,
      .singular = reg_blame_x_column(terms),
  };
}

// Estimates the correlation rho within clusters from the squares of their standardised residuals
//   z = (observed - expected) / sqrt(expected (1 - expected / size)),
// divides every weight by its cluster's design effect 1 + (size - 1) rho, and returns rho.
double discount_clusters(binomial_data& cases, const glm_rows& at, const levels& clusters) {
  struct cluster_sums {
    double expected = 0, excess = 0, size = 0;
  };
  // Summed in full before any weight changes, because the loop at the end still needs the original
  // cluster sizes. Cluster numbers start at 1.
  scratch<cluster_sums> sums(clusters.size());
  for (int i = 0; i < cases.n(); ++i) {
    cluster_sums& cluster = sums[clusters.of_row[i] - 1];
    cluster.expected += at.means[i];
    cluster.excess += at.residuals[i];
    cluster.size += cases.weights()[i];
  }
  double rho = 0;
  for (const auto& [expected, excess, size] : sums) {
    // A cluster of size 1 or less tells nothing about correlation, and size - 1 would be zero or
    // negative below. Its weight still counts in the divisor of rho.
    if (size <= 1) continue;
    // An excess of 0 is taken apart because the expected variance may be 0 as well, when the
    // fitted probabilities are 0 or 1, and 0 / 0 would spoil rho.
    const double z_squared = excess == 0 ? 0 : excess * excess / (expected * (1 - expected / size));
    // If the only cluster has 4 cases, all events, with 2 expected, z squared is 4 / (2 * 0.5) = 4
    // and rho = 3 * 4 / 3 / 4 = 1. The effect is then 1 + 3 * 1 = 4, and the four cases weigh as
    // much as one.
    rho += (z_squared - 1) * size / (size - 1);
  }
  rho /= cases.total_weight();

  for (int i = 0; i < cases.n(); ++i) {
    const double effect = 1 + (sums[clusters.of_row[i] - 1].size - 1) * rho;
    if (cases.weights()[i] == 0) continue;
    // A negative rho can bring this about: at rho = -0.25 a cluster of size 5 has an effect of 0.
    // Rows without weight are passed over first, as they have nothing to divide.
    if (!val_is_number(effect) || effect <= 0) {
      err_raise(error_code::general, "ill conditioned data");
    }
    cases.weights()[i] /= effect;
  }
  return rho;
}

// A frequency weight w stands for w cases with a residual of r / w each; a count out of w is one.
scratch<double> robust_residuals(const binomial_data& cases, const glm_rows& at, bool proportion) {
  // The sandwich squares each residual, and w cases of r / w add up to r * r / w, the square of r
  // / sqrt(w). With r = 2 and w = 4, four residuals of 0.5 give 1, as does (2 / 2) squared.
  scratch<double> residuals = at.residuals;
  for (int i = 0; i < cases.n() && !proportion; ++i) {
    if (cases.weights()[i] > 0) residuals[i] /= std::sqrt(cases.weights()[i]);
  }
  return residuals;
}

struct logistic_fit {
  estimates reported;  // without the indicator columns
  glm_rows rows;
  int iterations;
  value rho;
};

// With clusters the weights of `cases`, which the model reads, are discounted for a second pass.
logistic_fit fit_model(const array_handle& data, const lregr_options& options, binomial_data& cases,
                       const glm& model) {
  // Both passes share `state`, so the second one goes on from the coefficients and the iteration
  // count of the first.
  const newton_policy policy = logistic_policy(options.terms);
  newton_state state{.b = scratch<double>(cases.x.cols()), .lambda = options.lambda};
  const auto maximise = [&](bool from_overall_odds) {
    const double share = cases.event_share();
    // Only the constant is set; the other coefficients stay as they are. A share of 0.2 gives
    // log(0.25) = -1.386. The share is worked out anew in each pass, since discounting changes the
    // weights.
    if (from_overall_odds && options.terms.constant) state.b[0] = std::log(share / (1 - share));
    reg_maximise(state, glm_likelihood(model), policy, options.max_iterations);
    return glm_evaluate(model, state.b);
  };

  glm_rows rows = maximise(!options.group);
  value rho = val_missing_value;
  if (options.group) {
    // Gathering by cases.rows lines the clusters up with the rows that were kept, which is how
    // discount_clusters indexes them.
    const levels clusters = vec_levels(vec_gather(vec_arr(data, options.group), cases.rows));
    rho = discount_clusters(cases, rows, clusters);
    // The constant is reset only when the first pass ended within the iteration limit.
    rows = maximise(state.iteration <= options.max_iterations);
  }

  estimates all{state.b, glm_covariance(model, rows, policy.singular)};
  if (options.robust) {
    // The inverse information is the outer part of the sandwich, so it has to be computed first.
    all.covariance =
        reg_sandwich(all.covariance, cases.x, robust_residuals(cases, rows, options.proportion));
  }
  // The indicator columns take part in the fit and in its covariance, and are cut off only here.
  return {all.block(0, options.terms.count()), std::move(rows), state.iteration, rho};
}

// ---- The table.

// The log-likelihood of one case at the probability that fits its share of events exactly.
double saturated_log_likelihood(double share) {
  // At 0 and 1 the limit of share * log(share) is 0, where the formula would give NaN. A share of
  // 0.25 gives -0.562.
  return share <= 0 || share >= 1 ? 0 : share * std::log(share) + (1 - share) * std::log1p(-share);
}

std::vector<cell> summary_row(const lregr_options& options, const binomial_data& cases,
                              const logistic_fit& fit) {
  // This stays 0 when each share is 0 or 1, and the deviance is then -2 times the log-likelihood.
  // With clusters the weights here are the discounted ones.
  double saturated = 0;
  for (int i = 0; i < cases.n(); ++i) {
    saturated += cases.weights()[i] * saturated_log_likelihood(cases.y()[i]);
  }
  const double total = cases.total_weight(), share = cases.event_share();
  double deviance = 2 * (saturated - fit.rows.log_likelihood);
  if (deviance < least_deviance * total) deviance = 0;
  const double null_deviance = 2 * (saturated - total * saturated_log_likelihood(share));
  // The null model is a constant alone, so the ratio has no meaning for a model without one. A
  // deviance of 0 is answered before the division.
  const value r_squared = !options.terms.constant ? val_missing_value
                          : deviance == 0         ? 1
                                                  : 1 - deviance / null_deviance;
  // Rows are the units for proportions and for clusters, and frequencies otherwise. Twenty rows
  // weighing 100 in all, with 3 columns, leave 17 or 97.
  const double df = (options.proportion || options.group ? cases.n() : total) - cases.x.cols();
  const double percent_zero = 100 * (1 - share);

  // Both forms have seven cells with the figures in the same places; the empty one stands where
  // the table prints "RSq:".
  if (!options.fit.prints_table()) {
    return {df, deviance, percent_zero, fit.iterations, {}, r_squared, fit.rho};
  }
  return {labelled("df:", df),
          labelled(options.terms.constant ? "Dev:" : "-2LogL:", deviance),
          labelled("%(0):", percent_zero),
          labelled("#iter:", fit.iterations),
          "RSq:",
          r_squared,
          options.group ? labelled("Corr:", fit.rho) : cell()};
}

table make_table(const lregr_options& options, std::span<const value> labels,
                 const binomial_data& cases, const logistic_fit& fit) {
  coefficient_table columns(reg_coefficient_names(options.terms, labels),
                            options.fit.shows_names(labels), fit.reported);
  columns.add_ratios(reg_ratio_columns("Odds", options.fit.confidence));
  table result = columns.finish(summary_row(options, cases, fit));
  result.style.header_row = result.style.summary_row = true;
  return result;
}

}  // namespace

array_ptr lregr_cmd(const array_handle& data, model_mode mode) {
  const lregr_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  binomial_data cases = prepare(data, options);
  // The function keeps spans of y and of the weights, not copies. The second pass of fit_model
  // therefore sees the discounted weights, and `cases` must stay in place for as long as the model
  // is used.
  const glm model{cases, [y = cases.y(), w = cases.weights()](int i, double eta) {
                    return logistic_terms(y[i], w[i], eta);
                  }};
  const logistic_fit fit = fit_model(data, options, cases, model);
  if (mode == model_mode::select) {
    // The total is taken after the fit, so with clusters it is the discounted weight.
    return reg_select(options.selection, terms, fit.reported, cases.total_weight());
  }

  const scratch<value> labels = arr_column_labels(data);
  array_ptr requested;
  if (options.fit.residual) {
    requested = reg_residual_array(cases, fit.rows.means, fit.rows.residuals);
  }
  // The value of `influence` is also the number of iterations for each refit: 1 takes the closed
  // formula of glm_refits where the leverage allows it, and more run Newton's method without the
  // row. Clustered weights keep the discount of the full fit.
  if (options.fit.influence) {
    const leave_out_refit refit =
        glm_refits(model, fit.reported.b, logistic_policy(terms), options.fit.influence);
    requested = reg_influence(fit.reported, refit, cases.rows, data.rows, terms.x_columns, labels);
  }
  const table coefficients = make_table(options, labels, cases, fit);
  reg_print_fit(options.fit, coefficients, "Logistic Regression Analysis",
                arr_label_text(labels, terms.y_column));
  return reg_conclude(options.fit, fit.reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
