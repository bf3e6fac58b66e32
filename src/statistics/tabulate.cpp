// tabulate: two-way frequency tables of pairs of columns, with tests of independence.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numeric/exact_test.h"
#include "runtime/arguments.h"
#include "runtime/groups.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/level_limit.h"
#include "statistics/pearson_test.h"
#include "statistics/two_way_table.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// ---- The qualifiers.

enum class percent_of { nothing = 0, grand_total = 1, row = 2, column = 3 };
enum class table_test { none, chi_squared, exact };

struct sort_mode {
  margin_order rows, columns;
};

// By the value of `sort`.
constexpr auto sort_modes = [] {
  using enum margin_order;
  // The position in this list is the value of `sort`, so the order of the entries matters: 1 sorts
  // the rows by descending totals and leaves the columns by level, 2 does the reverse.
  return std::to_array<sort_mode>({{by_level, by_level},
                                   {descending, by_level},
                                   {by_level, descending},
                                   {descending, descending},
                                   {ascending, by_level},
                                   {by_level, ascending},
                                   {ascending, ascending},
                                   {descending, ascending},
                                   {ascending, descending}});
}();

constexpr int narrowest_line = 10, widest_line = 132;

// One side of the tables: y gives their rows, x their columns.
struct side_options {
  std::vector<int> columns;         // one for each table
  std::vector<value> given_levels;  // none: those found in the data
  // 0 tabulates the values as they are.
  double class_width = 0;

  bool in_classes() const { return class_width > 0; }
};

struct tabulate_options {
  side_options y, x;
  sort_mode sort;
  // Each is `no_column` when its qualifier is absent.
  int by, weight;
  // Filled only when `by` is given, which `chosen_groups` relies on.
  std::vector<value> group_values;
  bool return_data;
  percent_of percent;
  int line_width;
  table_test test;
  std::optional<std::string> title;
};

// `chisquare` wins over `test`, which is not even read when both are given.
table_test read_test() {
  if (arg_switch("chisquare")) return table_test::chi_squared;
  return arg_flag("test") ? table_test::exact : table_test::none;
}

tabulate_options read_options(const array_handle& data) {
  // The default pair is columns 1 and 2, so both must exist.
  if (data.cols < 2) err_raise(error_code::insufficient_rows);
  tabulate_options options{};
  options.y.columns = arg_int_list("ycolumns", any_count, 1, data.cols, {1});
  options.x.columns = arg_int_list("xcolumns", any_count, 1, data.cols, {2});
  // Later code uses one pair number to index both lists, so they must come out equally long.
  pair_columns(options.x.columns, options.y.columns, "x,y column not matched");
  options.sort = sort_modes[arg_int("sort", 0, sort_modes.size() - 1, 0)];
  options.by = arg_column("by", data, no_column);
  // Within a group the `by` column holds a single value, so it cannot serve as a side of the
  // group's tables.
  if (std::ranges::count(options.y.columns, options.by) +
          std::ranges::count(options.x.columns, options.by) >
      0) {
    err_raise(error_code::qualifier_value, "by column cannot be within x or y column");
  }
  options.weight = arg_column("weight", data, no_column);
  if (options.by != no_column) options.group_values = arg_value_list("blabel", any_count);
  options.return_data = arg_switch("data");
  options.y.given_levels = arg_value_list("ylabel", any_count);
  options.x.given_levels = arg_value_list("xlabel", any_count);
  options.y.class_width = arg_real("ygroup", 0);
  options.x.class_width = arg_real("xgroup", 0);
  options.percent = arg_enum("percent", percent_of::column);
  options.line_width = arg_int("width", narrowest_line, widest_line, cmd_settings.line_width);
  options.test = read_test();
  options.title = arg_text("title");
  arg_end();
  return options;
}

// ---- Counting.

// The groups of `by`; or one for each value of `blabel`, even if it has no rows.
scratch<row_group> chosen_groups(const array_handle& data, const tabulate_options& options) {
  // This also serves an analysis without `by`, since no group values are read then.
  if (options.group_values.empty()) return by_groups(data, options.by);
  const levels found = vec_levels(arr_column(data, options.by));
  scratch<scratch<int>> rows_at(found.size() + 1);  // none at position 0, a value not found
  for (int i = 1; i <= data.rows; ++i) rows_at[found.of_row[i - 1]].push_back(i);
  scratch<row_group> groups;
  for (const value level : options.group_values) {
    // With levels 1, 3 and 5 in the data, the value 3 takes the rows at position 2, while 4 is not
    // found and takes the empty list at position 0.
    groups.push_back({data, options.by, level, rows_at[level_position(found.values, level)]});
  }
  return groups;
}

