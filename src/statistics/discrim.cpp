// discrim: linear discriminant analysis, on the pooled within-group covariance matrix.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/cholesky.h"
#include "numeric/distributions.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/level_limit.h"
#include "statistics/multivariate.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

enum class discrim_output { classification = 0, functions = 1, loadings = 2, scores = 3 };

struct discrim_options {
  std::vector<int> columns;
  int group;
  std::vector<double> priors;
  bool count_table;
  bool return_data;
  discrim_output output;
  array_ptr further_cases;
};

discrim_options read_options(const array_handle& data) {
  discrim_options options{
      .columns = arg_columns("column", data),
      .group = arg_column("group", data, no_column),
      .priors = arg_real_list("prior", any_count),
      .count_table = arg_switch("class"),
      .return_data = arg_switch("data"),
      .output = arg_enum("load", discrim_output::scores),
  };
  options.further_cases = arg_array("observe", exactly(static_cast<int>(options.columns.size())));
  arg_end();
  require_two_rows(data);
  if (options.group == no_column) err_raise(error_code::qualifier_value, "group");
  return options;
}

// ---- The model. Groups count from 0, and a case is a column, so that its variables are adjacent.

struct discriminant_model {
  matrix cases;  // p x n, the rows used
  levels groups;
  scratch<double> log_priors;
  matrix means;      // p x k
  matrix within;     // W, the sums of squares and products about the group means
  matrix precision;  // the inverse of the pooled covariance matrix W / (n - k)

  int p() const { return cases.rows(); }
  int n() const { return cases.cols(); }
  int k() const { return groups.size(); }
  int group_of(int i) const { return groups.of_row[i] - 1; }
  cell level(int j) const { return as_is(groups.values[j]); }
};

matrix cases_of(const array_handle& rows) { return mat_transpose(mat_from_array(rows)); }

scratch<double> log_priors(std::span<const double> given, int k) {
  scratch<double> logs(k, -std::log(k));
  if (given.empty()) return logs;
  if (std::ssize(given) < k) err_raise(error_code::qualifier_value, "prior");
  for (int j = 0; j < k; ++j) {
    if (given[j] > 0 && given[j] < 1) logs[j] = std::log(given[j]);
  }
  return logs;
}

// The means are running means, which are exact for equal numbers: a variable that is constant
// within the groups must leave an exact 0 in W.
void pool_groups(discriminant_model& model) {
  check_level_pairs(model.k(), model.k());
  model.means = matrix(model.p(), model.k());
  scratch<int> seen(model.k());
  for (int i = 0; i < model.n(); ++i) {
    const int j = model.group_of(i), count = ++seen[j];
    for (int v = 0; v < model.p(); ++v) {
      model.means(v, j) += (model.cases(v, i) - model.means(v, j)) / count;
    }
  }
  matrix deviations = model.cases;
  for (int i = 0; i < model.n(); ++i) {
    vec_add_scaled(deviations.col(i), -1, model.means.col(model.group_of(i)));
  }
  model.within = arr_crossprod(mat_transpose(deviations));
  model.precision = mat_sym_inverse(model.within);
  for (double& element : model.precision.cells()) element *= model.n() - model.k();
}

discriminant_model fit_model(const array_handle& data, const discrim_options& options) {
  row_mask used(data.rows, true);
  arr_mark_invalid(data, options.columns, used, value_class::number);
  vec_mark_invalid(vec_arr(data, options.group), used, present_classes);

  discriminant_model model{
      .cases = cases_of(*arr_subset(data, options.columns, used)),
      .groups = vec_levels(vec_gather(vec_arr(data, options.group), kept_rows(used))),
  };
  if (model.k() < 2 || model.n() <= model.k()) err_raise(error_code::insufficient_rows);
  model.log_priors = log_priors(options.priors, model.k());
  pool_groups(model);
  return model;
}

// ---- Allocation.

struct allocation {
  scratch<double> distances;  // (x - m)' S^-1 (x - m) from each group's mean
  int group = 0;              // the first with the least distance / 2 - ln(prior)
};

