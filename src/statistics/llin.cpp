// llin: log-linear models of contingency tables.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/arguments.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "statistics/llin_fit.h"
#include "statistics/llin_model.h"
#include "statistics/pearson_test.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// ---- The qualifiers.

constexpr int fewest_iterations = 20;

struct llin_options {
  std::vector<int> factor_columns;
  int count_column;
  int order;
  // Positions in factor_columns, counted from 0, and not the column numbers that the user typed.
  std::vector<factor_set> interactions;
  int widest_term;  // the columns that the factors of a term take in the returned array
  bool times_total;
  int max_iterations;
  bool return_residuals, return_effects;
  double tolerance;

  int factors() const { return static_cast<int>(factor_columns.size()); }
};

// The factors that a row of `inter` names by their columns; whatever is no number is passed over.
factor_set factors_in_row(const array_handle& inter, int row, std::span<const int> factor_columns) {
  factor_set factors;
  for (int j = 1; j <= inter.cols; ++j) {
    const value entry = arr_get(inter, row, j);
    if (!val_is_number(entry)) continue;
    // The fraction is dropped before the search, so 4.7 names column 4. With factor columns {2, 4,
    // 5}, a row holding 4 and 5 becomes {1, 2}.
    const auto found = std::ranges::find(factor_columns, std::trunc(entry));
    if (found == factor_columns.end()) {
      err_raise(error_code::general, "Invalid column number in int");
    }
    factors.push_back(static_cast<int>(found - factor_columns.begin()));
  }
  return factors;
}

// Compares each factor with those after it and reports the first that is not larger. {1, 2, 1}
// fails as a repeat, {0, 2, 1} as out of order.
void require_ascending(const factor_set& factors) {
  for (auto earlier = factors.begin(); earlier != factors.end(); ++earlier) {
    const auto later =
        std::find_if(earlier + 1, factors.end(), [&](int f) { return f <= *earlier; });
    if (later == factors.end()) continue;
    err_raise(error_code::general, *later == *earlier
                                       ? "Same var used twice in interaction specified in int"
                                       : "Vars in int must be in numeric order");
  }
}

// The duplicate test compares the lists as typed, so it misses {0, 1} against {1, 0}; the
// ascending test then rejects the second, and together they let each set in only once. A row
// without numbers gives an empty set, which fails the size test at the latest.
std::vector<factor_set> read_interactions(const array_handle& inter, const llin_options& options) {
  std::vector<factor_set> interactions;
  for (int row = 1; row <= inter.rows; ++row) {
    factor_set factors = factors_in_row(inter, row, options.factor_columns);
    if (std::ranges::count(interactions, factors) > 0) {
      err_raise(error_code::general, "Duplicated interaction specified in int");
    }
    require_ascending(factors);
    interactions.push_back(std::move(factors));
  }
  for (const factor_set& factors : interactions) {
    // All sets of up to `order` factors become terms anyway, and a second copy would make the
    // design's columns dependent.
    if (std::ssize(factors) <= options.order) {
      err_raise(error_code::general, "Number of vars in interactions must be greater than ord");
    }
  }
  return interactions;
}

// The number of factors bounds both ord and mprb, so the factor columns are read first. The
// interactions are translated last because that needs the factor columns and the order.
llin_options read_options(const array_handle& data) {
  require_two_rows(data);
  std::vector<int> all_but_first = one_to(data.cols);
  std::erase(all_but_first, 1);

  llin_options options{};
  options.factor_columns = arg_int_list("xcolumn", any_count, 1, data.cols, all_but_first);
  if (options.factors() < 2) {
    err_raise(error_code::general, "Number of variables must be greater than 1");
  }
  options.count_column = arg_column("ycolumn", data, 1);
  options.order = arg_int("order", 0, options.factors(), 1);
  array_ptr inter = arg_array("inter");
  // An absent array becomes an empty one, so the code below can use its rows and cols without a
  // null test.
  if (!inter) inter = arr_empty();
  if (options.order == 0 && inter->rows == 0) {
    err_raise(error_code::must_specify, "at least 1 interaction if order = 0");
  }
  // Only whether a number was given matters: the default 0 lies outside the accepted range and
  // stands for no.
  options.times_total = arg_int("mprb", 1, options.factors(), 0) != 0;
  options.max_iterations = arg_iterations("maxiter", fewest_iterations);
  options.return_residuals = arg_flag("res");
  options.return_effects = arg_flag("data");
  options.tolerance = arg_real("delta", cmd_settings.tolerance);
  arg_end();
  options.interactions = read_interactions(*inter, options);
  // A row of inter names at most inter->cols factors. With order 1 and three columns in inter the
  // width is 3, and the returned effects have 2 * 3 + 3 = 9 columns.
  options.widest_term = std::max(options.order, inter->cols);
  return options;
}

