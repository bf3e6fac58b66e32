// regress: linear regression by least squares.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "numeric/moments.h"
#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/frame.h"
#include "regression/least_squares.h"
#include "runtime/arguments.h"
#include "runtime/output.h"

namespace durvomat {
namespace {

// The codes of the `residual` qualifier, and the labels of their columns.
enum class residual_kind {
  // Each code is also the index of its label in `residual_labels`, where index 0 belongs to the
  // predicted values. The order of the two lists must therefore stay the same.
  raw = 1,
  standardised,
  studentised,
  deleted,
  cooks_distance,
  dffits,
  covariance_ratio,
  leverage,
};

constexpr std::array residual_labels{"Predicted Values",
                                     "Residuals",
                                     "Standardised Residuals",
                                     "Studentised Residuals",
                                     "Deleted Residuals",
                                     "Cook's Distance",
                                     "DFFIT's",
                                     "Covariance Ratios",
                                     "diag(hat)"};
// Leaves out the predicted values, which have no code: nine labels give the codes 1 to 8.
constexpr int residual_kinds = residual_labels.size() - 1;

// A row whose leverage is this close to 1 is fitted exactly, whatever its response.
constexpr double least_leverage_gap = 1e-6;

struct regress_options {
  model_terms terms;
  // 0 when there is no weight column; it is tested as a truth value too.
  int weight;
  std::vector<int> residual_codes;
  // The limit below which a pivot or a residual sum of squares counts as 0. `pose_problem` brings
  // it to the right scale.
  double delta;
  bool robust;
  fit_options fit;

  // Then `delta` is a variance, not a sum of squares, and covariances can be taken pairwise.
  bool works_on_covariances() const { return terms.constant && weight == 0; }
};

// The order matters: the choice of missing treatment depends on the constant and the weight
// column, and whether `residual` is read at all depends on the data request.
regress_options read_options(const array_handle& data) {
  require_two_rows(data);
  regress_options options{};
  model_terms& terms = options.terms;
  fit_options& fit = options.fit;
  terms.x_columns = arg_int_list("xcolumns", at_most(data.cols), 1, data.cols);
  terms.y_column = arg_column("ycolumn", data, 1);
  fit.read_data(data_request::unscaled_covariance);
  terms.constant = !arg_switch("noconstant");
  options.weight = arg_column("weight", data, no_column);
  fit.read_test(terms);
  fit.read_missing(options.works_on_covariances() ? missing_treatment::pairwise
                                                  : missing_treatment::indicators);
  // Overrides whatever was read, since a model of the constant alone has no x columns to treat.
  if (terms.x_columns.empty()) fit.missing = missing_treatment::listwise;
  if (fit.data == data_request::none) {
    options.residual_codes = arg_int_list("residual", at_most(residual_kinds), 1, residual_kinds);
  }
  options.delta = val_stored(arg_real("delta", cmd_settings.tolerance));
  // Comes after the override above, so it sees the treatment that is really used.
  if (fit.missing != missing_treatment::indicators) fit.read_collinearity(data);
  options.robust = arg_switch("robust");
  arg_end();
  // Reached with `noconstant` and no x columns, which leaves nothing to fit.
  if (terms.count() == 0) err_raise(error_code::must_specify, "xcolumns");
  return options;
}

// ---- The fit.

struct linear_model {
  model_terms terms;  // without the x columns that were dropped
  model_data cases;
  least_squares_fit fit;

  std::span<const double> y() const { return cases.required.col(0); }
  std::span<const double> weights() const { return cases.required.col(1); }

