// condense: frequency lists, and one statistic of other columns for each level of a column.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "numeric/moments.h"
#include "numeric/quantile.h"
#include "runtime/arguments.h"
#include "runtime/groups.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/two_way_table.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// ---- The statistics.

// The values that are not missing, of one x column at one level.
using sample = scratch<value>;

struct summary {
  value figure;
  // What the x column's margin adds up. count_of and extreme_of count dates and texts too,
  // of_numbers counts numbers only.
  std::size_t values_used;
};

// NOLINTNEXTLINE(performance-unnecessary-value-param): all the statistics have one signature
summary count_of(sample values) { return {static_cast<double>(values.size()), values.size()}; }

// The extreme of the numbers; only where there are none, that of the dates and texts.
template <int Sign>
summary extreme_of(sample values) {
  const std::size_t n = values.size();
  if (n == 0) return {val_missing_value, n};
  if (const scratch<double> numbers = only_numbers(values); !numbers.empty()) {
    // The figure comes from the numbers alone, but n still counts the dates and texts beside them.
    return {Sign < 0 ? std::ranges::min(numbers) : std::ranges::max(numbers), n};
  }
  // One maximum serves both signs: with Sign = -1 the comparison is reversed, so the "largest"
  // item is the one that val_compare puts first.
  return {std::ranges::max(values, [](value a, value b) { return Sign * val_compare(a, b) < 0; }),
          n};
}

// Gives a function of plain numbers the signature that the table of statistics needs. Statistic is
// not called without numbers; the figure is then missing.
template <auto Statistic>
summary of_numbers(sample values) {
  scratch<double> numbers = only_numbers(std::move(values));
  return {numbers.empty() ? val_missing_value : val_number_or_missing(Statistic(numbers)),
          numbers.size()};
}

double median(std::span<double> x) { return sta_select_quantile(x, 0.5); }

// `name` heads the printed table. `of` takes its sample by value, so a caller can move the sample
// in.
struct statistic {
  std::string_view name;
  summary (*of)(sample);
};

// By the value of `type`.
constexpr auto statistics = std::to_array<statistic>({
    {"Counts", count_of},
    {"Minimum", extreme_of<-1>},
    {"Mean", of_numbers<sta_vec_mean>},
    {"Median", of_numbers<median>},
    {"Maximum", extreme_of<+1>},
    {"Sum", of_numbers<vec_sum>},
});

// ---- The qualifiers.

constexpr int narrowest_line = 11, widest_line = 132;

struct condense_options {
  std::vector<int> y_columns;
  // Empty if the levels are to be found in the data.
  std::vector<value> given_levels;
  std::vector<int> x_columns;
  margin_order order;
  int line_width;
  statistic type;
  bool return_data;
  int by;

  // Depends on x_columns, so read_options must have set those before it asks for the width or the
  // type.
  bool lists_frequencies() const { return x_columns.empty(); }
};

condense_options read_options(const array_handle& data) {
  condense_options options{};
  options.y_columns = arg_int_list("ycolumn", at_most(data.cols), 1, data.cols, {1});
  options.given_levels = arg_value_list("ylabel", any_count);
  options.x_columns = arg_int_list("xcolumns", at_most(data.cols), 1, data.cols);
  options.order = arg_enum("sort", margin_order::ascending);
  // The default differs by kind of output: the page width for frequency lists, the line width of
  // the settings for tables.
  options.line_width =
      arg_int("width", narrowest_line, widest_line,
              options.lists_frequencies() ? cmd_page_width : cmd_settings.line_width);
  // Frequency lists do not read `type`; they take entry 0, the counts.
  options.type =
      statistics[options.lists_frequencies() ? 0 : arg_int("type", 0, statistics.size() - 1, 0)];
  options.return_data = arg_switch("data");
  options.by = arg_column("by", data, no_column);
  arg_end();
  return options;
}

// ---- Levels.

// A y column with its levels, which come from all rows and so are the same in every group.
struct classifier {
  int column;
  scratch<value> levels;
  scratch<int> of_row;  // from 1; 0 for a row of no level
};

classifier classify(const array_handle& data, int column, std::span<const value> given_levels) {
  const scratch<value> cells = arr_column(data, column);
  if (given_levels.empty()) {
    levels found = vec_levels(cells);
    return {column, std::move(found.values), std::move(found.of_row)};
  }
  // Given levels go through vec_levels as well, so level_position searches a list built the same
  // way as one found in the data. A cell that matches none of them gets 0.
  classifier y{column, vec_levels(given_levels).values};
  for (const value v : cells) y.of_row.push_back(level_position(y.levels, v));
  return y;
}

