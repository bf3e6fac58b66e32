// plreg: polytomous logistic regression. For each fitted category k,
//   log(P(category k) / P(omitted category)) = x'b_k,
// where a column has either a coefficient for each category or one that is common to them all.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/frame.h"
#include "regression/newton.h"
#include "runtime/arguments.h"
#include "runtime/array_printer.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// A log-likelihood above this means that the x columns separate the categories.
constexpr double separated_log_likelihood = -0.25;

constexpr int most_categories = 256;
constexpr int most_separate_coefficients = 2000;  // with more than two categories

struct plreg_options {
  model_terms terms;
  std::vector<int> equal;
  double lambda;
  int weight, max_iterations;
  value omit;
  fit_options fit;
};

plreg_options read_options(const array_handle& data) {
  require_two_rows(data);
  plreg_options options{};
  options.terms = reg_read_terms(data, data.cols);
  reg_read_noconstant(options.terms);
  options.equal = arg_int_list("equal", at_most(options.terms.count()), 0, data.cols);
  options.lambda = reg_read_lambda();
  options.weight = arg_column("weight", data, no_column);
  options.fit.read_missing(options.equal.empty() ? missing_treatment::indicators
                                                 : missing_treatment::column_means);
  options.max_iterations = arg_iterations("maxnit");
  options.fit.read_confidence();
  options.fit.read_data();
  options.fit.read_residual();
  options.omit = arg_value("omit");
  arg_end();
  options.fit.check_one_result("residual and data");
  return options;
}

// ---- The data.

// The coefficients come in blocks: one for each fitted category, over the separate columns, and
// then block m over the common columns. The omitted category has the number m as well.
struct polytomous_data : model_data {
  scratch<value> categories;
  scratch<int> category_of;           // each model row
  std::vector<int> separate, common;  // columns of x

  std::span<const double> weights() const { return required.col(0); }
  int m() const { return static_cast<int>(categories.size()) - 1; }

  std::span<const int> columns_of(int block) const { return block < m() ? separate : common; }
  int separate_coefficients() const { return m() * static_cast<int>(separate.size()); }
  int coefficients() const { return separate_coefficients() + static_cast<int>(common.size()); }

  // Where the fit keeps a block's r-th coefficient: column by column, the common ones last. Block
  // by block, a column far from 0 would multiply the error bound of Cholesky's method once for
  // every category, and a calendar year would pass for singular.
  int position(int block, int r) const {
    return block < m() ? r * m() + block : separate_coefficients() + r;
  }
};

int omitted_level(std::span<const value> ascending, value omit) {
  if (!val_is_missing(omit)) {
    if (const int position = level_position(ascending, omit)) return position - 1;
    err_raise(warning_code::general, "value specified in omit does not exist in the y column");
  }
  return static_cast<int>(ascending.size()) - 1;
}

void find_categories(polytomous_data& cases, std::span<const value> y, value omit) {
  const levels found = vec_levels(values_at_rows(y, cases.rows));
  const int block_size = std::max(static_cast<int>(cases.separate.size()), 1);
  reg_require_categories(
      found.size(), std::clamp(1 + most_separate_coefficients / block_size, 2, most_categories));
  const int omitted = omitted_level(found.values, omit);
  cases.categories = found.values;
  const auto moved = cases.categories.begin() + omitted;
  std::rotate(moved, moved + 1, cases.categories.end());
  for (const int position : found.of_row) {
    const int level = position - 1;
    cases.category_of.push_back(level == omitted ? cases.m() : level - (level > omitted));
  }
}

// The constant is common only in the company of an x column.
void share_out_columns(polytomous_data& cases, const plreg_options& options) {
  const model_terms& terms = options.terms;
  const auto is_listed = [&](int column) { return std::ranges::count(options.equal, column) > 0; };
  const bool common_constant = is_listed(0) && std::ranges::any_of(terms.x_columns, is_listed);
  for (int j = 0; j < cases.x.cols(); ++j) {
    const bool is_common =
        j < terms.constant ? common_constant
                           : j < terms.count() && is_listed(terms.x_columns[j - terms.constant]);
    (is_common ? cases.common : cases.separate).push_back(j);
  }
}

polytomous_data prepare(const array_handle& data, const plreg_options& options) {
  const scratch<value> weights = arr_column_or(data, options.weight, 1);
  if (std::ranges::min(weights) < 0) {
    err_raise(error_code::general, "Invalid negative weight values");
  }
  const scratch<value> y = arr_column(data, options.terms.y_column);
  scratch<value> answered = y;
  std::ranges::replace_if(answered, std::not_fn(val_is_missing), 1.0);

  polytomous_data cases{
      reg_model_data(data, options.terms, options.fit.missing, {weights, answered})};
  if (cases.n() == 0) err_raise(error_code::insufficient_rows);
  share_out_columns(cases, options);
  find_categories(cases, y, options.omit);
  return cases;
}