allocation allocate(const discriminant_model& model, std::span<const double> x) {
  allocation result{scratch<double>(model.k())};
  const auto cost = [&](int j) { return result.distances[j] / 2 - model.log_priors[j]; };
  scratch<double> offset(model.p());
  for (int j = 0; j < model.k(); ++j) {
    err_check_interrupt();
    for (int v = 0; v < model.p(); ++v) offset[v] = x[v] - model.means(v, j);
    result.distances[j] = vec_dot(offset, arr_mul_vec(model.precision, offset));
    if (cost(j) < cost(result.group)) result.group = j;
  }
  return result;
}

table misclassified_table(const discriminant_model& model) {
  table result = numbered_table({"Row", "Actual", "Incorrect"}, model.k());
  for (int i = 0; i < model.n(); ++i) {
    const allocation found = allocate(model, model.cases.col(i));
    const int actual = model.group_of(i);
    if (found.group == actual) continue;
    add_figures(result, {i + 1, model.level(actual), model.level(found.group)}, found.distances);
  }
  return result;
}

table count_table(const discriminant_model& model) {
  const int k = model.k();
  matrix counts(k, k);  // a column for each actual group
  for (int i = 0; i < model.n(); ++i) {
    ++counts(allocate(model, model.cases.col(i)).group, model.group_of(i));
  }

  std::vector<cell> headings{"Actual", "%correct"};
  for (int j = 0; j < k; ++j) headings.push_back(model.level(j));
  table result = numbered_table(headings, 0);
  scratch<double> totals(k);
  double correct = 0;
  for (int j = 0; j < k; ++j) {
    add_figures(result, {model.level(j), 100 * counts(j, j) / model.groups.counts[j]},
                counts.col(j));
    vec_add_scaled(totals, 1, counts.col(j));
    correct += counts(j, j);
  }
  add_figures(result, {"Total", 100 * correct / model.n()}, totals);
  return result;
}

void print_error_rate(int errors, int n) {
  constexpr number_format percent_field{.width = 3, .max_length = 3};
  out_title(std::to_string(errors) + " Incorrect Classifications out of " + std::to_string(n) +
            " (" + field_value(100.0 * errors / n, percent_field) + "% misclassified)");
  out_putline("Generalised distances from group means");
}

void print_allocations(const discriminant_model& model, const matrix& cases) {
  table result = numbered_table({"Row", "Allocated"}, model.k());
  for (int i = 0; i < cases.cols(); ++i) {
    const allocation found = allocate(model, cases.col(i));
    add_figures(result, {i + 1, model.level(found.group)}, found.distances);
  }
  result.print();
}

// Prints how the rows are classified, unless that table is the command's result.
array_ptr classify(const discriminant_model& model, const discrim_options& options) {
  const table result = options.count_table ? count_table(model) : misclassified_table(model);
  if (options.return_data && options.output == discrim_output::classification) {
    return result.to_array();
  }
  if (options.count_table) {
    out_title("Classification table");
  } else {
    print_error_rate(result.rows() - 1, model.n());
  }
  result.print();
  return nullptr;
}

// ---- Classification functions: b = S^-1 m, with the constant ln(prior) - m'b / 2.

table function_table(const discriminant_model& model, std::span<const cell> labels) {
  const matrix coefficients = arr_mul(model.precision, model.means);
  scratch<double> constants = model.log_priors;
  for (int j = 0; j < model.k(); ++j) {
    constants[j] -= vec_dot(model.means.col(j), coefficients.col(j)) / 2;
  }
  table result = numbered_table({"Variable"}, model.k());
  add_figures(result, {"Constant"}, constants);
  add_variable_rows(result, labels, coefficients);
  return result;
}

// ---- Canonical variates.