// ---- Effects.

// A term at one combination of its factors' levels.
struct effect {
  // Points into the model's terms, so the model must outlive the effect and its terms must stay in
  // place.
  const llin_term* term;
  std::vector<int> levels;
  double u = 0;
  value se = val_missing_value;
  value p = val_missing_value;  // one-tailed
};

// An odometer whose last wheel turns fastest; false after the last combination.
bool next_levels(std::vector<int>& levels, std::span<const int> level_counts) {
  for (std::size_t k = levels.size(); k-- > 0;) {
    if (++levels[k] < level_counts[k]) return true;
    // This wheel starts over and the carry goes to the one before it: with counts {2, 3}, {0, 2}
    // becomes {1, 0}. After the last combination all are back at 0.
    levels[k] = 0;
  }
  return false;
}

// Lists the first levels too, although they have no parameters of their own: a 2 x 3 interaction
// has 2 parameters but 6 effects.
scratch<effect> list_effects(const llin_model& model) {
  scratch<effect> effects;
  for (const llin_term& term : model.terms) {
    std::vector<int> levels(term.factors.size());
    do {
      if (std::ssize(effects) == max_rows) vec_too_long();
      effects.push_back({&term, levels});
    } while (next_levels(levels, term.level_counts));
  }
  return effects;
}

// An effect is a contrast c of the parameters, so its variance is c'Vc.
void estimate(effect& e, const llin_estimates& fit, double scale) {
  const llin_contrast contrast = llin_effect_at(*e.term, e.levels);
  double variance = 0;
  for (const int j : contrast.parameters) {
    e.u += scale * contrast.sign * fit.parameters[j];
    // The sign is left out because its square is 1. For the first of three levels u is -(b0 + b1),
    // and the variance is V00 + V11 + 2 V01.
    for (const int i : contrast.parameters) variance += fit.covariance(i, j);
  }
  // Without a positive variance u is kept, while the error and the p-value stay missing.
  if (variance <= 0) return;
  e.se = scale * std::sqrt(variance);
  e.p = prb_normal_upper(std::abs(e.u / e.se));
}

// ---- The results.

// "2-4": the columns of the factors. A main effect shows its column's label at its first level.
cell variables_cell(const effect& e, std::span<const value> labels, const llin_options& options) {
  const factor_set& factors = e.term->factors;
  // Only a one-factor term at its first level has levels equal to {0}. With order 0 such a term
  // can come only from inter, and it shows its column number at each level.
  if (options.order > 0 && e.levels == std::vector{0}) {
    return arr_label_text(labels, options.factor_columns[factors[0]], "");
  }
  std::string text;
  for (const int f : factors) text += std::to_string(options.factor_columns[f]) + "-";
  text.pop_back();
  return text;
}

// "(1,3)"
cell levels_cell(const effect& e) {
  std::string text = "(";
  for (const int level : e.levels) text += std::to_string(level + 1) + ",";
  // Overwrites the last comma. There is always one, since a term has at least one factor.
  text.back() = ')';
  return text;
}

void add_fit_statistics(table& report, const llin_cells& cells, const llin_estimates& fit) {
  // One degree goes to the constant. A full 2 x 3 table with main effects alone has 6 - 1 - (1 +
  // 2) = 2; llin_terms keeps the parameters below the number of cells, so this is never negative.
  const int df = cells.size() - 1 - static_cast<int>(fit.parameters.size());
  const chi_squared_test likelihood{fit.deviance, df};
  chi_squared_test pearson{0, df};
  for (int i = 0; i < cells.size(); ++i) {
    pearson.statistic += pearson_term(cells.counts[i], fit.fitted[i]);
  }
  report.add_row({"GSq: ", likelihood.statistic, "P-Val: ", likelihood.p()});
  report.add_row({"ChiSq: ", pearson.statistic, "P-Val: ", pearson.p()});
  report.add_row({"df: ", df, "#iter:", fit.iterations});
}