// ---- The model.

// A column for each fitted category: its own coefficients, and then the common ones.
matrix coefficients_by_category(const polytomous_data& cases, std::span<const double> b) {
  matrix by_category(cases.x.cols(), cases.m());
  for (int k = 0; k < cases.m(); ++k) {
    for (int row = 0; const int block : {k, cases.m()}) {
      for (int r = 0; r < std::ssize(cases.columns_of(block)); ++r) {
        by_category(row++, k) = b[cases.position(block, r)];
      }
    }
  }
  return by_category;
}

struct fitted_rows {
  double log_likelihood = 0;
  matrix p;  // the probability of each category, the omitted one included
};

// P_k = exp(eta_k) / sum of exp(eta), with eta_m = 0; the largest eta is taken out of all first.
fitted_rows fitted_at(const polytomous_data& cases, std::span<const double> b) {
  const int m = cases.m();
  fitted_rows fitted{0, matrix(cases.n(), m + 1)};
  matrix& p = fitted.p;
  const matrix by_category = coefficients_by_category(cases, b);
  for (int k = 0; k < m; ++k) {
    int row = 0;
    for (const int j : cases.separate) {
      vec_add_scaled(p.col(k), by_category(row++, k), cases.x.col(j));
    }
    for (const int j : cases.common) {
      vec_add_scaled(p.col(k), by_category(row++, k), cases.x.col(j));
    }
  }
  for (int i = 0; i < cases.n(); ++i) {
    double largest = 0, sum = 0;
    for (int k = 0; k < m; ++k) largest = std::max(largest, p(i, k));
    const double observed = p(i, cases.category_of[i]) - largest;
    for (int k = 0; k <= m; ++k) sum += p(i, k) = std::exp(p(i, k) - largest);
    for (int k = 0; k <= m; ++k) p(i, k) /= sum;
    fitted.log_likelihood += cases.weights()[i] * (observed - std::log(sum));
  }
  return fitted;
}

// The observed less the expected counts of a category.
scratch<double> residuals_of(int k, const polytomous_data& cases, const matrix& p) {
  scratch<double> residuals(cases.n());
  for (int i = 0; i < cases.n(); ++i) {
    residuals[i] = cases.weights()[i] * ((cases.category_of[i] == k) - p(i, k));
  }
  return residuals;
}

// For categories k and l the score is the sum of w (y_k - P_k) x, and the information that of
// w P_k ([k = l] - P_l) x x'. To raise the log odds of all fitted categories is to lower those of
// the omitted one: so the common block has that category's terms, with the sign turned.
likelihood_point evaluate(const polytomous_data& cases, std::span<const double> b) {
  const auto [log_likelihood, p] = fitted_at(cases, b);
  const int size = cases.coefficients(), blocks = cases.m() + !cases.common.empty();
  const auto sign = [&](int block) { return block < cases.m() ? 1 : -1; };
  likelihood_point sums{log_likelihood, scratch<double>(size), matrix(size, size)};
  scratch<double> covariances(cases.n());
  for (int l = 0; l < blocks; ++l) {
    const scratch<double> residuals = residuals_of(l, cases, p);
    for (int r = 0; const int j : cases.columns_of(l)) {
      sums.score[cases.position(l, r++)] = sign(l) * vec_dot(residuals, cases.x.col(j));
    }
    for (int k = 0; k <= l; ++k) {
      if (cases.columns_of(k).empty()) continue;
      for (int i = 0; i < cases.n(); ++i) {
        covariances[i] = sign(k) * sign(l) * cases.weights()[i] * p(i, k) * ((k == l) - p(i, l));
      }
      const matrix products = reg_weighted_crossprod(cases.x, covariances);
      for (int s = 0; const int j : cases.columns_of(l)) {
        const int col = cases.position(l, s++);
        for (int r = 0; const int i : cases.columns_of(k)) {
          const int row = cases.position(k, r++);
          sums.information(row, col) = sums.information(col, row) = products(i, j);
        }
      }
    }
  }
  return sums;
}

// ---- The fit.

// A category's own constant starts at the log odds of its share of the rows.
scratch<double> start_values(const polytomous_data& cases, bool constant) {
  scratch<double> b(cases.coefficients());
  if (!constant || cases.separate.empty() || cases.separate.front() != 0) return b;
  for (int k = 0; k < cases.m(); ++k) {
    const auto count = static_cast<double>(std::ranges::count(cases.category_of, k));
    b[cases.position(k, 0)] = std::log(count / (cases.n() - count));
  }
  return b;
}

