// plot: a scatter plot in characters, of one or more pairs of columns.
#include "graphics/character_plot.h"
#include "graphics/commands.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// Prints pairs of columns as a scatter plot made of text characters. plot_cmd reads the options,
// and scatter_of scales both axes over all pairs and drops each point into a cell of one shared
// canvas, while a second canvas of equal size counts the points in each cell. Only when that is
// complete are the heading, the frame and the summary printed, since output goes line by line from
// the top. Points that cannot be placed are tallied as missing or omitted for that summary.
constexpr int y_number_width = 6;
constexpr int margin = y_number_width + 1;  // left of the frame

// For each `charset`, the marks of a cell with 0, 1, 2, ... points; the last also for any more.
constexpr int most_counted = 12;
// add_point indexes these with counts up to most_counted, so each string needs 13 characters. In
// the first, ten points show 0, eleven show # and twelve or more show $.
constexpr std::string_view count_marks[] = {
    " *234567890#$", "\x20\xF8\xEC\x6F\xE9\xE9\x4F\x4F\x4F\xEA\xEA\xEA\xB0", " .:++***####$"};

constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view small_letters = letters.substr(0, 26);

// Filled once for x and once for y, so that axis_of can treat both alike. A bound that was not
// given is taken from the data.
struct axis_options {
  std::vector<int> columns;  // one for each pair
  int size, interval;
  std::optional<double> minimum, maximum;
};

struct plot_options {
  int z_column;
  axis_options x, y;
  std::vector<value> symbols;
  std::optional<std::string> title;
  std::string_view marks;

  // Counts the x columns only; it holds for y as well because read_options has matched the two
  // lists.
  int pairs() const { return static_cast<int>(x.columns.size()); }
};

plot_options read_options(const array_handle& data) {
  require_columns(data.cols, 2);
  plot_options options;
  options.z_column = arg_column("zcolumn", data, no_column);
  options.x.columns = arg_int_list("xcolumns", any_count, 1, data.cols, {1});
  options.y.columns = arg_int_list("ycolumns", any_count, 1, data.cols, {2});
  options.x.size = arg_int("width", 11, max_plot_size, cmd_page_width - 10);
  options.y.size = arg_int("height", 5, max_plot_size, cmd_page_lines - 5);
  options.x.interval = arg_int("dx", 5, 20, 10);
  options.y.interval = arg_int("dy", 2, 10, 4);
  options.symbols = arg_value_list("symbol", any_count);
  options.x.minimum = arg_real("xminimum");
  options.x.maximum = arg_real("xmaximum");
  options.y.minimum = arg_real("yminimum");
  options.y.maximum = arg_real("ymaximum");
  options.title = arg_text("title");
  // The view points into the constant table, so it stays valid however the options are copied.
  options.marks = count_marks[arg_int("charset", 0, 2, 0)];
  arg_end();

  // Later loops index both lists up to the number of x columns, so they have to be matched before
  // the options are returned.
  pair_columns(options.x.columns, options.y.columns, "x/ycol");
  // The width must hold at least one interval: width 11 with dx 20 becomes 22. A height that is
  // too small is not raised to the limit but replaced by the full page: with dy 4, a height of 6
  // is replaced and 7 stays.
  options.x.size = std::max(options.x.size, options.x.interval + 2);
  if (options.y.size <= options.y.interval + 2) options.y.size = cmd_page_lines;
  return options;
}

// ---- The axes.

struct plot_axis {
  value_range shown;  // the scale is wider, to end on round numbers
  nice_scale scale;

  // Tests against the range asked for, not the wider scale. With a maximum of 97 on a scale that
  // ends at 100, a point at 98 is left out although it would have a cell.
  bool shows(double v) const { return v >= shown.low && v <= shown.high; }
};

// All columns of an axis share one range, so the pairs can be compared. The data are read only if
// a bound is open; with both given, columns without any numbers raise no error here.
plot_axis axis_of(const array_handle& data, const axis_options& options, double flat_margin) {
  value_range found;
  if (!options.minimum || !options.maximum) {
    for (const int j : options.columns) {
      for (const double v : arr_numbers(data, j)) found.include(v);
    }
    if (found.empty()) err_raise(error_code::all_missing);
  }
  const value_range shown{options.minimum.value_or(found.low),
                          options.maximum.value_or(found.high)};
  // Equal ends would leave the scale without extent, so they are widened for the scale alone;
  // `shown` keeps the single value, which still passes its own test.
  const value_range ends = gr_widen_if_flat(shown, flat_margin);
  return {shown, gr_nice_scale(ends.low, ends.high, options.size, options.interval)};
}

// ---- The points.

char pair_symbol(const plot_options& options, int k) {
  // A lone pair uses the mark for one point, several pairs use small letters that start again
  // after z: pair 27 is a again. A symbol from the user's list goes before either.
  const char usual =
      options.pairs() == 1 ? options.marks[1] : small_letters[k % small_letters.size()];
  return gr_symbol_or(options.symbols, k, usual);
}

