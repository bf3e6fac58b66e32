// anova and twoway: the analysis of variance of a response that is laid out as a table.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/anova_fit.h"
#include "statistics/commands.h"
#include "statistics/rank_tests.h"

namespace durvomat {
namespace {

// The `data` qualifier.
enum class wanted { nothing = 0, table_returned = 1, effects_printed = 2, effects_returned = 3 };

// The defaults stand for whatever read_options does not ask for, so a one-way analysis has one
// replicate, one level and no interaction.
struct twoway_options {
  bool two_way;
  std::vector<int> columns;
  bool rank_test, mixed_model;
  int replicates = 1;
  bool interaction = false;
  int levels = 1;
  int max_sweeps = 0;  // a one-way analysis needs none
  wanted extra = wanted::nothing;
  bool residuals = false;
};

// The qualifiers asked for depend on those already read: the replicates and the sweeps only for
// two ways, the interaction and the levels only if no rank test is wanted as well. So `test` has
// to be read before them.
twoway_options read_options(const array_handle& data, anova_layout layout) {
  twoway_options options{
      .two_way = layout == anova_layout::two_way,
      .columns = arg_columns("columns", data),
      .rank_test = arg_switch("test"),
      .mixed_model = arg_switch("random"),
  };
  if (options.two_way) {
    options.replicates = arg_int("nreplicates", 1, data.rows, 1);
    if (!options.rank_test) {
      options.interaction = arg_switch("interaction");
      options.levels = arg_int("levels", 1, static_cast<int>(options.columns.size()), 1);
    }
    options.max_sweeps = arg_iterations("maxnit");
  }
  options.extra = arg_enum("data", wanted::effects_returned);
  if (!options.rank_test) options.residuals = arg_switch("residual");
  arg_end();
  return options;
}

// ---- The analysis.

anova_model choose_model(const twoway_options& options, int rows) {
  // Levels cannot be combined with replicates or interaction; there is no model for it below.
  if (options.levels > 1 && (options.interaction || options.replicates > 1)) {
    err_raise(error_code::qualifier_value, "nrep or inter with level");
  }
  // Rows and columns must divide evenly: 12 rows allow 3 replicates but not 5, and 6 columns allow
  // 2 levels but not 4. A one-way analysis passes, since both divisors are 1.
  if (rows % options.replicates != 0 || std::ssize(options.columns) % options.levels != 0) {
    err_raise(error_code::qualifier_value, "nrep or level");
  }
  if (!options.two_way) return anova_model::columns;
  if (options.levels > 1) return anova_model::with_levels;
  if (!options.interaction) return anova_model::additive;
  // Without replicates a cell has one number at most, which leaves no variation within cells to
  // test a full interaction against. The request then becomes Tukey's test, which spends a single
  // degree of freedom.
  return options.replicates > 1 ? anova_model::interaction : anova_model::nonadditivity;
}

// Holds references to the data and the options, so both must outlive it. The degrees of freedom
// and the fit are filled in by analyse, in that order, after the layout is built.
struct analysis {
  const array_handle& data;
  const twoway_options& options;
  anova_model model;
  classified_numbers layout;
  int additive_df = 0, residual_df = 0;  // of the residuals after rows and columns; of the model
  anova_fit fit;

