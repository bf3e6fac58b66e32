// preg and bpreg: Poisson regression, and the best subsets of its variables.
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

namespace durvomat {
namespace {

// Fits counts, with an optional exposure for each row, by maximising a Poisson likelihood with
// Newton iterations. The options are read first; then the rows are gathered, checked and given
// their constants, which the likelihood of a row needs at each evaluation. The fit hands on its
// coefficients, its row values and its iteration count, from which the table, the residuals, the
// influence refits and the final result are made. In select mode the full fit goes to the subset
// search instead, and no table is made.
constexpr double perfect_log_likelihood = -0.25;
// Shared by the odds-like ratios and their confidence limits in the table; exp(20) is about 4.9e8.
constexpr double largest_exponent = 20;

// The first iteration has no earlier one to be compared with.
constexpr int fewest_iterations = 2;

// Means that are far too large shrink by a factor of e in each iteration: this would take 30.
constexpr double hopeless_overshoot = 1e13;

struct preg_options {
  model_terms terms;
  int exposure;
  int max_iterations;
  double lambda;
  bool robust;
  fit_options fit;
  selection_options selection;
};

// In select mode the selection qualifiers are read in place of the output ones, so `options.fit`
// keeps its initial state there.
preg_options read_options(const array_handle& data, model_mode mode) {
  require_two_rows(data);
  preg_options options{};
  options.terms = reg_read_terms(data, data.cols - 1);
  options.exposure = arg_column("exposure", data, no_column);
  reg_read_noconstant(options.terms);
  options.max_iterations = arg_iterations("maxnit", fewest_iterations);
  options.lambda = reg_read_lambda();
  options.robust = arg_switch("robust");
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.fit.read_data();
    options.fit.read_confidence();
    options.fit.read_residual();
    options.fit.read_missing();
    options.fit.read_test(options.terms);
    options.fit.read_diagnostics(data, options.max_iterations);
  }
  arg_end();
  options.fit.check_one_result();
  // Must come before the data are gathered, because the model matrix takes its columns from
  // `x_columns`.
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

struct count_data : model_data {
  // What does not change from one iteration to the next.
  struct row_constants {
    double log_exposure;
    double log_count;  // 0 for a count of 0
    double saturated;  // the log-likelihood at a mean equal to the count
  };
  scratch<row_constants> constants;
  // Rows with a count above 0. None at all is an error, and exactly one means that this row cannot
  // be left out in a refit.
  int positive_counts = 0;

