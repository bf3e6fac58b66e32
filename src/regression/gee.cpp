// gee and bgee: generalised estimating equations for rows that come in correlated groups (Liang and
// Zeger, 1986), and the best subsets of their variables.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/cholesky.h"
#include "numeric/distributions.h"
#include "numeric/lu.h"
#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/diagnostics.h"
#include "regression/frame.h"
#include "regression/newton.h"
#include "regression/selection.h"
#include "regression/working_correlation.h"
#include "runtime/arguments.h"
#include "runtime/array_printer.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr int fewest_columns = 3;
constexpr double largest_predictor = 76;
constexpr int first_correlated_iteration = 7;  // at the latest
constexpr double score_tolerance_factor = 100;

// A robust variance below this share of the model's own is the rounding error of a sum that is 0.
constexpr double least_variance_share = 1e-14;

// And so is a score below this share of its terms.
constexpr double least_score_share = 1e-11;

// Of an estimated correlation matrix, which is factorised in every iteration.
constexpr double most_correlations = 1e6;

// The values of the `link` qualifier.
enum class family { linear = 0, binomial = 1, poisson = 2 };

struct gee_options {
  model_terms terms;
  int group;
  double tolerance;
  family link;
  int exposure;
  bool pool;
  array_ptr pattern;
  correlation_structure structure;
  int mdep, maxnit;
  binary_coding coding;
  double lambda;
  fit_options fit;
  selection_options selection;
};

void read_correlation(const array_handle& data, gee_options& options) {
  using enum correlation_structure;
  options.pool = arg_switch("pool");
  options.pattern = arg_array("pattern");
  options.structure = options.pattern ? given : arg_enum("corr", unspecified);
  if (options.structure == m_dependence) options.mdep = arg_int("mdep", 1, data.rows, 1);
}

gee_options read_options(const array_handle& data, model_mode mode) {
  if (data.cols < fewest_columns) err_raise(error_code::insufficient_columns, "at least 3");
  gee_options options{};
  options.terms = reg_read_terms(data, data.cols);
  options.group = arg_column("gcolumn", data, 2);
  options.terms.constant = !arg_switch("noconsant");  // scripts rely on this spelling
  options.tolerance = arg_real("tol", cmd_settings.tolerance);
  options.link = arg_enum("link", family::poisson);
  if (options.link == family::poisson) options.exposure = arg_column("exposure", data, no_column);
  read_correlation(data, options);
  options.maxnit = arg_iterations("maxnit");
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.fit.read_data();
    options.fit.read_residual();
    options.fit.read_diagnostics(data, options.maxnit);
    options.fit.read_test(options.terms);
  }
  if (options.link == family::binomial) {
    options.coding = reg_read_coding("success");
  }
  options.lambda = reg_read_lambda();
  arg_end();
  options.fit.check_one_result();
  if (options.terms.count() == 0) err_raise(error_code::must_specify, "xcolumns");
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

// Its rows are in the order of the groups, and in the data's order within each.
struct grouped_data : model_data {
  family link;
  scratch<row_run> groups;     // those that have a model row
  scratch<int> group_numbers;  // their positions, from 1, among all groups of the data
  int data_groups;

  std::span<const double> y() const { return required.col(0); }
  std::span<const double> exposures() const { return required.col(1); }
  std::span<const double> group_codes() const { return required.col(2); }
  int group_count() const { return static_cast<int>(groups.size()); }
};

void sort_into_groups(grouped_data& cases) {
  const scratch<int> order = srt_order(cases.group_codes());
  const auto reorder = [&]<class T>(std::span<T> column) {
    const scratch<T> unsorted(column.begin(), column.end());
    std::ranges::transform(order, column.begin(), [&](int row) { return unsorted[row - 1]; });
  };
  for (int j = 0; j < cases.x.cols(); ++j) reorder(cases.x.col(j));
  for (int j = 0; j < cases.required.cols(); ++j) reorder(cases.required.col(j));
  reorder(std::span(cases.rows));

  for (int i = 0; i < cases.n(); ++i) {
    const int number = static_cast<int>(cases.group_codes()[i]);
    if (i == 0 || number != cases.group_numbers.back()) {
      cases.groups.push_back({i, 0});
      cases.group_numbers.push_back(number);
    }
    ++cases.groups.back().size;
  }
}

grouped_data prepare(const array_handle& data, const gee_options& options) {
  scratch<value> y = arr_column(data, options.terms.y_column);
  if (options.link == family::binomial) {
    y = options.coding.codes(std::move(y));
  }
  const levels found = vec_levels(arr_column(data, options.group), present_classes);
  scratch<value> codes(found.of_row.begin(), found.of_row.end());
  std::ranges::replace(codes, 0.0, val_missing_value);

  grouped_data cases{reg_model_data(data, options.terms, missing_treatment::listwise,
                                    {y, arr_column_or(data, options.exposure, 1), codes})};
  if (cases.n() < options.terms.count()) err_raise(error_code::insufficient_rows);
  if (options.link == family::poisson &&
      (std::ranges::min(cases.y()) < 0 || std::ranges::min(cases.exposures()) <= 0)) {
    err_raise(error_code::invalid_value, "y or exposure column");
  }
  cases.link = options.link;
  cases.data_groups = found.size();
  sort_into_groups(cases);
  return cases;
}