matrix between_groups(const discriminant_model& model) {
  scratch<double> grand_mean(model.p());
  for (int j = 0; j < model.k(); ++j) {
    vec_add_scaled(grand_mean, double(model.groups.counts[j]) / model.n(), model.means.col(j));
  }
  matrix between(model.p(), model.p()), offsets = model.means;
  for (int j = 0; j < model.k(); ++j) {
    vec_add_scaled(offsets.col(j), -1, grand_mean);
    add_outer_product(between, model.groups.counts[j], offsets.col(j));
  }
  return between;
}

// The leading solutions of B g = lambda W g with g'W g = 1: g = W^(-1/2) u for the eigenvectors u
// of W^(-1/2) B W^(-1/2). They are found with W scaled to a unit diagonal, which keeps their
// accuracy when the variables' units differ widely; the signs are those of the unscaled u.
eigen_pairs canonical_variates(const discriminant_model& model) {
  const scratch<double> scale = unit_diagonal_scale(model.within);
  const matrix root =
      symmetric_power(positive_eigen_pairs(arr_scale_sym(model.within, scale)), -0.5);
  const matrix between = arr_scale_sym(between_groups(model), scale);
  eigen_pairs variates =
      eig_leading(arr_mul(root, arr_mul(between, root)), std::min(model.k() - 1, model.p()));
  variates.vectors = scaled_rows(arr_mul(root, variates.vectors), scale);

  matrix unscaled = arr_mul(symmetric_power(eig_all_pairs(model.within), 0.5), variates.vectors);
  orient_columns(unscaled, &variates.vectors);
  return variates;
}

// Each root is tested by itself: (n - 1 - (p + k) / 2) ln(1 + lambda) on p + k - 2j df.
table loading_table(const discriminant_model& model, const eigen_pairs& variates,
                    std::span<const cell> labels) {
  const int p = model.p(), k = model.k();
  scratch<double> p_values;
  for (int j = 1; j <= variates.count(); ++j) {
    const double chi2 = (model.n() - 1 - (p + k) / 2.0) * std::log1p(variates.values[j - 1]);
    p_values.push_back(prb_chi2_upper(chi2, p + k - 2 * j));
  }
  table result = numbered_table({"Variable"}, variates.count());
  add_variable_rows(result, labels, variates.vectors);
  result.add_separator();
  add_figures(result, {"p-value"}, p_values);
  return result;
}

// The rows used, each behind its allocated group; then the further cases, numbered from k + 1.
table score_table(const discriminant_model& model, const matrix& further) {
  const matrix coefficients = canonical_variates(model).vectors;
  table result = table::blank(0, 1 + coefficients.cols());
  for (int i = 0; i < model.n(); ++i) {
    const std::span x = model.cases.col(i);
    add_figures(result, {model.level(allocate(model, x).group)}, arr_tmul_vec(coefficients, x));
  }
  for (int i = 0; i < further.cols(); ++i) {
    add_figures(result, {model.k() + i + 1}, arr_tmul_vec(coefficients, further.col(i)));
  }
  return result;
}

}  // namespace

array_ptr discrim_cmd(const array_handle& data) {
  using enum discrim_output;
  const discrim_options options = read_options(data);
  const discriminant_model model = fit_model(data, options);
  const std::vector<cell> labels = variable_labels(data, options.columns);
  const matrix further =
      options.further_cases ? cases_of(*arr_drop_invalid_rows(*options.further_cases)) : matrix();

  array_ptr result;
  if (options.return_data || options.output == classification || options.output == scores) {
    result = classify(model, options);
    if (options.further_cases) print_allocations(model, further);
  }

  if (options.output == functions) {
    const table coefficients = function_table(model, labels);
    if (options.return_data) return coefficients.to_array(2, 2);
    out_title("Classification function");
    coefficients.print();
  } else if (options.output == loadings) {
    const eigen_pairs variates = canonical_variates(model);
    if (options.return_data) return mat_to_array(variates.vectors);
    out_title("Canonical variate loadings");
    loading_table(model, variates, labels).print();
  } else if (options.output == scores) {
    return score_table(model, further).to_array();
  }
  return result;
}

}  // namespace durvomat
