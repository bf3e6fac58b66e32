// hdplot: each row as a labelled line of dots, a stacked bar, or a group of bars.
#include "graphics/commands.h"
#include "graphics/frame.h"
#include "graphics/overlays.h"
#include "runtime/arguments.h"
#include "store/format.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// Charts each row of a table on its own line or group of lines, over as many pages as the rows
// need. The options are read first and one range is taken over all rows, so the pages share one
// axis. The layout then fills in a dot_chart in two steps, first the heights and rows per page,
// then the text columns and the scale. Each page passes its rows to draw_row, which hands over to
// the drawing of the chosen kind. Rows and columns count from 1.
constexpr int max_symbol = 16;
constexpr int default_size = 30, max_size = 200;  // in percent of the height of a line
constexpr int name_gap = 3;                       // between a row's label and a column's name

enum class chart_kind { dots, stacked_bars, grouped_bars };

// The bits of `type`, from the lowest.
struct dot_details {
  // Several can be set at once: a type of 5 is 1 + 4 and sets guide_line and bar_over_range. Only
  // guide_line acts on bars as well; the other four are read in draw_dots alone.
  bool guide_line, bar_to_largest, bar_over_range, join_rows, boxes;
};

// A column of values.
struct series {
  int column, symbol, size, colour;
};

struct hdplot_options {
  int label_column;
  std::vector<series> values;
  std::vector<int> row_colours;  // of grouped bars; none when the columns choose them
  axis_bound minimum, maximum;
  dot_details type;
  chart_kind kind;
  array_ptr reference_lines;  // value, colour
  frame_options frame;
};

// The columns are read first because their number k fixes how many symbols, sizes and colours must
// be given and how many defaults are needed.
std::vector<series> arg_series(const array_handle& data) {
  const std::vector<int> columns = arg_int_list("xcolumns", any_count, 1, data.cols, {2});
  const int k = static_cast<int>(columns.size());
  const auto symbols = arg_int_list("symbols", exactly(k), 0, max_symbol, std::vector(k, 0));
  const auto sizes = arg_int_list("size", exactly(k), 0, max_size, std::vector(k, default_size));
  const auto colours = arg_int_list("colour", exactly(k), 0, max_colour, one_to(k));
  std::vector<series> all;
  for (int j = 0; j < k; ++j) all.push_back({columns[j], symbols[j], sizes[j], colours[j]});
  return all;
}

hdplot_options read_options(const array_handle& data) {
  hdplot_options options;
  options.label_column = arg_column("ycolumn", data, 1);
  options.values = arg_series(data);
  options.row_colours = arg_int_list("gcolour", exactly(data.rows), 0, max_colour);
  options.frame.backcolour = arg_backcolour();
  arg_titles(options.frame);
  options.minimum = arg_bound("minimum");
  options.maximum = arg_bound("maximum");
  options.frame.font = arg_font();
  const int type = arg_int("type", 0, 31, 0);
  const auto bit = [type](int n) { return (type >> n & 1) != 0; };
  options.type = {bit(0), bit(1), bit(2), bit(3), bit(4)};
  options.kind = arg_enum("bar", chart_kind::grouped_bars);
  options.reference_lines = arg_array("line", exactly(2));
  options.frame.view = arg_view();
  arg_end();
  if (data.cols < 2) err_raise(error_code::insufficient_columns, "at least 2 required");
  return options;
}

// From the least value to the greatest; for stacks, to the farthest end of a segment, or to 0.
value_range axis_range(const array_handle& data, const hdplot_options& options) {
  value_range values, stacks;
  scratch<double> sums(data.rows);
  for (const series& s : options.values) {
    const scratch<value> cells = arr_column(data, s.column);
    for (int i = 0; i < data.rows; ++i) {
      if (!val_is_number(cells[i])) continue;
      values.include(cells[i]);
      // sums keeps a running total for each row across the series, so that stacks sees the end of
      // every segment and not just the final total.
      stacks.include(sums[i] += cells[i]);
    }
  }
  if (values.empty()) err_raise(error_code::insufficient_rows);
  if (options.kind == chart_kind::stacked_bars) {
    // A row of 3, -5 and 4 ends its segments at 3, -2 and 2, which gives a range of -5 to 3. The
    // high end comes from the sums alone, as no segment reaches the single 4.
    values = {std::min(values.low, stacks.low), std::max(stacks.high, 0.0)};
  }
  return gr_bounded(values, options.minimum, options.maximum);
}

// ---- The layout.

