// gee and bgee: generalised estimating equations for rows that come in correlated groups, and
// the best subsets of their variables.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/diagnostics.h"
#include "regression/frame.h"
#include "regression/gee_fit.h"
#include "regression/selection.h"
#include "runtime/arguments.h"
#include "runtime/array_printer.h"
#include "runtime/output.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr int fewest_columns = 3;

// Of an estimated correlation matrix, which is factorised in every iteration.
constexpr double most_correlations = 1e6;

// What the command line asks for. Only one of `fit` and `selection` is filled, depending on the
// mode; the other keeps its defaults.
struct gee_options {
  model_terms terms;
  int group;
  double tolerance;
  gee_family link;
  int exposure;
  bool pool;
  array_ptr pattern;
  correlation_structure structure;
  int mdep, max_iterations;
  binary_coding coding;
  double lambda;
  fit_options fit;
  selection_options selection;
};

void read_correlation(const array_handle& data, gee_options& options) {
  using enum correlation_structure;
  options.pool = arg_switch("pool");
  options.pattern = arg_array("pattern");
  // A pattern given by the user settles the structure, and `corr` is then not read. `mdep` stays 0
  // for any structure but m-dependence, which requested_correlation relies on.
  options.structure = options.pattern ? given : arg_enum("corr", unspecified);
  if (options.structure == m_dependence) options.mdep = arg_int("mdep", 1, data.rows, 1);
}

// Reads the qualifiers in a fixed order, which decides what an abbreviation means, so a new one
// cannot be slipped in just anywhere. The checks that need several of them wait until arg_end.
gee_options read_options(const array_handle& data, model_mode mode) {
  if (data.cols < fewest_columns) err_raise(error_code::insufficient_columns, "at least 3");
  gee_options options{};
  options.terms = reg_read_terms(data, data.cols);
  options.group = arg_column("gcolumn", data, 2);
  options.terms.constant = !arg_switch("noconsant");  // scripts rely on this spelling
  options.tolerance = arg_real("tol", cmd_settings.tolerance);
  options.link = arg_enum("link", gee_family::poisson);
  if (options.link == gee_family::poisson) {
    options.exposure = arg_column("exposure", data, no_column);
  }
  read_correlation(data, options);
  options.max_iterations = arg_iterations("maxnit");
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.fit.read_data();
    options.fit.read_residual();
    options.fit.read_diagnostics(data, options.max_iterations);
    options.fit.read_test(options.terms);
  }
  if (options.link == gee_family::binomial) {
    options.coding = reg_read_coding("success");
  }
  options.lambda = reg_read_lambda();
  arg_end();
  // Passes without effect in selection mode, where the fields it counts still have their defaults.
  options.fit.check_one_result();
  // The constant may be switched off here even without x columns, so an empty model has to be
  // refused. Later code can count on at least one coefficient.
  if (options.terms.count() == 0) err_raise(error_code::must_specify, "xcolumns");
  // Done before anything is built from the terms, so that the model data, the estimates and the
  // selection agree on the columns.
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

void sort_into_groups(grouped_data& cases) {
  // Computed once, before any column moves, because the group codes are themselves rearranged
  // below. The row numbers in it count from 1.
  const scratch<int> order = srt_order(cases.group_codes());
  const auto reorder = [&]<class T>(std::span<T> column) {
    // The copy is needed because writing in place would overwrite values that are still to be
    // read.
    const scratch<T> unsorted(column.begin(), column.end());
    std::ranges::transform(order, column.begin(), [&](int row) { return unsorted[row - 1]; });
  };
  // Whatever is held per row has to move together: the x columns, the required ones and the row
  // numbers that lead back to the data.
  for (int j = 0; j < cases.x.cols(); ++j) reorder(cases.x.col(j));
  for (int j = 0; j < cases.required.cols(); ++j) reorder(cases.required.col(j));
  reorder(std::span(cases.rows));

  // Sorting has made each group one run of rows. Codes 1, 1, 3 give the runs {0, 2} and {2, 1}
  // with the numbers 1 and 3; number 2 is absent when all its rows were dropped. Both lists grow
  // together, so an index into one serves for the other.
  for (int i = 0; i < cases.n(); ++i) {
    const int number = static_cast<int>(cases.group_codes()[i]);
    if (i == 0 || number != cases.group_numbers.back()) {
      cases.groups.push_back({i, 0});
      cases.group_numbers.push_back(number);
    }
    ++cases.groups.back().size;
  }
}