  // Column block b goes by entry b of the column list, even when blocks hold several entries.
  int column_of_block(int b) const { return options.columns[b - 1]; }
};

// Dropped columns are reported by their number in the data, which is looked up in the column list;
// rows and levels go by their block number.
void report_dropped(const analysis& a) {
  const auto report = [](const std::string& what, int number) {
    out_putline("whole " + what + " missing at " + what + " " + std::to_string(number) +
                " , so ignored");
  };
  for (const int block : a.layout.rows.dropped) report("row", block);
  for (const int block : a.layout.columns.dropped) report("column", a.column_of_block(block));
  for (const int level : a.layout.levels.dropped) report("level", level);
}

// Errors 17 and 20 for a layout that is too small for its model.
void count_degrees_of_freedom(analysis& a) {
  const int n = a.layout.size(), r = a.layout.rows.size(), c = a.layout.columns.size();
  const int levels = a.layout.levels.size();
  if (c < 2 || (a.model == anova_model::with_levels && levels < 2)) {
    err_raise(error_code::insufficient_columns, "at least 2 column or level");
  }
  // Rows and columns together use r + c parameters, less one for each part of the layout that is
  // not connected to the others. A full table of 3 rows and 4 columns is one part and leaves 12 -
  // 3 - 4 + 1 = 6.
  a.additive_df = n - r - c + separate_parts(a.layout);
  // One-way residuals lose one degree per column and those of the interaction model one per filled
  // cell. The other models start from the additive df and lose levels - 1, which is nothing for a
  // single level.
  a.residual_df = a.model == anova_model::columns       ? n - c
                  : a.model == anova_model::interaction ? n - filled_cells(a.layout)
                                                        : a.additive_df - (levels - 1);
  // Tukey's term is not yet taken off residual_df, so 2 are needed here to leave 1 for its error.
  const int fewest_df = a.model == anova_model::nonadditivity ? 2 : 1;
  if ((a.options.two_way && r < 2) || a.residual_df < fewest_df) {
    err_raise(error_code::insufficient_rows);
  }
}

// choose_model runs before the layout is built, so the replicates and levels are known to divide
// evenly by then. Dropped rows and columns are reported before the degrees of freedom are counted,
// so the user sees them even when the layout then proves too small.
analysis analyse(const array_handle& data, const twoway_options& options) {
  analysis a{data, options, choose_model(options, data.rows),
             twoway_layout(data, options.columns, options.replicates, options.levels)};
  report_dropped(a);
  count_degrees_of_freedom(a);
  a.fit = twoway_fit(a.layout, a.model, options.max_sweeps);
  return a;
}

// ---- The table of the analysis of variance.

struct variation {
  double ss;
  int df;

  // A NaN sum of squares also fails the comparison, so it counts as not existing.
  bool exists() const { return df >= 1 && ss >= 0; }
  value mean_square() const { return exists() ? ss / df : val_missing_value; }
};

value f_ratio(variation effect, variation error) {
  // An error sum of squares of 0 would divide by zero, so a perfect fit has no F.
  if (!effect.exists() || !error.exists() || error.ss == 0) return val_missing_value;
  return val_number_or_missing(effect.mean_square() / error.mean_square());
}

value f_p_value(variation effect, variation error) {
  return prb_f_upper(effect.df, error.df, f_ratio(effect, error));
}

// What a larger model takes from the residual variation of a smaller one.
variation explained(variation before, variation after) {
  return {ss_without(before.ss, after.ss), std::max(before.df - after.df, 0)};
}

// The residual variation of each model on the way, and the effects that lie between them.
struct decomposition {
  explicit decomposition(const analysis& a)
      : total{a.fit.total_ss, a.layout.size() - 1},
        within_rows{a.fit.within_rows_ss, a.layout.size() - a.layout.rows.size()},
        within_columns{a.fit.within_columns_ss, a.layout.size() - a.layout.columns.size()},
        additive{a.fit.additive_ss, a.additive_df},
        residual{a.fit.residual_ss, a.residual_df} {}

  variation rows() const { return explained(total, within_rows); }
  variation columns() const { return explained(total, within_columns); }
  variation rows_adjusted() const { return explained(within_columns, additive); }
  variation columns_adjusted() const { return explained(within_rows, additive); }
  variation beyond_additive() const { return explained(additive, residual); }