  // The positions 0 and 1 match the order in which `prepare` lists the required columns; change
  // them together.
  std::span<const double> counts() const { return required.col(0); }
  std::span<const double> exposures() const { return required.col(1); }
};

// Without an exposure column each row has exposure 1, whose logarithm of 0 leaves the linear
// predictor as it is.
count_data prepare(const array_handle& data, const preg_options& options) {
  count_data cases{reg_model_data(
      data, options.terms, options.fit.missing,
      {arr_column(data, options.terms.y_column), arr_column_or(data, options.exposure, 1)})};
  if (cases.n() < options.terms.count()) err_raise(error_code::insufficient_rows);
  for (int i = 0; i < cases.n(); ++i) {
    const double y = cases.counts()[i], exposure = cases.exposures()[i];
    // A count of 0 is accepted, but an exposure of 0 is not, since its logarithm is taken below.
    // Counts need not be whole numbers.
    if (y < 0 || exposure <= 0) err_raise(error_code::invalid_value, "y or exposure column");
    const double log_count = y > 0 ? std::log(y) : 0;
    // For y = 2 the last term is 2 (0.693 - 1) - log 2 = -1.307, the Poisson log-likelihood at
    // mean 2. For y = 0 it is 0.
    cases.constants.push_back(
        {std::log(exposure), log_count, y * (log_count - 1) - prb_lgamma(y + 1)});
    cases.positive_counts += y > 0;
  }
  // With counts of 0 alone the likelihood would rise without end as the constant falls, and the
  // start value would be log 0.
  if (cases.positive_counts == 0) {
    err_raise(error_code::general, "No information to calculate likelihood");
  }
  return cases;
}

// ---- The fit.

// mu = exposure exp(eta). The log-likelihood  y log mu - mu - log y!  is taken as its greatest
// value less half the deviance, so that its changes keep their digits when the counts are large.
glm_terms poisson_terms(const count_data& cases, int i, double eta) {
  const count_data::row_constants& row = cases.constants[i];
  const double y = cases.counts()[i];
  const double log_mean = row.log_exposure + eta, mean = std::exp(log_mean);
  // For y = 2 and mean 1 this is 2 (0.693 - 0) - (2 - 1) = 0.386, and the log-likelihood is -1.307
  // - 0.386 = -1.693. For y = 0 it is just the mean.
  const double half_deviance = y * (row.log_count - log_mean) - (y - mean);
  // The mean stands here twice: as the fitted value, and as the information of the row about eta,
  // because a Poisson variance equals its mean. y - mean is the derivative by eta.
  return {row.saturated - half_deviance, mean, y - mean, mean};
}

// Shared by the main fit and the leave-one-out refits, so a change here alters both. The tolerance
// is looked up when the limit is asked for, not when the policy is built.
newton_policy poisson_policy() {
  return {
      .timing = step_timing::opens_iteration,
      .first_test = fewest_iterations,
      .settled = [](double now, double previous) { return val_compare(now, previous) == 0; },
      .decrement_limit = [](double) { return cmd_settings.tolerance; },
      .perfect_fit = perfect_log_likelihood,
      .first_perfect_test = fewest_iterations,
  };
}

struct poisson_fit {
  estimates reported;  // without the indicator columns
  // Evaluated with all columns, the indicators included, so the means can't be rebuilt from
  // `reported` alone.
  glm_rows rows;
  int iterations;
};

poisson_fit fit_model(const preg_options& options, const count_data& cases, const glm& model) {
  newton_state state{.b = scratch<double>(cases.x.cols()), .lambda = options.lambda};
  if (options.terms.constant) {
    double rates = 0;
    // The constant starts at the log of the average row rate. Counts 2 and 6 with exposures 1 and
    // 2 have rates 2 and 3, so it starts at log 2.5. At least one count is positive, which keeps
    // this finite.
    for (int i = 0; i < cases.n(); ++i) rates += cases.counts()[i] / cases.exposures()[i];
    state.b[0] = std::log(rates / cases.n());
  }
  newton_policy policy = poisson_policy();
  policy.worst_first_step = hopeless_overshoot;  // not in a refit, which may have only one step
  reg_maximise(state, glm_likelihood(model), policy, options.max_iterations);
  // Evaluated anew at the final coefficients, so that deviance, residuals and covariance all
  // belong to the same `b`.
  glm_rows rows = glm_evaluate(model, state.b);
  estimates all{state.b, glm_covariance(model, rows)};
  // Needs the covariance of all columns of x, so it has to come before the indicator columns are
  // cut off.
  if (options.robust) all.covariance = reg_sandwich(all.covariance, cases.x, rows.residuals);
  return {all.block(0, options.terms.count()), std::move(rows), state.iteration};
}

// There is no fit without the only row that has a count.
leave_out_refit refits(const count_data& cases, const glm& model, const poisson_fit& fit,
                       int iterations) {
  // The returned function refers to `cases`, which must outlive it.
  return [&cases, refit = glm_refits(model, fit.reported.b, poisson_policy(), iterations)](int i) {
    // An empty vector stands for "no fit". With counts 0, 0 and 3, leaving out the third row gives
    // one, while the other two rows are refitted.
    return cases.positive_counts == 1 && cases.counts()[i] > 0 ? scratch<double>() : refit(i);
  };
}

// ---- The table.

// The null model has one rate for all rows.
std::vector<cell> summary_row(const preg_options& options, const count_data& cases,
                              const poisson_fit& fit) {
  // Total count over total exposure: for counts 2 and 6 with exposures 1 and 2 it is 8/3, not the
  // average rate of 2.5 that starts the fit.
  const double log_rate = std::log(std::reduce(cases.counts().begin(), cases.counts().end()) /
                                   std::reduce(cases.exposures().begin(), cases.exposures().end()));
  double saturated = 0, null = 0;
  for (int i = 0; i < cases.n(); ++i) {
    saturated += cases.constants[i].saturated;
    null += poisson_terms(cases, i, log_rate).log_likelihood;
  }
  // Rounding can bring a nearly perfect fit just below 0, hence the floor.
  const double deviance = std::max(2 * (saturated - fit.rows.log_likelihood), 0.0);
  const double null_deviance = 2 * (saturated - null);
  // When the rows hardly differ in rate there is no deviance to explain, and the quotient would be
  // meaningless.
  const value r_squared =
      null_deviance > val_tolerance_eps() ? 1 - deviance / null_deviance : val_missing_value;
  const int df = cases.n() - options.terms.count();
  // Both forms have seven cells; without captions the deviance moves into the second.
  if (!options.fit.prints_table()) return {df, deviance, {}, {}, {}, fit.iterations, r_squared};
  return {labelled("df:", df),        "Dev:", deviance, {}, {}, labelled("#iter:", fit.iterations),
          labelled("RSq:", r_squared)};
}

table make_table(const preg_options& options, std::span<const value> labels,
                 const count_data& cases, const poisson_fit& fit) {
  ratio_columns ratios = reg_ratio_columns("IDR", options.fit.confidence);
  // The two headings are read together: a confidence of 0.95 gives "95" and then "%CI".
  ratios.lower_heading = 100 * options.fit.confidence;
  ratios.upper_heading = "%CI";
  ratios.largest_ratio_exponent = ratios.largest_limit_exponent = largest_exponent;
  coefficient_table columns(reg_coefficient_names(options.terms, labels),
                            options.fit.shows_names(labels), fit.reported);
  columns.add_ratios(ratios);
  table result = columns.finish(summary_row(options, cases, fit));
  result.style.header_row = result.style.summary_row = true;
  return result;
}

}  // namespace

array_ptr preg_cmd(const array_handle& data, model_mode mode) {
  const preg_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  const count_data cases = prepare(data, options);
  // The lambda and the model refer to `cases`, so it must stay in place until the refits are done.
  const glm model{cases, [&](int i, double eta) { return poisson_terms(cases, i, eta); }};
  const poisson_fit fit = fit_model(options, cases, model);
  if (mode == model_mode::select) {
    return reg_select(options.selection, terms, fit.reported, cases.n());
  }

  const scratch<value> labels = arr_column_labels(data);
  array_ptr requested;
  if (options.fit.residual) {
    requested = reg_residual_array(cases, fit.rows.means, fit.rows.residuals);
  }
  // The option is a switch and a number in one: 0 means no influence, and another value limits the
  // iterations of each refit.
  if (const int iterations = options.fit.influence) {
    requested = reg_influence(fit.reported, refits(cases, model, fit, iterations), cases.rows,
                              data.rows, terms.x_columns, labels);
  }
  const table coefficients = make_table(options, labels, cases, fit);
  // True when the data have labels but the one of the y column is not text; the title then goes
  // without it.
  const bool unlabelled = !labels.empty() && !val_is_string(arr_label(labels, terms.y_column));
  reg_print_fit(options.fit, coefficients, "Poisson Regression Analysis",
                unlabelled ? "" : arr_label_text(labels, terms.y_column));
  return reg_conclude(options.fit, fit.reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