// The lower bound of a number's class. Number and width were both rounded to cells, so a quotient
// within those errors of a whole number lies on the bound: 2.1 / 0.1 is 21, not 20.999999.
value class_of(double number, double width) {
  // A relative error, so the slack grows with the quotient; near 0 the fixed tolerance takes over.
  const double rounding_of_two_cells = val_settings.double_precision ? 0x1p-51 : 0x1p-23;
  const double quotient = number / width, nearest = std::round(quotient);
  const double slack = std::max(val_tolerance_eps(), rounding_of_two_cells * std::abs(quotient));
  // With a width of 2, 7.3 gives the quotient 3.65 and so k = 3 and the bound 6. Rounding down
  // also holds below zero: -0.5 falls in the class that starts at -2.
  const double k = std::abs(quotient - nearest) <= slack ? nearest : std::floor(quotient);
  // A tiny negative number can round to -0, which becomes a plain 0 here.
  return k == 0 ? 0 : val_stored(val_number_or_missing(k * width));
}

// The levels of one side and each row's position among them. Given levels end with the missing
// value, which takes in every value that is not listed.
levels classify(scratch<value> column, const side_options& side) {
  // Classes are formed before the given levels are matched, so those levels must be lower bounds:
  // with a width of 10, the level 20 takes in the numbers from 20 up to 30.
  if (side.in_classes()) {
    for (value& v : column) v = val_is_number(v) ? class_of(v, side.class_width) : v;
  }
  if (side.given_levels.empty()) return vec_levels(column);

  levels given = vec_levels(side.given_levels);
  add_missing_level(given);
  // Until here the positions describe the list of given levels itself; they are replaced by those
  // of the data's rows.
  given.of_row.clear();
  for (const value v : column) {
    const int position = level_position(given.values, v);
    // Positions count from 1, and 0 means not found. An unlisted value goes to the last position,
    // which is the missing level.
    given.of_row.push_back(position > 0 ? position : given.size());
  }
  return given;
}

scratch<double> weights_of(const row_group& group, int column) {
  if (column == no_column) return scratch<double>(group.rows.size(), 1);
  scratch<value> weights = group.column(column);
  // A row without a numeric weight adds nothing to the counts, but its values still appear as
  // levels.
  std::ranges::replace_if(weights, std::not_fn(val_is_number), 0);
  return weights;
}

two_way_table tabulate_build_table(const row_group& group, int pair,
                                   const tabulate_options& options) {
  // Unless they are given, the levels come from this group's rows alone, so the tables of
  // different groups can differ in shape.
  levels y = classify(group.column(options.y.columns[pair]), options.y);
  levels x = classify(group.column(options.x.columns[pair]), options.x);
  const scratch<double> weights = weights_of(group, options.weight);

  // The sizes must be read before the values are moved into the table. After the move, only the
  // row positions of `y` and `x` are used.
  check_level_pairs(y.size(), x.size());
  two_way_table t(std::move(y.values), std::move(x.values));
  for (std::size_t row = 0; row < weights.size(); ++row) {
    // The table has one row and one column beyond its levels for the totals. Each observation adds
    // its weight to four cells: its own, its row total, its column total and the grand total. In a
    // table of 3 by 4 levels, the positions 2 and 1 reach the cells (1, 0), (1, 4), (3, 0) and (3,
    // 4).
    for (const int i : {y.of_row[row] - 1, t.rows()}) {
      for (const int j : {x.of_row[row] - 1, t.cols()}) t.cells(i, j) += weights[row];
    }
  }
  // A sum that overflowed becomes missing, and the tests and percentages check for that.
  for (double& sum : t.cells.cells()) sum = val_number_or_missing(sum);
  return t;
}

// ---- Tests. The missing categories take no part.

// Pearson's statistic, the sum of (O - E)^2 / E with E = row sum * column sum / N, over the rows
// and columns whose sums are positive.
chi_squared_test tabulate_chi_squared(const two_way_table& t) {
  // Summed afresh instead of read from the table's margins, because the margins include the
  // missing categories.
  scratch<double> row_sums(t.present_rows()), column_sums(t.present_cols());
  double total = 0;
  for (int j = 0; j < std::ssize(column_sums); ++j) {
    for (int i = 0; i < std::ssize(row_sums); ++i) {
      if (!val_is_number(t.cells(i, j))) return {};  // a sum of weights that overflowed
      row_sums[i] += t.cells(i, j);
      column_sums[j] += t.cells(i, j);
    }
    total += column_sums[j];
  }
  const auto is_positive = [](double sum) { return sum > 0; };
  // A given level may have no observations. Such rows and columns do not count towards the degrees
  // of freedom: a 3 by 3 table with one empty row has (2 - 1)(3 - 1) = 2.
  const auto rows = std::ranges::count_if(row_sums, is_positive);
  const auto columns = std::ranges::count_if(column_sums, is_positive);
  if (rows == 0 || columns == 0) return {};

  double statistic = 0;
  for (int j = 0; j < std::ssize(column_sums); ++j) {
    for (int i = 0; i < std::ssize(row_sums); ++i) {
      // Leaves out the cells whose expected count would be 0 and would divide by zero.
      if (is_positive(row_sums[i]) && is_positive(column_sums[j])) {
        // With a row sum of 10, a column sum of 20 and a total of 40, the expected count is 5, and
        // an observed 8 adds 9 / 5 = 1.8.
        statistic += pearson_term(t.cells(i, j), row_sums[i] * column_sums[j] / total);
      }
    }
  }
  // Weights may be negative, so the total can be 0 or less even where some sums are positive. The
  // statistic is then missing.
  return {is_positive(total) ? val_number_or_missing(statistic) : val_missing_value,
          static_cast<int>((rows - 1) * (columns - 1))};
}