  variation total, within_rows, within_columns, additive, residual;
};

// "Column|Row": the effect of columns, given rows.
std::string given(std::string effect, std::string_view others) {
  return (effect += glyph::upright) += others;
}

// Its last cell is the residual standard deviation.
table twoway_table(const analysis& a, const decomposition& d) {
  table result({"Effect", "Sum of Sq", "df", "MS", "p-value"});
  // Each effect is tested against the residuals of the model that includes it, so the error term
  // changes from line to line. Plain rows are set against the variation within rows, adjusted rows
  // and columns against the additive residuals.
  const auto add = [&](const std::string& name, variation effect, variation error) {
    result.add_row({name, effect.ss, effect.df, effect.mean_square(), f_p_value(effect, error)});
  };
  if (a.model == anova_model::columns) {
    add("Column", d.columns(), d.within_columns);
  } else {
    add("Row", d.rows(), d.within_rows);
    add(given("_Row", "Column"), d.rows_adjusted(), d.additive);
    add(given("Column", "Row"), d.columns_adjusted(), d.additive);
  }
  if (a.model == anova_model::interaction) {
    add("Interaction", d.beyond_additive(), d.residual);
  } else if (a.model == anova_model::with_levels) {
    add(given("Level", "Row,Col"), d.beyond_additive(), d.residual);
  } else if (a.model == anova_model::nonadditivity) {
    const variation tukey{a.fit.nonadditivity_ss, 1};
    // The error is what the additive residuals keep after Tukey's term is taken out, so it has one
    // degree of freedom less than the "Residual" line.
    add("_Tukey", tukey, explained(d.additive, tukey));
  }
  const double error_ms = d.residual.mean_square();
  result.add_row({"Residual", d.residual.ss, d.residual.df, error_ms, std::sqrt(error_ms)});
  return result;
}

// Takes the table by value, because the label "s:" put into its last cell is for print only; the
// caller's table keeps the plain number and can still be returned.
void print_table(const analysis& a, table shown) {
  constexpr int count_width = 5;
  // Widened before multiplying, so that the product cannot overflow an int. With 12 rows, 3
  // columns, 1 level and 34 numbers used, 2 are missing. Dropped columns and levels do not count,
  // but dropped rows do, as data.rows covers them all.
  const std::int64_t cells =
      std::int64_t{a.data.rows} * a.layout.columns.size() * a.layout.levels.size();
  out_putline();
  out_puts(a.options.two_way ? "Two-way ANOVA" : "One-way ANOVA");
  out_puts(" - Number of missing values:");
  out_int(cells - a.layout.size(), count_width, justify::left);
  out_puts("\n\n");
  shown.put(shown.rows(), shown.cols(), labelled("s:", shown.get(shown.rows(), shown.cols())));
  shown.print();
}

// ---- The lines below the table.

std::string figure_field(double figure, int width = 10, int max_length = 10) {
  return field_value(val_number_or_missing(figure),
                     {.width = width, .max_length = max_length, .side = justify::left});
}

// With a random factor, the main effects are tested against the interaction.
void print_mixed_model(const decomposition& d) {
  // The interaction's variation is captured once as the error of both tests, in place of the
  // residual used in the main table.
  const auto print = [error = d.beyond_additive()](const std::string& name, variation effect) {
    out_putline(name + figure_field(f_ratio(effect, error), 10, 9) +
                "p-value:" + figure_field(f_p_value(effect, error), 6, 5));
  };
  out_putline();
  print("Row/Inter    :", d.rows());
  print(given("Col", "Row/Inter:"), d.columns_adjusted());
}

// Intraclass correlations: of a row's mean over the columns, and of a single column.
void print_reliability(const decomposition& d, int columns) {
  // Without residual variation the ratio below would divide by zero, so no line is printed.
  if (d.residual.ss == 0) return;
  // With mean squares 12 for rows and 3 for the residual, the excess is 3: the total reliability
  // is 3 / 4 = 0.75 and, over 4 columns, the single one is 3 / 7, about 0.43. Both turn negative
  // when rows vary less than the residual.
  const double excess = d.rows().mean_square() / d.residual.mean_square() - 1;
  out_putline("Reliability Total:" + figure_field(excess / (excess + 1)) +
              "Single:" + figure_field(excess / (excess + columns)));
}

void print_f_test(std::string_view name, value f, int df1, std::optional<int> df2) {
  out_puts(name);
  out_puts(" F:" + val_format(f) + " df:" + std::to_string(df1) + ",");
  // Without a second df the missing value is printed in its place, and the p-value is asked for
  // with 0.
  out_puts(df2 ? std::to_string(*df2) : val_format(val_missing_value));
  out_putline(" p-value:" + val_format(prb_f_upper(df1, df2.value_or(0), f)));
}

// Levene's test: the one-way analysis of the absolute deviations from the column means.
void print_levene_test(const analysis& a) {
  // In a one-way fit the residuals are the deviations from the column means, so they only need
  // their signs removed. The column classes are reused unchanged, hence residual_df, n - c, holds
  // for this analysis too.
  classified_numbers deviations{.numbers = a.fit.residuals, .columns = a.layout.columns};
  for (double& x : deviations.numbers) x = std::abs(x);
  const anova_fit fit = twoway_fit(deviations, anova_model::columns, 1);
  // Judged by the data's own spread: when all deviations are equal, theirs is only rounding too.
  const variation within{is_rounding(fit.residual_ss, a.fit) ? 0 : fit.residual_ss, a.residual_df};
  const variation between = explained({fit.total_ss, a.layout.size() - 1}, within);
  print_f_test("Test for equality of variance", f_ratio(between, within), between.df, within.df);
}

// Welch (1951): the means are weighted by w = n / s^2. With L = sum of (1 - w / W)^2 / (n - 1),
// df = (k^2 - 1) / (3 L) and F = sum of w (mean - weighted mean)^2 / (k - 1) / (1 + 2 (k - 2) /
// (3 df)).
void print_welch_test(const analysis& a) {
  constexpr std::string_view name = "Unequal variance Welch Test";
  const int k = a.layout.columns.size();
  scratch<moments_record> groups;
  // The numbers lie column after column, so a running offset and the counts cut out each column.
  for (std::size_t first = 0; const int count : a.layout.columns.counts) {
    groups.push_back(sta_vec_moments(std::span(a.layout.numbers).subspan(first, count)));
    // A constant column would have an infinite weight, so the test stops here and prints a missing
    // F and no second df.
    if (groups.back().ss == 0) return print_f_test(name, val_missing_value, k - 1, std::nullopt);
    first += count;
  }

  // n / s^2 with s^2 = ss / (n - 1) written out: for n = 3 and ss = 2 the weight is 3. The 1.0
  // keeps the product out of int arithmetic.
  const auto weight = [](const moments_record& m) { return m.n * (m.n - 1.0) / m.ss; };
  double total_weight = 0, centre = 0, between = 0, lambda = 0;
  // Three passes, since the shares need the total weight and the squared distances need the
  // finished centre.
  for (const moments_record& m : groups) total_weight += weight(m);
  for (const moments_record& m : groups) centre += weight(m) / total_weight * m.mean;
  for (const moments_record& m : groups) {
    between += weight(m) * std::pow(m.mean - centre, 2) / (k - 1);
    lambda += std::pow(1 - weight(m) / total_weight, 2) / (m.n - 1);
  }
  // For two columns this is 1 / lambda, the same df as in the unpooled t-test, and the correction
  // of F drops out because k - 2 is 0, so F is the square of that t.
  const double df = (k * k - 1) / (3 * lambda);
  print_f_test(name, val_number_or_missing(between / (1 + 2 * (k - 2) / (3 * df))), k - 1,
               val_to_int(std::floor(df + 0.5), INT_MAX));
}

void print_closing_lines(const analysis& a, const decomposition& d) {
  if (a.model == anova_model::interaction && a.options.mixed_model) print_mixed_model(d);
  out_title("The overall mean:" + figure_field(a.fit.mean));
  if (a.options.two_way) {
    // The one-way tests need two numbers in every column, because the Welch test divides by n - 1.
    // A single shorter column leaves out both of them.
    print_reliability(d, a.layout.columns.size());
  } else if (std::ranges::min(a.layout.columns.counts) >= 2) {
    print_levene_test(a);
    print_welch_test(a);
  }
  out_putline();
}

// ---- Effects and residuals.

std::vector<cell> cells_after(std::vector<cell> row, const auto& items) {
  row.insert(row.end(), items.begin(), items.end());
  return row;
}

// Only the blocks that were kept are named, in their order in the layout, so the names line up
// with the column effects.
std::vector<cell> column_names(const analysis& a) {
  const scratch<value> labels = arr_column_labels(a.data);
  std::vector<cell> names;
  for (const int block : a.layout.columns.origins) {
    names.push_back(label_or_number(labels, a.column_of_block(block)));
  }
  return names;
}

// Row class i: its effect, then its interactions.
std::vector<cell> interaction_row(const anova_fit& fit, int i) {
  std::vector<cell> row{fit.row_effects[i]};
  for (int j = 0; j < fit.interactions.cols(); ++j) row.push_back(fit.interactions(i, j));
  return row;
}

void twoway_print_interaction(const analysis& a) {
  // Two heading rows and two leading columns frame the interactions: the column effects run along
  // the second row and the row effects down the second column, where the headings "Row" and
  // "Effect" meet.
  table shown(cells_after({cell{}, "Column"}, column_names(a)));
  shown.add_row(cells_after({"Row", "Effect"}, a.fit.column_effects));
  for (int i = 0; i < a.layout.rows.size(); ++i) {
    shown.add_row(cells_after({i + 1}, interaction_row(a.fit, i)));
  }
  shown.style = {.row_separators = {2}, .column_separators = {2}, .header_row = true};
  out_putline();
  shown.print();
}

void twoway_print_effects(const analysis& a) {
  if (a.model == anova_model::interaction) return twoway_print_interaction(a);
  const auto print = [](const char* caption, const auto& names, const scratch<double>& effects) {
    // A factor that has no effects in the fitted model gets no table.
    if (effects.empty()) return;
    table shown(cells_after({caption}, names));
    shown.add_row(cells_after({"Effect"}, effects));
    shown.style.header_row = true;
    out_putline();
    shown.print();
  };
  print("Column", column_names(a), a.fit.column_effects);
  print("Row", a.layout.rows.origins, a.fit.row_effects);
  print("Level", a.layout.levels.origins, a.fit.level_effects);
}

array_ptr twoway_effects_array(const analysis& a) {
  const anova_fit& fit = a.fit;
  const bool crossed = a.model == anova_model::interaction;
  // The widest row decides. The first one holds the mean before the column effects, hence + 1, and
  // an interaction row is just as wide, with its row effect in front. Only without interaction do
  // the row effects form a single row and count: 3 columns and 10 rows need a width of 10, but 4
  // when crossed.
  const std::size_t width = std::max({fit.column_effects.size() + 1, fit.level_effects.size(),
                                      crossed ? 0 : fit.row_effects.size()});
  table result = table::blank(0, static_cast<int>(width));
  result.add_row(cells_after({fit.mean}, fit.column_effects));
  if (crossed) {
    for (int i = 0; i < a.layout.rows.size(); ++i) result.add_row(interaction_row(fit, i));
  } else {
    if (!fit.row_effects.empty()) result.add_row(cells_after({}, fit.row_effects));
    if (!fit.level_effects.empty()) result.add_row(cells_after({}, fit.level_effects));
  }
  return result.to_array();
}

// The listed columns, with every number replaced by its residual and all else missing.
array_ptr residual_array(const analysis& a) {
  matrix cells = mat_from_columns(a.data, a.options.columns);
  // One residual is used up for each number met, so the cells must be visited in the order in
  // which the layout stored its numbers. Wholly missing rows and columns take none and do not
  // disturb the count.
  auto residual = a.fit.residuals.begin();
  for (double& x : cells.cells()) x = val_is_number(x) ? *residual++ : val_missing_value;
  return mat_to_array(cells);
}

}  // namespace

array_ptr twoway_cmd(const array_handle& data, anova_layout layout) {
  require_two_rows(data);
  const twoway_options options = read_options(data, layout);
  // Rank tests branch off before the layout is built and return their own result; for them, `data`
  // other than 0 just means that data is to be returned.
  if (options.rank_test) {
    const bool return_data = options.extra != wanted::nothing;
    return options.two_way ? friedman_test(data, options.columns, options.replicates, return_data)
                           : one_way_rank_test(data, options.columns, return_data);
  }

  // The analysis comes first, since it may print dropped rows or raise an error; the decomposition
  // then copies its sums and degrees of freedom, and the table is built from both.
  const analysis a = analyse(data, options);
  const decomposition d(a);
  const table result = twoway_table(a, d);
  print_table(a, result);
  print_closing_lines(a, d);
  if (options.extra == wanted::effects_printed) twoway_print_effects(a);

  // A table or effects asked for through `data` take precedence over the residuals. Printing the
  // effects returns nothing by itself, so it can be combined with `residual`.
  if (options.extra == wanted::table_returned) return result.to_array(2, 2);
  if (options.extra == wanted::effects_returned) return twoway_effects_array(a);
  return options.residuals ? residual_array(a) : nullptr;
}

}  // namespace durvomat