  // Counts each coefficient in the fit, so those beyond the reported block use up degrees of
  // freedom as well.
  int df() const { return cases.n() - static_cast<int>(fit.b.size()); }
  // Missing when there are as many coefficients as rows, which would divide by 0.
  value s_squared() const { return df() > 0 ? fit.rss / df() : val_missing_value; }
};

// Uses the terms of the model and not those of the options, so that a column dropped earlier no
// longer decides which rows are complete.
void gather_cases(linear_model& model, const array_handle& data, const regress_options& options) {
  model.cases =
      reg_gather(data, model.terms, options.fit.missing,
                 {arr_column(data, model.terms.y_column), arr_column_or(data, options.weight, 1)});
  if (model.cases.n() == 0) err_raise(error_code::all_missing);
  // On the covariance path as many rows as columns are enough; otherwise one more is needed. With
  // 3 columns in x that is 3 rows or 4.
  if (model.cases.n() < model.cases.x.cols() + !options.works_on_covariances()) {
    err_raise(error_code::insufficient_columns, "number of rows less than number of columns");
  }
  reg_check_weights(model.weights());
  // The weights' sum is the sum of squares of the constant's column, so it has to exceed `delta`
  // like other pivots, and to be above 0 even when `delta` is negative.
  if (options.weight && model.terms.constant &&
      std::reduce(model.weights().begin(), model.weights().end()) <= std::max(options.delta, 0.0)) {
    err_raise(error_code::insufficient_rows);
  }
}

// For the residuals `delta` shrinks with a response in small units, which is no exact fit.
least_squares_problem pose_problem(const linear_model& model, const regress_options& options) {
  const std::span y = model.y();
  double unit = 1, y_squares = 0;
  if (options.works_on_covariances()) {
    // Turns a variance into a sum of squares: with `delta` = 0.001 and 11 rows the least pivot is
    // 0.001 x 10 = 0.01.
    unit = model.cases.n() - 1;
    // About the mean on this path, but about 0 and weighted on the other.
    y_squares = sta_vec_moments(y).ss;
  } else {
    for (int i = 0; i < model.cases.n(); ++i) y_squares += model.weights()[i] * y[i] * y[i];
  }
  // If y has a sum of squares of 0.5 in that example, the least residual sum is 0.001 x 0.5 =
  // 0.0005, not 0.01.
  return {.x = model.cases.x,
          .y = y,
          .weights = model.weights(),
          .constant = model.terms.constant,
          .essential = model.terms.count(),
          .pairwise = options.fit.missing == missing_treatment::pairwise,
          .least_pivot = options.delta * unit,
          .least_rss = options.delta * std::min(unit, y_squares)};
}

void drop_column(model_terms& terms, dependent_column dependent) {
  // The constant takes up column 0 of x when there is one, so column 2 is then the second entry of
  // `x_columns`. The iterator is read for the message before the erasure makes it invalid.
  const auto dropped = terms.x_columns.begin() + (dependent.column - terms.constant);
  out_puts(dependent.negative ? "Not applicable on column " : "Multicollinearity in column ");
  out_putline(std::to_string(*dropped) + ", so ignored.");
  terms.x_columns.erase(dropped);
  // Only a warning: with a constant the caller goes on to fit that alone, and without one its loop
  // ends.
  if (terms.x_columns.empty()) err_raise(warning_code::general, "delta too large");
}

// Starts afresh after each column that it drops, since more rows may be complete without it. Says
// why when it returns nothing.
std::optional<linear_model> fit_model(const array_handle& data, const regress_options& options) {
  linear_model model{.terms = options.terms};
  while (model.terms.count() > 0) {
    gather_cases(model, data, options);
    // A single row leaves no variation in y to explain.
    if (model.cases.n() == 1) {
      err_raise(warning_code::general, "Same values in y");
      break;
    }
    auto outcome = reg_least_squares(pose_problem(model, options));
    // Each pass through here removes one x column, so the loop has to end.
    if (const dependent_column* dependent = std::get_if<dependent_column>(&outcome)) {
      drop_column(model.terms, *dependent);
      continue;
    }
    model.fit = std::get<least_squares_fit>(std::move(outcome));
    // A sum of squares can come out negative when pairwise covariances, each taken over its own
    // rows, don't fit together.
    if (model.fit.rss >= 0) return model;
    out_putline("No Solution using this method.");
    break;
  }
  return std::nullopt;
}

// The model rows without a gap, over the columns that are in the model.
struct fitted_rows {
  matrix x;
  scratch<int> data_rows;
  scratch<double> predicted, residuals, weights;
};

fitted_rows fit_rows(const linear_model& model) {
  const matrix& x = model.cases.x;
  scratch<int> complete;
  for (int i = 0; i < x.rows(); ++i) {
    // Only columns in the fit are checked, so a gap elsewhere doesn't cost the row its residual.
    const auto is_present = [&](int j) { return val_is_number(x(i, j)); };
    if (std::ranges::all_of(model.fit.columns, is_present)) complete.push_back(i);
  }
  fitted_rows rows{.x = matrix(static_cast<int>(complete.size()), model.fit.root.cols())};
  for (int j = 0; j < rows.x.cols(); ++j) {
    for (int i = 0; i < rows.x.rows(); ++i) rows.x(i, j) = x(complete[i], model.fit.columns[j]);
  }
  rows.predicted = arr_mul_vec(rows.x, model.fit.b);
  // `i` counts model rows and `k` complete ones: if rows 0 and 2 are complete, y[2] goes with
  // predicted[1].
  for (int k = 0; const int i : complete) {
    rows.data_rows.push_back(model.cases.rows[i]);
    rows.residuals.push_back(model.y()[i] - rows.predicted[k++]);
    rows.weights.push_back(model.weights()[i]);
  }
  return rows;
}

// ---- The covariance of the coefficients.

matrix times(matrix m, value factor) {
  // A missing factor makes the whole matrix missing, which is how a fit without degrees of freedom
  // shows that it has no standard errors.
  for (double& v : m.cells()) v = val_is_missing(factor) ? val_missing_value : v * factor;
  return m;
}

// s^2 G with G = inverse(X'WX); or White's G (sum of (w e)^2 x x') G.
matrix coefficient_covariance(const linear_model& model, const matrix& g, bool robust) {
  // With an s^2 of 0 there are no residuals to build the robust form from, so the plain one is
  // used.
  if (!robust || !(model.s_squared() > 0)) return times(g, model.s_squared());
  fitted_rows rows = fit_rows(model);
  // The sandwich squares what it is given, so the weight goes into the residual first. This
  // changes a local copy only.
  for (int i = 0; i < rows.x.rows(); ++i) rows.residuals[i] *= rows.weights[i];
  return reg_sandwich(g, rows.x, rows.residuals);
}

// What the covariance would be with G in place of s^2 G.
matrix unscaled_covariance(const linear_model& model, const matrix& g, const estimates& reported,
                           bool robust) {
  // G is cut down to the reported coefficients after it has been formed over all columns.
  if (!robust) return estimates{model.fit.b, g}.block(0, reported.count()).covariance;
  const value s_squared = model.s_squared();
  // The robust matrix is divided by s^2 twice: s^2 = 2 gives a factor of 1/4.
  return times(reported.covariance,
               s_squared > 0 ? 1 / (s_squared * s_squared) : val_missing_value);
}

// ---- Residuals.

// After Belsley, Kuh and Welsch, with the weighted residual e = sqrt(w) (y - predicted).
double row_diagnostic(residual_kind kind, const linear_model& model, double residual, double weight,
                      double h) {
  // The returns go from the least demanding kind to the most: a row of weight 0 still gets its
  // residual and leverage, and one with a leverage near 1 its standardised residual too.
  if (kind == residual_kind::raw) return residual;
  if (kind == residual_kind::leverage) return h;
  if (weight == 0) return val_missing_value;
  const double standardised = residual * std::sqrt(weight / model.s_squared());
  if (kind == residual_kind::standardised) return standardised;
  if (1 - h <= least_leverage_gap) return val_missing_value;

  const double df = model.df(), p = model.fit.root.cols();
  // A standardised residual of 1.2 with h = 0.36 gives 1.2 / 0.8 = 1.5.
  const double studentised = standardised / std::sqrt(1 - h);
  if (kind == residual_kind::studentised) return studentised;
  // With p = 2 the same row has 2.25 x 0.36 / (0.64 x 2) = 0.63.
  if (kind == residual_kind::cooks_distance) return studentised * studentised * h / ((1 - h) * p);

  // s^2 without the row, as a share of s^2.
  const double shrinkage = (df - studentised * studentised) / (df - 1);
  // Also catches the division by 0 above when df is 1. A share of 0 means that the other rows are
  // fitted exactly, so the row has no scale to be measured by.
  if (df <= 1 || !(shrinkage > 0)) return val_missing_value;
  if (kind == residual_kind::covariance_ratio) return std::pow(shrinkage, p) / (1 - h);
  // With df = 10 the row above has a share of 7.75 / 9 = 0.861, so this is 1.5 / 0.928 = 1.62, and
  // DFFITS is 1.62 x 0.75 = 1.21.
  const double deleted = studentised / std::sqrt(shrinkage);
  return kind == residual_kind::deleted ? deleted : deleted * std::sqrt(h / (1 - h));
}

// The leverage is h = w |x'T|^2.
array_ptr residual_array(const linear_model& model, std::span<const int> codes) {
  const fitted_rows rows = fit_rows(model);
  const matrix whitened = arr_mul(rows.x, model.fit.root);
  // Filled with missing values first, so whatever is skipped below stays missing.
  matrix figures(rows.x.rows(), 1 + static_cast<int>(codes.size()), val_missing_value);
  std::ranges::copy(rows.predicted, figures.col(0).begin());
  // The tolerance is squared because s^2 is in squared units. Below it only the predicted values
  // are given; even the raw residuals stay missing.
  const bool has_scale = model.s_squared() > val_tolerance_eps() * val_tolerance_eps();
  for (int i = 0; i < figures.rows() && has_scale; ++i) {
    double h = 0;
    for (int j = 0; j < whitened.cols(); ++j) h += whitened(i, j) * whitened(i, j);
    for (int j = 0; const int code : codes) {
      // The columns follow the order of the request, after the predicted values in column 0. The
      // weight enters the leverage only here.
      figures(i, ++j) = row_diagnostic(static_cast<residual_kind>(code), model, rows.residuals[i],
                                       rows.weights[i], h * rows.weights[i]);
    }
  }
  array_ptr result = reg_on_data_rows(figures, rows.data_rows, model.cases.data_rows);
  for (int j = 0; j < result->cols; ++j) {
    // Codes 4 and 1 give the headings Predicted Values, Deleted Residuals and Residuals.
    vec_arr(*result, j + 1).name = chs_code_of_text(residual_labels[j == 0 ? 0 : codes[j - 1]]);
  }
  return result;
}

// ---- The table.

std::vector<cell> summary_row(const linear_model& model, bool printed) {
  const least_squares_fit& fit = model.fit;
  const bool constant = model.terms.constant;
  // Skips the constant's own sum of squares when there is one. Sums of 50, 6 and 3 with a residual
  // sum of 1 make a total of 10, and so an R squared of 0.9.
  const double total =
      std::accumulate(fit.sequential_ss.begin() + constant, fit.sequential_ss.end(), fit.rss);
  const value r_squared = constant && total > 0 ? 1 - fit.rss / total : val_missing_value;
  const value s = model.df() > 0 ? std::sqrt(model.s_squared()) : val_missing_value;
  if (!printed) return {model.df(), r_squared, s, {}, fit.rss};
  return {labelled("df:", model.df()),
          constant ? labelled("RSq:", r_squared) : cell(),
          labelled("s:", s),
          {},
          labelled("RSS:", fit.rss)};
}

table make_table(const linear_model& model, const estimates& reported, const fit_options& options,
                 std::span<const value> labels) {
  // The p-values use the degrees of freedom of the final model, after columns were dropped.
  coefficient_table columns(reg_coefficient_names(model.terms, labels), options.shows_names(labels),
                            reported, [&](double t) { return prb_t_two_sided(t, model.df()); });
  // Each sum is what a column adds to those before it, so the figures depend on the order of the x
  // columns.
  columns.add_column("SS", model.fit.sequential_ss);
  return columns.finish(summary_row(model, options.prints_table()));
}

}  // namespace

array_ptr regress_cmd(const array_handle& data) {
  const regress_options options = read_options(data);
  const std::optional<linear_model> model = fit_model(data, options);
  // `fit_model` has already told the user why there is no model.
  if (!model) return nullptr;
  // Names and columns must come from here from now on: the options still list the x columns that
  // were dropped.
  const model_terms& terms = model->terms;
  // The cross-product of the transposed root T is T T', the inverse of X'WX.
  const matrix g = arr_crossprod(mat_transpose(model->fit.root));
  const estimates reported =
      estimates{model->fit.b, coefficient_covariance(*model, g, options.robust)}.block(
          0, terms.count());

  const scratch<value> labels =
      options.fit.prints_table() ? arr_column_labels(data) : scratch<value>();
  const table coefficients = make_table(*model, reported, options.fit, labels);
  reg_print_fit(options.fit, coefficients, "Linear Regression Analysis",
                arr_label_text(labels, terms.y_column));
  array_ptr requested;
  // At most one of these two requests is present, since `residual` is read only when no data were
  // asked for.
  if (!options.residual_codes.empty()) requested = residual_array(*model, options.residual_codes);
  if (options.fit.data == data_request::unscaled_covariance) {
    requested = mat_to_array(unscaled_covariance(*model, g, reported, options.robust));
  }
  return reg_conclude(options.fit, reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