// For each row, the symbol of its level of the z column; none without that column.
scratch<char> row_symbols(const array_handle& data, const plot_options& options) {
  if (options.z_column == no_column) return {};
  const levels z = vec_levels(arr_column(data, options.z_column));
  scratch<char> symbols;
  for (const int position : z.of_row) {
    // Positions count from 1, symbols from 0: level 3 gets k = 2 and the letter c. The user's
    // symbol is preferred, then one from the level's own value, then the letter.
    const int k = position - 1;
    const char usual = gr_symbol_or(z.values, k, letters[k % letters.size()]);
    symbols.push_back(gr_symbol_or(options.symbols, k, usual));
  }
  return symbols;
}

// The order of the members matters: both canvases take their size from the axes, which must be
// initialised before them. The counts start at 0, not at a blank, because they are used as
// numbers.
struct scatter {
  plot_axis x, y;
  character_canvas canvas{x.scale.width, y.scale.width};
  character_canvas counts{x.scale.width, y.scale.width, 0};
  int omitted = 0, missing = 0;
};

// A point shows its symbol as long as it has its cell to itself.
void add_point(scatter& s, value x, value y, char symbol, std::string_view marks) {
  if (!val_is_number(x) || !val_is_number(y)) {
    ++s.missing;
  } else if (!s.x.shows(x) || !s.y.shows(y)) {
    ++s.omitted;
  } else {
    const int column = gr_cell(s.x.scale, x), line = s.canvas.height() - 1 - gr_cell(s.y.scale, y);
    // Capped before it is stored, so the count fits in a char and stays a valid index into the
    // marks however many points fall here.
    const int count = std::min(s.counts.get(column, line) + 1, most_counted);
    s.counts.put(column, line, static_cast<char>(count));
    s.canvas.put(column, line, count == 1 ? symbol : marks[count]);
  }
}

// The pairs are added to the same canvas, so points of different pairs in one cell count together
// and show a count mark. With a z column the symbol follows the row, otherwise the pair.
scatter scatter_of(const array_handle& data, const plot_options& options) {
  constexpr double flat_x_margin = 5, flat_y_margin = 2;
  scatter s{axis_of(data, options.x, flat_x_margin), axis_of(data, options.y, flat_y_margin)};
  const scratch<char> of_row = row_symbols(data, options);
  for (int k = 0; k < options.pairs(); ++k) {
    const scratch<value> x = arr_column(data, options.x.columns[k]),
                         y = arr_column(data, options.y.columns[k]);
    const char of_pair = pair_symbol(options, k);
    for (int i = 0; i < data.rows; ++i) {
      add_point(s, x[i], y[i], of_row.empty() ? of_pair : of_row[i], options.marks);
    }
  }
  return s;
}

// ---- Printing.

void print_heading(const plot_options& options, std::span<const value> labels) {
  const std::string indent(margin + 1, ' ');
  out_putline();
  if (options.title) out_putline(indent + "   " + *options.title);
  for (int k = 0; k < options.pairs(); ++k) {
    out_puts(indent + arr_label_text(labels, options.y.columns[k]) + " vs " +
             arr_label_text(labels, options.x.columns[k], ""));
    // Ends the line begun above; the symbol is printed only when there are several pairs to tell
    // apart.
    out_putline(options.pairs() > 1 ? indent + pair_symbol(options, k) : "");
  }
}

// Ticks are counted from the top, so the first line always has one, while the bottom line has one
// only if the height less 1 is a multiple of the interval. With 21 lines and an interval of 4 they
// fall on 0, 4, up to 20.
void print_frame(const scatter& s) {
  const nice_scale &x = s.x.scale, &y = s.y.scale;
  const std::string indent(margin, ' '), border = gr_ruler(x, glyph::cross, glyph::level);
  out_putline(indent + glyph::top_left + border + glyph::top_right);
  for (int line = 0; line < s.canvas.height(); ++line) {
    const bool is_tick = line % y.interval == 0;
    const char side = is_tick ? glyph::cross : glyph::upright;
    // Undoes the reversal made in add_point, so that the number belongs to the cells on this line.
    const double level = gr_value_at(y, y.width - 1 - line);
    // The number with its blank is as wide as the indent, 6 + 1 = 7, which keeps the left side of
    // the frame straight.
    out_puts(is_tick ? gr_axis_number(level, {y_number_width, y_number_width}) + ' ' : indent);
    out_putline(side + std::string(s.canvas.text(line)) + side);
  }
  out_putline(indent + glyph::bottom_left + border + glyph::bottom_right);
  out_putline(gr_scale_numbers(x, {margin + 2, margin + 2}, {x.interval, x.interval - 1}));
}

}  // namespace

array_ptr plot_cmd(const array_handle& data) {
  const plot_options options = read_options(data);
  const scatter points = scatter_of(data, options);
  print_heading(options, arr_column_labels(data));
  print_frame(points);
  // The total counts a row once for each pair, as add_point does: 3 pairs of 50 rows make 150
  // points.
  out_omitted_summary(points.omitted, points.missing, options.pairs() * data.rows);
  return nullptr;
}

}  // namespace durvomat