// Builds the cases in the order the fit needs: codes first, then the removal of incomplete rows,
// the checks on what remains, and last the sorting into groups.
grouped_data prepare(const array_handle& data, const gee_options& options) {
  scratch<value> y = arr_column(data, options.terms.y_column);
  if (options.link == gee_family::binomial) {
    y = options.coding.codes(std::move(y));
  }
  const levels found = vec_levels(arr_column(data, options.group), present_classes);
  scratch<value> codes(found.of_row.begin(), found.of_row.end());
  // Code 0 marks a row without a group. Made missing, it is dropped by the listwise treatment like
  // any other incomplete row.
  std::ranges::replace(codes, 0.0, val_missing_value);

  grouped_data cases{reg_model_data(data, options.terms, missing_treatment::listwise,
                                    {y, arr_column_or(data, options.exposure, 1), codes})};
  // Comes before the minimum below, which needs at least one row; the model has one coefficient or
  // more, so this check guarantees it.
  if (cases.n() < options.terms.count()) err_raise(error_code::insufficient_rows);
  if (options.link == gee_family::poisson &&
      (std::ranges::min(cases.y()) < 0 || std::ranges::min(cases.exposures()) <= 0)) {
    err_raise(error_code::invalid_value, "y or exposure column");
  }
  cases.link = options.link;
  // Counts the groups of the whole data, including those that lost all their rows, so that the
  // influence array has a row for each.
  cases.data_groups = found.size();
  sort_into_groups(cases);
  return cases;
}

// An unspecified correlation has one parameter for each pair of positions, so the groups must
// match in size. If no two neighbours differ, all sizes are equal, and looking at the first is
// enough for the second check: a single row has no pairs.
void check_equal_sizes(std::span<const row_run> groups) {
  const auto unequal = std::ranges::adjacent_find(groups, std::not_equal_to(), &row_run::size);
  if (unequal != groups.end()) {
    err_raise(error_code::general, "Unequal block sizes (" + std::to_string(unequal[0].size) + ' ' +
                                       std::to_string(unequal[1].size) + "), unable to estimate");
  }
  if (groups[0].size < 2) {
    err_raise(error_code::general, "Block sizes too small, unable to estimate");
  }
}

// Takes the leading block of the pattern, as large as the largest group. A bigger pattern is
// accepted, and cells outside the block may be missing.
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
  // A lag beyond the largest group has no pairs, so the number is cut to that size.
  const int lags = std::min(options.mdep, largest);
  // Multiplied as double, since 50000 * 50000 would overflow an int. An unspecified structure
  // passes with groups of 1000 rows and fails with 1001. Structures without lags give a product of
  // 0 and pass.
  if (static_cast<double>(largest) * (unspecified ? largest : lags) > most_correlations) {
    err_raise(error_code::general, "Block sizes too large, unable to estimate");
  }
  return {.structure = options.structure,
          .coefficients = options.terms.count(),
          .pool = options.pool,
          .lags = lags,
          .given = options.pattern ? given_pattern(*options.pattern, largest) : matrix()};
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
  // The exponential of a coefficient is a ratio under the logit and log links, but not under the
  // linear one.
  if (options.link != gee_family::linear) {
    columns.add_ratios(
        {options.link == gee_family::binomial ? "Odds" : "IDR", "95%", "CI", prb_z_95});
  }
  // A printed table gets a caption with each figure, a returned one the bare number.
  const auto entry = [&](std::string_view caption, double figure) {
    return options.fit.prints_table() ? labelled(caption, figure) : cell(figure);
  };
  // `n:` counts groups, not rows, and `s:` is the root of the scale.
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
      // Shows the number of lags in use, which can be smaller than the `mdep` asked for.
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
  // Indexed by the link, so the names must stay in the order of gee_family.
  constexpr std::array family_names{"Linear", "Binomial", "Poisson"};
  if (mode == model_mode::fit) out_putline();
  out_puts(family_names[static_cast<int>(options.link)]);
  out_putline(" Generalised Estimating Equations");
  out_putline("Response: " + arr_label_text(labels, options.terms.y_column));
  out_putline("   Corr: " + structure_name(model, mode));
}

// An unspecified structure is shown as its whole matrix, the others as a list of parameters; with
// no parameters nothing is printed.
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

// Runs from options to data, correlation model and fit, then splits: a selection hands the
// estimates to reg_select and returns, while a plain fit goes on to residuals or influence, the
// table and reg_conclude.
array_ptr gee_cmd(const array_handle& data, model_mode mode) {
  const gee_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  const grouped_data cases = prepare(data, options);
  const correlation_model model = requested_correlation(options, cases);
  const gee_fit fit =
      gee_solve(cases, model, {options.max_iterations, options.tolerance, options.lambda});
  // Has to precede the output, since standard errors and Wald statistics need positive variances.
  check_variances(terms, fit.reported);
  const scratch<value> labels = arr_column_labels(data);
  if (mode == model_mode::select) {
    print_heading(options, labels, model, mode);
    return reg_select(options.selection, terms, fit.reported, cases.group_count());
  }

  // Stays null unless residuals or influence are asked for; check_one_result has ruled out both at
  // once.
  array_ptr requested;
  if (options.fit.residual) {
    requested = reg_residual_array(cases, fit.at.rows.means, fit.at.rows.residuals);
  }
  if (options.fit.influence) {
    // Each refit starts from the full fit's coefficients, which are near the answer, and takes at
    // most `influence` steps. Its argument is an index into cases.groups, in step with the
    // group_numbers passed as units.
    const auto refit = [&](int c) {
      return gee_refit_without(c, cases, model, fit.reported.b,
                               {options.fit.influence, options.tolerance});
    };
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