newton_policy polytomous_policy(const polytomous_data& cases) {
  newton_policy policy = reg_relative_policy();
  policy.perfect_fit = separated_log_likelihood;
  policy.singular = [&cases](int position) {
    const int in_common = position - cases.separate_coefficients();
    err_raise(error_code::singular_variable,
              in_common > 0 ? in_common : (position - 1) / cases.m() + 1);
  };
  policy.trace = [&cases](const newton_state& state) {
    if (!cmd_settings.trace) return;
    out_putline("Likelihood " + val_format(val_number_or_missing(state.log_likelihood)) +
                " Estimated beta");
    out_array(*mat_to_array(coefficients_by_category(cases, state.b)));
  };
  return policy;
}

struct polytomous_fit {
  newton_state state;
  estimates reported;  // block by block, without the indicator columns
};

polytomous_fit fit_model(const plreg_options& options, const polytomous_data& cases) {
  const newton_policy policy = polytomous_policy(cases);
  const auto model = [&](std::span<const double> b) { return evaluate(cases, b); };
  newton_state state{.b = start_values(cases, options.terms.constant), .lambda = options.lambda};
  reg_maximise(state, model, policy, options.max_iterations);

  const estimates all{state.b, reg_invert_information(state.accepted.information, policy.singular)};
  std::vector<int> reported;
  for (int block = 0; block <= cases.m(); ++block) {
    for (int r = 0; const int j : cases.columns_of(block)) {
      if (j < options.terms.count()) reported.push_back(cases.position(block, r));
      ++r;
    }
  }
  return {std::move(state), all.subset(reported)};
}

// ---- The results.

array_ptr residual_array(const polytomous_data& cases, const polytomous_fit& fit) {
  const matrix p = fitted_at(cases, fit.state.accepted_b).p;
  matrix figures(cases.n(), 2 * p.cols());
  for (int k = 0; k < p.cols(); ++k) {
    std::ranges::transform(p.col(k), cases.weights(), figures.col(k).begin(), std::multiplies());
    std::ranges::copy(residuals_of(k, cases, p), figures.col(p.cols() + k).begin());
  }
  return reg_on_data_rows(figures, cases.rows, cases.data_rows);
}

table make_table(const plreg_options& options, std::span<const value> labels,
                 const polytomous_data& cases, const polytomous_fit& fit) {
  const std::vector<coefficient_name> term_names = reg_coefficient_names(options.terms, labels);
  std::vector<coefficient_name> names;
  std::vector<int> separators{1};
  for (int block = 0; block <= cases.m(); ++block) {
    for (const int j : cases.columns_of(block)) {
      if (j < options.terms.count()) names.push_back(term_names[j]);
    }
    if (!cases.columns_of(block).empty()) separators.push_back(1 + static_cast<int>(names.size()));
  }
  const bool with_names = options.fit.shows_names(labels);
  coefficient_table columns(std::move(names), with_names, fit.reported);
  columns.add_ratios(reg_ratio_columns("Odds", options.fit.confidence));

  double total = 0, omitted = 0;
  for (int i = 0; i < cases.n(); ++i) {
    total += cases.weights()[i];
    if (cases.category_of[i] == cases.m()) omitted += cases.weights()[i];
  }
  const double df = total - cases.coefficients();
  const bool printed = options.fit.prints_table();
  const auto caption = [&](const char* text) { return printed ? cell(text) : cell(); };
  table result = columns.finish({printed ? labelled("df:", df) : cell(df), caption("-2LogL:"),
                                 -2 * fit.state.accepted.log_likelihood, caption("%Omit:"),
                                 100 * omitted / total, caption("#iter:"), fit.state.iteration});
  if (with_names) {
    result.put(result.rows(), 1, "df:");
    result.put(result.rows(), 2, df);
  }
  result.style.row_separators = std::move(separators);
  result.style.header_row = result.style.summary_row = true;
  return result;
}

std::string categories_text(const polytomous_data& cases) {
  std::string text = "  Omitted: " + field_value(cases.categories.back()) + "  Fitted: ";
  for (int k = 0; k < cases.m(); ++k) {
    text += (k > 0 ? ", " : "") + field_value(cases.categories[k]);
  }
  return text;
}

}  // namespace

array_ptr plreg_cmd(const array_handle& data) {
  const plreg_options options = read_options(data);
  const polytomous_data cases = prepare(data, options);
  const polytomous_fit fit = fit_model(options, cases);

  const scratch<value> labels = arr_column_labels(data);
  const table coefficients = make_table(options, labels, cases, fit);
  reg_print_fit(options.fit, coefficients, "Polytomous Logistic Regression Analysis",
                arr_label_text(labels, options.terms.y_column) + categories_text(cases));
  return reg_conclude(options.fit, fit.reported, options.terms.x_columns, labels, coefficients,
                      options.fit.residual ? residual_array(cases, fit) : nullptr);
}

}  // namespace durvomat