struct dot_chart {
  // These three are references, so the objects in hdplot_cmd must outlive the chart.
  const array_handle& data;
  const hdplot_options& options;
  plot_frame& frame;
  scratch<value> names{};  // of the series, for grouped bars
  int names_left = 0;
  point y_title{};
  int row_height = 0, rows_per_page = 0;
  chart_scale scale{};
};

void lay_out_lines(dot_chart& chart) {
  plot_frame& frame = chart.frame;
  const hdplot_options& options = chart.options;
  frame.reserve_headings();
  chart.y_title = frame.reserve_y_title();
  frame.reserve_x_title_and_numbers();

  const int th = frame.th, room = frame.edges.height() - th;
  const int lines =
      options.kind == chart_kind::grouped_bars ? static_cast<int>(options.values.size()) : 1;
  chart.row_height = lines * th;
  // Paged charts give up one more line. With a room of 200, a th of 10 and three series of grouped
  // bars, a row takes 30 and six rows fit on one page. A seventh row brings in pages, each with
  // 190 / 30 = 6 rows.
  const bool needs_pages = room / chart.row_height < chart.data.rows;
  chart.rows_per_page = (needs_pages ? room - th : room) / chart.row_height;
  if (chart.rows_per_page < 1) gr_too_big();
  frame.edges.top += th - th / 2;
}

void lay_out_axis(dot_chart& chart, value_range range) {
  const plot_frame& frame = chart.frame;
  const hdplot_options& options = chart.options;
  if (options.kind == chart_kind::grouped_bars) {
    const scratch<value> labels = arr_column_labels(chart.data);
    for (const series& s : options.values) chart.names.push_back(arr_label(labels, s.column));
  }
  const int labels_end =
      frame.area.left + frame.widest_text(arr_column(chart.data, options.label_column));
  chart.names_left = labels_end + name_gap;
  // The 2 * cw covers name_gap and the margin of one cw that draw_page puts between the box and
  // the axis. The cw held back on the right is for the same margin there.
  const int left = labels_end + frame.widest_text(chart.names) + 2 * frame.cw;
  chart.scale = {left, gr_axis_scale({range, frame.area.right - frame.cw - left, frame.cw})};
}

// ---- One row. y is the middle of its (first) line.

void draw_bar(plot_frame& frame, int from, int to, int y, int colour) {
  // Bars fill about two thirds of a line: with a th of 12 they reach 4 above and 4 below y, which
  // keeps neighbours apart.
  frame.draw_bar({from, y - frame.th / 3, to, y + frame.th / 3}, colour);
}

// so_far grows as the columns are drawn in their given order, so each bar ends at the largest
// value met yet. With 3, 7 and 5 the bars end at 3, 7 and 7, and those of bar_over_range start at
// 3.
void draw_dots(const dot_chart& chart, int row, int y) {
  plot_frame& frame = chart.frame;
  const chart_scale& scale = chart.scale;
  const dot_details type = chart.options.type;
  value_range so_far;
  for (const series& s : chart.options.values) {
    const value v = arr_get(chart.data, row, s.column);
    if (!val_is_number(v)) continue;
    const point at{scale.x_at(v), y};
    // Setting boxes takes the markers away, and boxes appear only if bar_to_largest or
    // bar_over_range is set too.
    if (s.size > 0 && !type.boxes) {
      frame.device.marker(at, s.symbol, s.colour,
                          frame.device.marker_size(s.size * frame.th / 100));
    }
    // The test on row keeps row + 1 inside the table. A row of dots is one th high, so y + th is
    // the middle of the next.
    if (type.join_rows && row < chart.data.rows) {
      const value below = arr_get(chart.data, row + 1, s.column);
      if (val_is_number(below)) frame.device.line(at, {scale.x_at(below), y + frame.th});
    }

    so_far.include(v);
    const int end = scale.x_at(so_far.high);
    if (end <= scale.left) continue;
    const auto draw_from = [&](int start) {
      if (type.boxes) return draw_bar(frame, start, end, y, s.colour);
      frame.device.line({start, y}, {end, y}, s.colour);
    };
    if (type.bar_to_largest) draw_from(scale.left);
    if (type.bar_over_range) draw_from(scale.x_at(so_far.low));
  }
}