// Rows and positions both count from 1, hence the two shifts. With two levels, rows at positions
// 1, 2, 0, 2 give the counts 1 and 2; the third row is in neither.
scratch<int> level_counts(const row_group& group, const classifier& y) {
  scratch<int> counts(y.levels.size());
  for (const int row : group.rows) {
    if (const int position = y.of_row[row - 1]) ++counts[position - 1];
  }
  return counts;
}

// ---- Frequency lists.

struct frequency_list {
  scratch<value> levels;
  scratch<int> counts;
};

// A selection sort, whose exchanges decide the order of ties: each place gets the first later level
// with the count that belongs there.
void sort_by_count(frequency_list& list, margin_order order) {
  if (order == margin_order::by_level) return;
  scratch<int> wanted = list.counts;
  std::ranges::sort(wanted);
  if (order == margin_order::descending) std::ranges::reverse(wanted);
  const auto first = list.counts.begin();
  for (int i = 0; i < std::ssize(wanted); ++i) {
    // Always found: the counts from place i on are the same collection as the wanted ones from i
    // on. Ascending, the levels a, b, c with counts 2, 2, 1 become c, b, a, as c changes places
    // with a; a stable sort would give c, a, b.
    const auto k = std::find(first + i, list.counts.end(), wanted[i]) - first;
    std::swap(list.counts[i], list.counts[k]);
    std::swap(list.levels[i], list.levels[k]);
  }
}

// With `by`, a third column holds the group's value.
array_ptr frequency_array(const frequency_list& list, const row_group& group) {
  const bool grouped = group.by != no_column;
  table result = table::blank(0, grouped ? 3 : 2);
  for (std::size_t i = 0; i < list.levels.size(); ++i) {
    result.add_row({as_is(list.levels[i]), list.counts[i]});
    // The new row must exist first: add_row fills two cells, and result.rows() is then its number.
    if (grouped) result.put(result.rows(), 3, as_is(group.level));
  }
  return result.to_array();
}

// How many rows one block of a bar stands for, so that the longest bar fits into the room.
int bar_unit(int largest_count, int room) {
  // With negative room no unit could make the bars fit, so they are drawn at full length.
  if (room < 0 || largest_count <= room) return 1;
  // Rounds up: 130 rows in a room of 50 give a unit of 179 / 50 = 3, and the bar takes 43 blocks.
  // A room of 0 leaves the longest bar one block.
  return room == 0 ? largest_count : (largest_count + room - 1) / room;
}

void condense_frequency_list(const frequency_list& list, int total, const std::string& heading,
                             int line_width) {
  constexpr int count_width = 6, narrowest_percent = 6, most_percent_decimals = 2;
  // 6 for the count, 6 for the percent at its narrowest, and 3 for the upright with a blank on
  // either side.
  constexpr int between_level_and_bar = 15;

  scratch<double> percents;
  // `total` must not be 0. It includes rows that match no given level, so with `ylabel` the
  // percents can add up to less than 100.
  for (const int count : list.counts) percents.push_back(val_stored(count * 100.0 / total));
  const column_layout level = out_measure_column(list.levels);
  const column_layout percent = out_measure_column(percents);
  const int level_width = std::max(level.width, static_cast<int>(heading.size()));
  // The list must not be empty, as there would be no largest count; frequencies checks that.
  const int unit =
      bar_unit(std::ranges::max(list.counts), line_width - level_width - between_level_and_bar);

  out_title(pad_right(heading, level_width) + "  Freq  %");
  for (std::size_t i = 0; i < list.levels.size(); ++i) {
    out_double(list.levels[i],
               {.width = level_width, .decimals = level.decimals, .side = justify::left});
    out_int(list.counts[i], count_width);
    out_double(percents[i], {.width = std::max(percent.width + 1, narrowest_percent),
                             .decimals = std::min(percent.decimals, most_percent_decimals)});
    // With a unit of 2, a count of 5 gets 12 / 4 = 3 blocks; with a unit of 3, a count of 1 gets 5
    // / 6 = 0 and shows no bar.
    const int blocks = (2 * list.counts[i] + unit) / (2 * unit);  // a half rounds up
    out_putline(std::string{' ', glyph::upright, ' '} + std::string(blocks, glyph::half_block));
  }
}