void check_equal_sizes(std::span<const row_run> groups) {
  const auto unequal = std::ranges::adjacent_find(groups, std::not_equal_to(), &row_run::size);
  if (unequal != groups.end()) {
    err_raise(error_code::general, "Unequal block sizes (" + std::to_string(unequal[0].size) + ' ' +
                                       std::to_string(unequal[1].size) + "), unable to estimate");
  }
  if (groups[0].size < 2)
    err_raise(error_code::general, "Block sizes too small, unable to estimate");
}

matrix given_pattern(const array_handle& pattern, int size) {
  if (pattern.rows < size || pattern.cols < size) {
    err_raise(error_code::general, "User specified correlation pattern dimension less than data");
  }
  matrix used(size, size);
  for (int j = 0; j < size; ++j) {
    std::copy_n(arr_column(pattern, j + 1).begin(), size, used.col(j).begin());
  }
  if (!std::ranges::all_of(used.cells(), val_is_number)) {
    err_raise(error_code::qualifier_value, "pattern");
  }
  return used;
}

correlation_model requested_correlation(const gee_options& options, const grouped_data& cases) {
  const int largest = largest_size(cases.groups);
  const bool unspecified = options.structure == correlation_structure::unspecified;
  if (unspecified) check_equal_sizes(cases.groups);
  const int lags = std::min(options.mdep, largest);
  if (static_cast<double>(largest) * (unspecified ? largest : lags) > most_correlations) {
    err_raise(error_code::general, "Block sizes too large, unable to estimate");
  }
  return {.structure = options.structure,
          .coefficients = options.terms.count(),
          .pool = options.pool,
          .lags = lags,
          .given = options.pattern ? given_pattern(*options.pattern, largest) : matrix()};
}

// ---- The equations.

struct fitted_rows {
  scratch<double> means;
  scratch<double> deviations;  // the root of the variance function v(mean)
  scratch<double> residuals;   // (y - mean) / deviation
};