void llin_report(std::span<const effect> effects, const llin_cells& cells,
                 const llin_estimates& fit, std::span<const value> labels,
                 const llin_options& options) {
  table report({"Vars", "Levels", "U-Vals", "StdErr", "p-value"});
  report.add_row({"Const", cell(), fit.constant});
  for (const effect& e : effects) {
    report.add_row({variables_cell(e, labels, options), levels_cell(e), e.u, e.se, e.p});
  }
  report.add_separator();
  // With every set of factors in the model, the parameters number one less than the possible cells
  // (1 + 2 + 2 = 5 for 2 x 3), so the fit reproduces the counts and there are no degrees of
  // freedom to test.
  if (options.order == options.factors()) {
    report.add_row({"Dev: ", 0, "#iter:", fit.iterations});
  } else {
    add_fit_statistics(report, cells, fit);
  }
  report.style.line_width = cmd_page_width;
  report.style.summary_row = true;
  report.print();
}

// The positions of each effect's factors and their levels, both from 1 and filled up with zeros;
// then its three figures.
array_ptr effects_array(std::span<const effect> effects, int width) {
  table result = table::blank(0, 2 * width + 3);
  for (const effect& e : effects) {
    // At width 3, factors {0, 2} at levels {1, 0} give 1 3 0 2 1 0. The zeros are unambiguous
    // because positions and levels are stored from 1.
    std::vector<cell> row(2 * width, 0);
    for (std::size_t k = 0; k < e.levels.size(); ++k) {
      row[k] = e.term->factors[k] + 1;
      row[width + k] = e.levels[k] + 1;
    }
    row.insert(row.end(), {e.u, e.se, e.p});
    result.add_row(row);
  }
  return result.to_array();
}

// For each cell, the product over the factors of 1 - (the margin of its level) / N. Under
// independence of two factors, m times this is the variance of the cell's residual.
scratch<double> variance_factors(const llin_cells& cells) {
  const double total = vec_sum(cells.counts);
  scratch<double> products(cells.size(), 1);
  for (int f = 0; f < std::ssize(cells.factors); ++f) {
    scratch<double> margins(cells.factors[f].size());
    for (int i = 0; i < cells.size(); ++i) margins[cells.level(f, i)] += cells.counts[i];
    // Needs a second pass, since a margin is complete only after all cells are added. Margins of
    // 30 and 40 in 100 give 0.7 * 0.6 = 0.42.
    for (int i = 0; i < cells.size(); ++i) products[i] *= 1 - margins[cells.level(f, i)] / total;
  }
  return products;
}

// The factor values, the fitted count, and the raw, Pearson and adjusted residuals of each cell.
array_ptr residuals_array(const llin_cells& cells, const llin_estimates& fit) {
  const int factors = static_cast<int>(cells.factors.size());
  const scratch<double> variance_factor = variance_factors(cells);
  table result = table::blank(0, factors + 4);
  for (int i = 0; i < cells.size(); ++i) {
    std::vector<cell> row;
    for (int f = 0; f < factors; ++f) row.push_back(cells.factors[f].values[cells.level(f, i)]);
    // The fit spread its total over the adjusted counts; taking off what was added to each cell
    // brings the fitted values back to the total of the raw counts.
    const double fitted = fit.fitted[i] - fit.added, residual = cells.counts[i] - fitted;
    row.insert(row.end(), {fitted, residual});
    // The subtraction can leave a fitted value at or below 0, which has no usable root, so the row
    // then ends after the raw residual. Otherwise a count of 30 against 25 has a Pearson residual
    // of 5 / 5 = 1, and a variance factor of 0.25 makes the adjusted one 2.
    if (fitted > 0) {
      const double pearson = residual / std::sqrt(fitted);
      row.insert(row.end(), {pearson, pearson / std::sqrt(variance_factor[i])});
    }
    result.add_row(row);
  }
  return result.to_array();
}

}  // namespace

// The model is kept in a local for the whole call because the effects point into it. The report is
// printed whatever is returned, and the result is null when neither array was asked for.
array_ptr llin_cmd(const array_handle& data) {
  const llin_options options = read_options(data);
  const llin_cells cells = llin_aggregate_cells(data, options.factor_columns, options.count_column);
  const llin_model model = llin_terms(cells, options.order, options.interactions);
  scratch<effect> effects = list_effects(model);

  const llin_estimates fit =
      llin_fit(cells.counts, llin_design(cells, model), options.max_iterations, options.tolerance);
  // Must run once for each effect and before the report, since estimate adds to u. The scale
  // multiplies u and its error alike, so the p-value does not depend on it.
  for (effect& e : effects) estimate(e, fit, options.times_total ? fit.adjusted_total : 1);

  llin_report(effects, cells, fit, arr_column_labels(data), options);
  // The effects win when both arrays are requested.
  if (options.return_effects) return effects_array(effects, options.widest_term);
  return options.return_residuals ? residuals_array(cells, fit) : nullptr;
}

}  // namespace durvomat