array_ptr frequencies(const row_group& group, const classifier& y, std::span<const value> labels,
                      const condense_options& options) {
  // The levels are copied, since they are sorted along with the counts while the classifier serves
  // the other groups too.
  frequency_list list{y.levels, level_counts(group, y)};
  sort_by_count(list, options.order);
  if (options.return_data) return frequency_array(list, group);

  const int rows = static_cast<int>(group.rows.size());
  int omitted = 0;
  if (val_is_missing(list.levels.back())) {
    omitted = list.counts.back();
    list.levels.pop_back();
    list.counts.pop_back();
  }
  // Keeps the total above 0 and the list filled, as condense_frequency_list requires. The summary
  // of omitted rows is printed in either case.
  if (omitted < rows && !list.levels.empty()) {
    condense_frequency_list(list, rows - omitted, arr_label_text(labels, y.column),
                            options.line_width);
  }
  out_omitted_summary(0, omitted, rows);
  return nullptr;
}

// ---- Condensed tables.

scratch<sample> samples_by_level(const row_group& group, const classifier& y, int x_column) {
  const scratch<value> cells = group.column(x_column);
  scratch<sample> samples(y.levels.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // k is the place within the group, whereas of_row is indexed by the row of the whole data.
    const int position = y.of_row[group.rows[k] - 1];
    if (position > 0 && !val_is_missing(cells[k])) samples[position - 1].push_back(cells[k]);
  }
  return samples;
}

// The margins count the rows of each level, and the values used of each x column.
two_way_table condensed_table(const row_group& group, const classifier& y,
                              const condense_options& options) {
  two_way_table t(y.levels, {options.x_columns.begin(), options.x_columns.end()});
  for (int j = 0; j < t.cols(); ++j) {
    scratch<sample> samples = samples_by_level(group, y, options.x_columns[j]);
    for (int i = 0; i < t.rows(); ++i) {
      // Each sample is used once, so it is moved instead of copied.
      const summary s = options.type.of(std::move(samples[i]));
      t.cells(i, j) = s.figure;
      t.cells(t.rows(), j) += static_cast<double>(s.values_used);
    }
  }
  // The margin at the right counts rows whether or not their x cells are missing: a level of 5
  // rows, 2 of them without x, shows 5 here but adds only 3 to that x column's margin below.
  for (int i = 0; const int count : level_counts(group, y)) {
    t.cells(i++, t.cols()) = count;
    t.cells(t.rows(), t.cols()) += count;
  }
  // Has to come after both margins are filled, since they decide the order.
  tabulate_sort_by_margins(t, options.order, margin_order::by_level);
  return t;
}

array_ptr condensed(const row_group& group, const classifier& y, std::span<const value> labels,
                    const condense_options& options) {
  two_way_table t = condensed_table(group, y, options);
  // Returned before the labels are put in, so the array identifies the x columns by number.
  if (options.return_data) return two_way_array(t, {y.column, as_is(group.level)});

  for (int j = 0; j < t.cols(); ++j) {
    const value label = arr_label(labels, options.x_columns[j]);
    // Only a text replaces the column's number as its heading.
    if (val_is_string(label)) t.column_levels[j] = label;
  }
  out_putline();
  out_two_way(t, {arr_label_text(labels, y.column, "Cols "), "y-cnts", "x-cnts"},
              {.line_width = options.line_width,
               .dash_near_zero = options.type.of == count_of,
               .summary_row = true});
  return nullptr;
}

void print_heading(const row_group& group, const condense_options& options) {
  out_putline();
  if (!options.lists_frequencies()) {
    const std::string name(options.type.name);
    out_puts(group.by == no_column ? "        " + name : "    " + name + ", ");
  }
  out_group_header(group);
}

}  // namespace

array_ptr condense_cmd(const array_handle& data) {
  const condense_options options = read_options(data);
  const scratch<value> labels = arr_column_labels(data);
  scratch<classifier> classifiers;
  for (const int j : options.y_columns) {
    classifiers.push_back(classify(data, j, options.given_levels));
  }
  // Both functions must keep the same signature, or this choice of a pointer no longer compiles.
  const auto summarise = options.lists_frequencies() ? frequencies : condensed;

  array_stack results;
  for (const row_group& group : by_groups(data, options.by)) {
    if (!options.return_data) print_heading(group, options);
    for (const classifier& y : classifiers) {
      err_check_interrupt();
      const array_ptr result = summarise(group, y, labels, options);
      // Without `by`, only the last y column's array is kept: ycolumn 1, 2, 3 returns that of
      // column 3. With `by`, those of all y columns in all groups are kept. The comparison is of
      // addresses, so y has to stay a reference; a copy would never match.
      if (result && (options.by != no_column || &y == &classifiers.back())) results.add(*result);
    }
  }
  return results.to_array();
}

}  // namespace durvomat