value exact_p_value(const two_way_table& t) {
  if (t.present_rows() == 0 || t.present_cols() == 0) return val_missing_value;
  matrix counts(t.present_rows(), t.present_cols());
  for (int j = 0; j < counts.cols(); ++j) {
    // Takes only the leading cells of each column, which leaves out the missing category and the
    // totals.
    std::ranges::copy(t.cells.col(j).first(counts.rows()), counts.col(j).begin());
  }
  return xct_exact_pvalue(*mat_to_array(counts));
}

// The results of the test: as a returned table holds them, and as a printed line.
struct test_report {
  table_corners corners;
  std::string line;
};

test_report run_test(const two_way_table& t, table_test test) {
  // The empty line tells `tabulate_print_table` that there is nothing to print below the table.
  if (test == table_test::none) return {};
  if (test == table_test::exact) {
    const value p = exact_p_value(t);
    return {{.top_left = p}, "Fisher's Exact test:" + val_format(p)};
  }
  const chi_squared_test chi = tabulate_chi_squared(t);
  return {{chi.statistic, chi.df, chi.p()},
          "Chi-squared statistic:" + val_format(chi.statistic) + ", df:" + val_format(chi.df) +
              ", p-value:" + val_format(chi.p())};
}

// ---- The results.

// The totals that serve as 100% stay counts. A percentage of a total of 0 is missing.
void tabulate_percentages(two_way_table& t, percent_of base) {
  if (base == percent_of::nothing) return;
  for (int j = 0; j <= t.cols(); ++j) {
    for (int i = 0; i <= t.rows(); ++i) {
      // Locates the cell that counts as 100%: the end of the same row, the foot of the same
      // column, or the grand total.
      const int total_row = base == percent_of::row ? i : t.rows();
      const int total_column = base == percent_of::column ? j : t.cols();
      // The work is done in place, and other cells still divide by this one, so it must keep its
      // count. With row percentages, the counts 5 and 15 and their total 20 become 25, 75 and 20.
      if (i == total_row && j == total_column) continue;
      const value count = t.cells(i, j), total = t.cells(total_row, total_column);
      t.cells(i, j) = val_is_number(count) && val_is_number(total) && total != 0
                          ? val_number_or_missing(count * 100 / total)
                          : val_missing_value;
    }
  }
}

void print_class_widths(const side_options& x, const side_options& y) {
  // Without classes not even the blank lines appear.
  if (!x.in_classes() && !y.in_classes()) return;
  out_putline();
  if (x.in_classes()) out_puts("The X group factor is " + val_format(x.class_width) + "     ");
  if (y.in_classes()) out_puts("The Y group factor is " + val_format(y.class_width));
  out_putline();
}

void tabulate_print_table(const two_way_table& t, const std::string& test_line, int pair,
                          std::span<const value> labels, const tabulate_options& options) {
  if (options.title) out_putline("     " + *options.title);
  out_putline();
  print_class_widths(options.x, options.y);
  out_putline("        " + arr_label_text(labels, options.x.columns[pair]));
  out_two_way(t, {arr_label_text(labels, options.y.columns[pair], "Col "), "Total", "Total"},
              {.line_width = options.line_width,
               .dash_near_zero = options.percent == percent_of::nothing,
               .summary_row = options.percent == percent_of::row});
  if (!test_line.empty()) out_putline("\n" + test_line);
}

}  // namespace

array_ptr tabulate_cmd(const array_handle& data) {
  const tabulate_options options = read_options(data);
  const scratch<value> labels = arr_column_labels(data);
  const int pairs = static_cast<int>(options.y.columns.size());
  const bool grouped = options.by != no_column;

  array_stack results;
  for (const row_group& group : chosen_groups(data, options)) {
    if (grouped && !options.return_data) {
      out_putline();
      out_group_header(group);
    }
    for (int pair = 0; pair < pairs; ++pair) {
      err_check_interrupt();
      two_way_table t = tabulate_build_table(group, pair, options);
      // The tests need counts, so they must run before `tabulate_percentages` overwrites the
      // cells. The sorting between them also works on counts.
      const test_report test = run_test(t, options.test);
      tabulate_sort_by_margins(t, options.sort.rows, options.sort.columns);
      tabulate_percentages(t, options.percent);
      if (!options.return_data) {
        // Printing shows every pair. Returned results are stacked for every group and pair when
        // `by` is given, so two groups and three pairs make six tables; without `by` only the last
        // pair's table is returned.
        tabulate_print_table(t, test.line, pair, labels, options);
      } else if (grouped || pair == pairs - 1) {
        results.add(*two_way_array(t, test.corners));
      }
    }
  }
  return results.to_array();
}

}  // namespace durvomat
