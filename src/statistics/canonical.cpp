// canonical: the canonical correlations of two sets of variables.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/lu.h"
#include "numeric/matrix_checks.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

// Stands for ln(1 - r^2) when the correlation is 1.
constexpr double log_of_nothing = -20;

// How far the rounding of a given matrix may take r^2 above 1.
constexpr double greatest_excess = 1e-3;

struct canonical_options {
  bool given_matrix = false;
  std::vector<int> x_columns, y_columns;
  bool show_correlations = false;
  bool return_data = false;
  bool return_scores = false;
  int variates = 0;
  int size = 0;
};

canonical_options read_options(const array_handle& data) {
  canonical_options options{
      .given_matrix = arg_flag("type"),
      .x_columns = arg_int_list("xcolumn", any_count, 1, data.cols),
      .y_columns = arg_int_list("ycolumn", any_count, 1, data.cols),
      .show_correlations = arg_switch("corr"),
      .return_data = arg_switch("data"),
  };
  options.return_scores = !options.return_data && arg_switch("score") && !options.given_matrix;
  const int pairs = static_cast<int>(std::min(options.x_columns.size(), options.y_columns.size()));
  options.variates = arg_int("nvar", 1, pairs, pairs);
  if (options.given_matrix) options.size = arg_int("size", pairs + 1, max_columns, 0);
  arg_end();
  if (pairs == 0) err_raise(error_code::insufficient_arguments);
  if (options.given_matrix) {
    const auto beyond_rows = [&](const auto& list) { return std::ranges::max(list) > data.rows; };
    if (beyond_rows(options.x_columns)) err_raise(error_code::qualifier_value, "xcolumn");
    if (beyond_rows(options.y_columns)) err_raise(error_code::qualifier_value, "ycolumn");
  }
  return options;
}

// The x variables, then the y variables.
variable_set read_variables(const array_handle& data, const canonical_options& options) {
  std::vector<int> both = options.x_columns;
  both.insert(both.end(), options.y_columns.begin(), options.y_columns.end());
  if (!options.given_matrix) return observed_variables(data, both, scaling::standardised);

  const int p = static_cast<int>(both.size());
  matrix correlations(p, p);
  for (int j = 0; j < p; ++j) {
    for (int i = 0; i < p; ++i) correlations(i, j) = arr_get(data, both[i], both[j]);
  }
  mat_require_numbers(correlations);
  return {{}, std::move(correlations), options.size};
}

// One of the two sets: its place among all the variables, and a column of coefficients for each
// variate.
struct side {
  int first, count;
  matrix coefficients;
};

matrix block(const matrix& r, const side& rows, const side& cols) {
  matrix part(rows.count, cols.count);
  for (int j = 0; j < cols.count; ++j) {
    std::ranges::copy(r.col(cols.first + j).subspan(rows.first, rows.count), part.col(j).begin());
  }
  return part;
}

// Sets the coefficients of both sides and returns the correlations. With S the smaller set, B the
// bigger and W = Rss^(-1/2), the eigenpairs (r^2, u) of W Rsb Rbb^-1 Rbs W give the coefficients
// c = W u of S and Rbb^-1 Rbs c / r of B.
scratch<double> find_variates(const matrix& r, side& smaller, side& bigger) {
  const double eps = val_tolerance_eps();
  const matrix within_smaller = block(r, smaller, smaller);
  mat_require_symmetric(within_smaller);
  const matrix w = symmetric_power(positive_eigen_pairs(within_smaller, eps), -0.5);
  const matrix regression =
      arr_mul(mat_scaled_inverse(block(r, bigger, bigger)), block(r, bigger, smaller));
  const matrix explained = arr_mul(block(r, smaller, bigger), regression);
  const eigen_pairs pairs = positive_eigen_pairs(arr_mul(w, arr_mul(explained, w)), -eps);
  // No data have such correlations: the matrix is not positive semidefinite.
  if (pairs.values.front() > 1 + greatest_excess) err_raise(error_code::singular_matrix, 1);

  smaller.coefficients = arr_mul(w, pairs.vectors);
  bigger.coefficients = arr_mul(regression, smaller.coefficients);
  scratch<double> correlations(pairs.count());
  for (int k = 0; k < pairs.count(); ++k) {
    const bool related = pairs.values[k] > eps;
    if (related) correlations[k] = std::sqrt(std::min(pairs.values[k], 1.0));
    scale_column(bigger.coefficients, k, related ? 1 / correlations[k] : undefined_figure);
  }
  return correlations;
}

// Bartlett's test that correlation k (from 0) and all later ones are 0:
// -(n - (px + py + 3) / 2) sum of ln(1 - r^2) is chi-square on (px - k)(py - k) df.
scratch<double> remaining_p_values(std::span<const double> correlations, int n, int px, int py) {
  scratch<double> p_values(correlations.size());
  double sum_of_logs = 0;
  for (int k = static_cast<int>(correlations.size()) - 1; k >= 0; --k) {
    const double unexplained = 1 - correlations[k] * correlations[k];
    sum_of_logs += unexplained >= val_tolerance_eps() ? std::log(unexplained) : log_of_nothing;
    p_values[k] = prb_chi2_upper(-(n - (px + py + 3) / 2.0) * sum_of_logs, (px - k) * (py - k));
  }
  return p_values;
}

matrix variate_scores(const matrix& observations, const side& x, const side& y) {
  matrix scores(observations.rows(), x.coefficients.cols() + y.coefficients.cols());
  auto next = scores.cells().begin();
  for (const side* set : {&x, &y}) {
    const matrix own =
        arr_mul(column_range(observations, set->first, set->count), set->coefficients);
    next = std::ranges::copy(own.cells(), next).out;
  }
  return scores;
}

}  // namespace

array_ptr canonical_cmd(const array_handle& data) {
  const canonical_options options = read_options(data);
  const variable_set variables = read_variables(data, options);
  const matrix& r = variables.dispersion;
  side x{0, static_cast<int>(options.x_columns.size())};
  side y{x.count, static_cast<int>(options.y_columns.size())};
  const scratch<double> correlations =
      x.count < y.count ? find_variates(r, x, y) : find_variates(r, y, x);

  const int shown = options.variates;
  for (side* set : {&x, &y}) set->coefficients = column_range(set->coefficients, 0, shown);
  table result = numbered_table({"Variates"}, shown);
  const auto add_set = [&](const side& set, std::span<const int> columns) {
    add_variable_rows(result, variable_labels(data, columns),
                      options.show_correlations ? arr_mul(block(r, set, set), set.coefficients)
                                                : set.coefficients);
    result.add_separator();
  };
  add_set(x, options.x_columns);
  add_set(y, options.y_columns);
  if (!options.show_correlations) {
    add_figures(result, {"CanCorr"}, std::span(correlations).first(shown));
    if (variables.size > x.count) {
      const auto p_values = remaining_p_values(correlations, variables.size, x.count, y.count);
      add_figures(result, {"p-value"}, std::span(p_values).first(shown));
    }
  }

  if (options.return_data) return result.to_array();
  out_title(options.show_correlations ? "Correlations of variables with canonical variates"
                                      : "Canonical variable loadings");
  result.print();
  return options.return_scores ? mat_to_array(variate_scores(variables.observations, x, y))
                               : nullptr;
}

}  // namespace durvomat