// Each segment ends at the sum so far, so that of a negative value leads back.
void draw_stack(const dot_chart& chart, int row, int y) {
  // The sum stays in the units of the values and only positions are rounded and held at the left
  // end. Rounding therefore does not add up, and a stack that dips below the axis comes back at
  // the right place.
  double sum = 0;
  int start = chart.scale.left;
  for (const series& s : chart.options.values) {
    const value v = arr_get(chart.data, row, s.column);
    if (!val_is_number(v)) continue;
    sum += v;
    const int end = std::max(chart.scale.x_at(sum), chart.scale.left);
    if (end != start) draw_bar(chart.frame, start, end, y, s.colour);
    start = end;
  }
}

void draw_bar_group(const dot_chart& chart, int row, int y) {
  plot_frame& frame = chart.frame;
  const hdplot_options& options = chart.options;
  // y moves on in the loop header, so a column without a number still takes up its line and the
  // later ones keep theirs.
  for (std::size_t j = 0; j < options.values.size(); ++j, y += frame.th) {
    const value v = arr_get(chart.data, row, options.values[j].column);
    if (!val_is_number(v)) continue;
    if (val_is_string(chart.names[j])) {
      frame.device.text({chart.names_left, y - frame.th / 2}, val_format(chart.names[j]));
    }
    const int end = chart.scale.x_at(v);
    const int colour =
        options.row_colours.empty() ? options.values[j].colour : options.row_colours[row - 1];
    // Bars start at the left end of the axis, not at 0. A value at or below that end gets no bar,
    // but its name is still shown.
    if (end > chart.scale.left) draw_bar(frame, chart.scale.left, end, y, colour);
  }
}

void draw_row(const dot_chart& chart, int row, int top) {
  plot_frame& frame = chart.frame;
  const hdplot_options& options = chart.options;
  const value label = arr_get(chart.data, row, options.label_column);
  if (!val_is_missing(label)) frame.device.text({frame.area.left, top}, val_format(label));
  const int y = top + frame.th / 2;
  // Drawn before the data so that it lies underneath. A group of bars gets one guide line, through
  // its first line.
  if (options.type.guide_line) {
    frame.device.line({chart.scale.left, y}, {chart.scale.right() + 1, y}, grid_colour);
  }
  switch (options.kind) {
    case chart_kind::dots:
      return draw_dots(chart, row, y);
    case chart_kind::stacked_bars:
      return draw_stack(chart, row, y);
    case chart_kind::grouped_bars:
      return draw_bar_group(chart, row, y);
  }
}

// ---- The pages.

void draw_reference_lines(const dot_chart& chart, const array_handle& lines, rectangle body) {
  constexpr double to_nearest = 0.49;
  for (int i = 1; i <= lines.rows; ++i) {
    const value v = arr_get(lines, i, 1);
    if (!chart.scale.covers(v)) continue;
    const int x = chart.scale.x_at(v);
    chart.frame.device.line({x, body.top}, {x, body.bottom},
                            gr_style_number(arr_get(lines, i, 2) + to_nearest));
  }
}

// Returns the number of its rows.
int draw_page(const dot_chart& chart, int first_row) {
  plot_frame& frame = chart.frame;
  const auto& [left, axis] = chart.scale;
  // The last page may be shorter: of 25 rows at 10 to a page, the one from row 21 has min(10, 5) =
  // 5, and its box shrinks to fit.
  const int rows = std::min(chart.rows_per_page, chart.data.rows - first_row + 1);
  const int top = frame.edges.top;
  const rectangle body{left - frame.cw, top, left + axis.length + frame.cw,
                       top + rows * chart.row_height + frame.th};
  frame.draw_page_headings(frame.area.width());
  frame.draw_y_title(chart.y_title);
  // The fill has to come before the rows, which it would otherwise hide.
  frame.fill_background(body);
  for (int i = 0; i < rows; ++i) {
    draw_row(chart, first_row + i, top + frame.ch + i * chart.row_height);
  }
  frame.device.box(body);
  if (const array_ptr& lines = chart.options.reference_lines) {
    draw_reference_lines(chart, *lines, body);
  }
  frame.draw_x_axis(axis, {left, body.bottom});
  frame.draw_x_title(left, axis.length, body.bottom + frame.th + frame.ch);
  return rows;
}

}  // namespace

array_ptr hdplot_cmd(const array_handle& data) {
  const hdplot_options options = read_options(data);
  const value_range range = axis_range(data, options);

  plot_frame frame(options.frame, {.below_heading = frame_style::gap::one_cell});
  dot_chart chart{data, options, frame};
  lay_out_lines(chart);
  lay_out_axis(chart, range);
  frame.draw_pages(data.rows, [&](int done) { return draw_page(chart, done + 1); });
  return nullptr;
}

}  // namespace durvomat