// The rows outside the groups keep zeros, and so add nothing to any sum.
fitted_rows fitted_at(const grouped_data& cases, std::span<const row_run> groups,
                      std::span<const double> b) {
  const scratch<double> predictors = arr_mul_vec(cases.x, b), zeros(cases.n());
  fitted_rows rows{zeros, zeros, zeros};
  for (const row_run& group : groups) {
    for (int i = group.first; i < group.first + group.size; ++i) {
      const double eta = predictors[i];
      if (!val_is_number(eta) || (cases.link != family::linear && eta > largest_predictor)) {
        err_raise(error_code::overflow, "fitted value too high, try scaling the data");
      }
      double mean = eta, variance = 1;
      if (cases.link == family::poisson) {
        mean = variance = cases.exposures()[i] * std::exp(eta);
      } else if (cases.link == family::binomial) {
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

struct equations {
  fitted_rows rows;
  working_correlation correlation;
  matrix group_scores;  // a row u_c for each group; the score U is their sum
  matrix information;
  double divisor;  // of both
};

// With Z = diag(deviations) X, group c adds u_c = Z' inverse(R) r to the score and Z' inverse(R) Z
// to the information. For correlated counts both are divided by the scale, which matters only to
// the test of convergence.
equations equations_at(const grouped_data& cases, std::span<const row_run> groups,
                       const correlation_model& model, std::span<const double> b) {
  fitted_rows rows = fitted_at(cases, groups, b);
  working_correlation correlation(model, groups, rows.residuals);
  const bool scaled = cases.link != family::linear && correlation.scale() > 0 &&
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

std::string figures_text(std::span<const double> figures, std::string_view separator) {
  std::string text;
  for (const double figure : figures) {
    if (!text.empty()) text += separator;
    text += field_value(val_stored(val_number_or_missing(figure)));
  }
  return text;
}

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
    const equations at = equations_at(cases, groups, model, b);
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

struct gee_fit {
  estimates reported;
  equations at;  // those coefficients
  int iterations;
};

// The sandwich A M A', with A the inverse information and M the sum of u_c u_c'.
matrix robust_covariance(const equations& at) {
  const matrix inverse = inverse_information(at.information);
  matrix covariance = arr_crossprod(arr_mul(at.group_scores, mat_transpose(inverse)));
  for (int j = 0; j < covariance.cols(); ++j) {
    const double by_model = inverse(j, j) * at.correlation.scale() / at.divisor;
    if (covariance(j, j) < least_variance_share * by_model) covariance(j, j) = 0;
  }
  return covariance;
}

// The residuals say nothing of the correlation until the means are roughly right, so the first
// iterations assume independence.
gee_fit fit_model(const gee_options& options, const grouped_data& cases,
                  const correlation_model& requested) {
  const correlation_model independent{.coefficients = requested.coefficients, .pool = options.pool};
  scoring fit{cases, cases.groups, options.tolerance, scratch<double>(requested.coefficients),
              options.lambda};
  bool warming_up = requested.structure != independent.structure;
  int iteration = 1;
  for (; iteration <= options.maxnit; ++iteration) {
    if (iteration == first_correlated_iteration) warming_up = false;
    if (!fit.iterate(warming_up ? independent : requested)) continue;
    if (!warming_up) break;
    warming_up = false;
  }
  if (iteration > options.maxnit) err_raise(warning_code::no_convergence, options.maxnit);

  equations at = equations_at(cases, cases.groups, requested, fit.b);
  estimates reported{std::move(fit.b), robust_covariance(at)};
  return {std::move(reported), std::move(at), iteration};
}

scratch<double> coefficients_without(int group, const gee_options& options,
                                     const grouped_data& cases, const correlation_model& model,
                                     const gee_fit& fit) {
  scratch<row_run> others = cases.groups;
  others.erase(others.begin() + group);
  scoring refit{cases, others, options.tolerance, fit.reported.b};
  for (int step = 0; step < options.fit.influence; ++step) {
    if (refit.iterate(model)) break;
  }
  return std::move(refit.b);
}

// ---- The results.

void check_variances(const model_terms& terms, const estimates& fit) {
  for (int j = 0; j < fit.count(); ++j) {
    if (fit.covariance(j, j) > 0) continue;
    if (j < terms.constant) err_raise(error_code::general, "ill conditioned variance matrix");
    err_raise(error_code::singular_variable, terms.x_columns[j - terms.constant]);
  }
}

table make_table(const gee_options& options, std::span<const value> labels,
                 const grouped_data& cases, const gee_fit& fit) {
  coefficient_table columns(reg_coefficient_names(options.terms, labels),
                            options.fit.shows_names(labels), fit.reported);
  if (options.link != family::linear) {
    columns.add_ratios({options.link == family::binomial ? "Odds" : "IDR", "95%", "CI", prb_z_95});
  }
  const auto entry = [&](std::string_view caption, double figure) {
    return options.fit.prints_table() ? labelled(caption, figure) : cell(figure);
  };
  table result = columns.finish({entry("n:", cases.group_count()),
                                 entry("s:", std::sqrt(fit.at.correlation.scale())), cell(),
                                 entry("#iter:", fit.iterations)});
  result.style.summary_row = true;
  return result;
}

std::string structure_name(const correlation_model& model, model_mode mode) {
  switch (model.structure) {
    case correlation_structure::exchangeable:
      return "Exchangeable";
    case correlation_structure::m_dependence:
      return std::to_string(model.lags) + "-Dependence";
    case correlation_structure::independence:
      return mode == model_mode::select ? "Independance" : "Independence";
    case correlation_structure::unspecified:
      return "Unspecified";
    case correlation_structure::given:
      break;
  }
  return "Given";
}

void print_heading(const gee_options& options, std::span<const value> labels,
                   const correlation_model& model, model_mode mode) {
  constexpr std::array family_names{"Linear", "Binomial", "Poisson"};
  if (mode == model_mode::fit) out_putline();
  out_puts(family_names[static_cast<int>(options.link)]);
  out_putline(" Generalised Estimating Equations");
  out_putline("Response: " + arr_label_text(labels, options.terms.y_column));
  out_putline("   Corr: " + structure_name(model, mode));
}

void print_correlation(correlation_structure structure, const working_correlation& correlation) {
  const std::string caption = "Estimate of common correlation";
  const std::span parameters = correlation.parameters();
  if (structure == correlation_structure::unspecified) {
    out_putline(caption);
    out_array(*mat_to_array(correlation.pattern()));
  } else if (!parameters.empty()) {
    out_putline(caption + (parameters.size() > 1 ? "s " : " ") + figures_text(parameters, ", "));
  }
}

}  // namespace

array_ptr gee_cmd(const array_handle& data, model_mode mode) {
  const gee_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  const grouped_data cases = prepare(data, options);
  const correlation_model model = requested_correlation(options, cases);
  const gee_fit fit = fit_model(options, cases, model);
  check_variances(terms, fit.reported);
  const scratch<value> labels = arr_column_labels(data);
  if (mode == model_mode::select) {
    print_heading(options, labels, model, mode);
    return reg_select(options.selection, terms, fit.reported, cases.group_count());
  }

  array_ptr requested;
  if (options.fit.residual)
    requested = reg_residual_array(cases, fit.at.rows.means, fit.at.rows.residuals);
  if (options.fit.influence) {
    const auto refit = [&](int c) { return coefficients_without(c, options, cases, model, fit); };
    requested = reg_influence(fit.reported, refit, cases.group_numbers, cases.data_groups,
                              terms.x_columns, labels);
  }
  const table coefficients = make_table(options, labels, cases, fit);
  if (options.fit.prints_table()) {
    print_heading(options, labels, model, mode);
    coefficients.print();
    print_correlation(model.structure, fit.at.correlation);
  }
  return reg_conclude(options.fit, fit.reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
