// hcplot: a ruled table with a band for each row: its label, bars on one scale, and further values
// as text beside each bar.
//
//   | label | number | bars            | text | text |
#include <numeric>

#include "graphics/commands.h"
#include "graphics/frame.h"
#include "runtime/arguments.h"
#include "store/format.h"
#include "store/limits.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// Draws the rows of the data as bands of equal height in a ruled table, page after page. The first
// row of the xcolumns array names the columns drawn as bars, and its further rows those written as
// text. The axis range is taken over all the data before the layout, so that the pages share one
// scale. The layout fixes the height of a band and how many a page holds, then the widths of the
// columns, and moves the edges of the frame to those of the table. Drawing a page reads these
// measures and leaves them as they are.
constexpr int table_font = 10;
constexpr int title_lines = 3;

// The scale is meant for percentages: by itself it never ends below this, which rounds to 100.
constexpr double least_top = 99.9999;

// A column of the table: the data column that it shows on each line of a band.
using line_columns = std::vector<int>;

// Entry j of bars, colours, numbers and each list in texts belongs to line j of a band. An
// xcolumns array with the rows 2 3 and 4 5 draws columns 2 and 3 as bars, with column 4 written
// beside the first and column 5 beside the second.
struct hcplot_options {
  int label_column;
  line_columns bars, numbers;  // the latter may be absent
  std::vector<line_columns> texts;
  int band_lines;
  std::vector<int> colours;
  axis_bound minimum, maximum;
  std::vector<value> text_titles;
  value bars_title, numbers_title = val_missing_value;
  bool legend;
  frame_options frame;
};

line_columns columns_in_row(const array_handle& table, int row, const array_handle& data) {
  line_columns columns;
  for (int j = 1; j <= table.cols; ++j) {
    columns.push_back(val_check_subscript(arr_get(table, row, j), 1, data.cols));
  }
  return columns;
}

hcplot_options read_options(const array_handle& data) {
  hcplot_options options;
  options.label_column = arg_column("ycolumn", data, 1);
  // Read before the options below whose lengths and limits depend on its shape.
  const array_ptr table = arg_array("xcolumns", at_most(data.cols - 1));
  if (!table || table->cols == 0) err_raise(error_code::must_specify, "xcolumns");
  const int bars = table->cols, texts = table->rows - 1;
  options.band_lines = arg_int("row", bars, max_columns, bars);
  options.colours = arg_int_list("colour", exactly(bars), 0, max_colour, one_to(bars));
  options.frame.backcolour = arg_backcolour();
  options.numbers = arg_int_list("number", exactly(bars), 1, data.cols);
  options.maximum = arg_bound("xmaximum");
  options.minimum = arg_bound("xminimum");
  arg_headings(options.frame);
  options.frame.font = arg_font(table_font);
  options.text_titles =
      arg_value_list("xtitles", exactly(texts), std::vector(texts, val_missing_value));
  options.bars_title = arg_value("gtitle");
  options.legend = arg_switch("legend");
  if (!options.numbers.empty()) options.numbers_title = arg_value("ntitle");
  options.frame.view = arg_view();
  arg_end();
  options.bars = columns_in_row(*table, 1, data);
  for (int k = 1; k <= texts; ++k) options.texts.push_back(columns_in_row(*table, k + 1, data));
  return options;
}

value_range axis_range(const array_handle& data, const hcplot_options& options) {
  value_range range;
  for (const int j : options.bars) {
    for (const double v : arr_numbers(data, j)) range.include(v);
  }
  if (range.empty()) err_raise(error_code::insufficient_rows);
  // Zero is taken in unless the values go below it, and a low top is raised: 12 to 80 becomes 0 to
  // 99.9999, but 5 to 140 becomes 0 to 140. The bounds from the options come last.
  return gr_bounded({std::min(range.low, 0.0), range.high < 100 ? least_top : range.high},
                    options.minimum, options.maximum);
}

// ---- Texts of several lines.

// The length of the first line of a text: it ends before a blank or behind a hyphen, and inside a
// word only when it must. 0 when not even one character fits.
std::size_t gr_fit_text(const plot_frame& frame, std::string_view text, int width) {
  const std::size_t fitting = frame.cut_to_width(text, width).size();
  if (fitting == text.size()) return fitting;
  // The search includes the character just behind the part that fits, so a word that exactly fills
  // the line stays whole: "alpha beta" with 5 fitting breaks at the blank in place 5. "low-grade
  // ore" with 7 fitting gives "low-".
  const std::size_t gap = text.find_last_of(" -", fitting);
  if (gap == text.npos) return fitting;
  if (text[gap] == '-') return gap + 1;
  // The blank stays at the head of the rest. When that is the last place to break, a length of 0
  // would get no further, so the word is cut.
  return gap > 0 ? gap : fitting;
}

// Calls `draw` with each line and its y; what is beyond the last line is lost.
void for_each_line(const plot_frame& frame, std::string_view text, int width, int top, int lines,
                   auto draw) {
  for (int line = 0; line < lines && !text.empty(); ++line) {
    const std::size_t length = gr_fit_text(frame, text, width);
    draw(text.substr(0, length), top + line * frame.th);
    text.remove_prefix(length);
  }
}

// ---- The layout. The edges of the frame are those of the table, but for the bottom one.

struct column_edges {
  int left, right;

  int width() const { return right - left; }
};

struct table_chart {
  const array_handle& data;
  const hcplot_options& options;
  plot_frame& frame;
  scratch<value> column_labels;
  int legend_top = 0, header_bottom = 0;
  int band_height = 0, bands_per_page = 0;
  column_edges labels{}, numbers{}, bars{};
  std::vector<column_edges> texts{};
  chart_scale scale{};

  std::string label_of(int column) const { return arr_label_text(column_labels, column, "Col "); }

  // Of the table, when it holds so many bands.
  int bottom(int bands) const {
    // Each band ends with a spare line, which the last one gives up for a margin of one cell. With
    // header_bottom 100, th 16, ch 12 and bands of 48, two bands end at 100 + 96 + 24 - 16 = 204.
    return header_bottom + bands * band_height + 2 * frame.ch - frame.th;
  }
};

void lay_out_bands(table_chart& chart) {
  plot_frame& frame = chart.frame;
  const hcplot_options& options = chart.options;
  frame.reserve_headings();
  const int th = frame.th, ch = frame.ch;
  // Kept before the top edge moves down past the legend, which takes a line of headings, one for
  // each bar, and a cell.
  chart.legend_top = frame.edges.top;
  if (options.legend) frame.edges.top += (static_cast<int>(options.bars.size()) + 1) * th + ch;
  frame.edges.bottom -= 2 * (th + ch);  // for the lower scale and the page number
  chart.header_bottom = frame.edges.top + title_lines * th + ch;
  chart.band_height = (options.band_lines + 1) * th;
  // The largest count whose bottom lies above the edge: with bottom(0) at 108, bands of 48 and the
  // edge at 305, 196 / 48 gives 4, and the table ends at 300.
  chart.bands_per_page = (frame.edges.bottom - 1 - chart.bottom(0)) / chart.band_height;
  if (chart.bands_per_page < 1) gr_too_big();
}

// A label of half the width or more is wrapped, and has no say.
int label_width(const table_chart& chart) {
  const plot_frame& frame = chart.frame;
  int widest = 0;
  for (const value label : arr_column(chart.data, chart.options.label_column)) {
    const int width = frame.device.text_width(val_format(label));
    if (width < frame.area.width() / 2) widest = std::max(widest, width);
  }
  return widest + 2 * frame.cw;
}

// With its margins; 0 when there is nothing to show.
int text_width(const table_chart& chart, const line_columns& columns,
               value title = val_missing_value) {
  const plot_frame& frame = chart.frame;
  int widest = frame.widest_text({&title, 1});
  for (const int j : columns) {
    widest = std::max(widest, frame.widest_text(arr_column(chart.data, j)));
  }
  return widest > 0 ? widest + 2 * frame.cw : 0;
}

// Of the labels, the numbers and each column of texts. When they need less than half of the width
// they share out the rest of that half, and leave one share to the bars.
std::vector<int> column_widths(const table_chart& chart) {
  const hcplot_options& options = chart.options;
  // lay_out_columns relies on this order: labels, numbers, then the texts.
  std::vector<int> widths{label_width(chart),
                          text_width(chart, options.numbers, options.numbers_title)};
  for (const line_columns& columns : options.texts) widths.push_back(text_width(chart, columns));

  const int available = chart.frame.area.width();
  // Summed in 64 bits, since the total is not known to be small until the test below has passed.
  const auto needed = std::accumulate(widths.begin(), widths.end(), std::int64_t{0});
  if (needed > 9 * available / 10) err_raise(error_code::general, "Too many columns to plot");
  // Without numbers, their empty entry stands for the share of the bars. With 800 units and widths
  // of 100, 0 and 60 the extra is (400 - 160) / 3 - 1 = 79, which gives 179, 0 and 139 once the
  // middle entry is cleared again.
  const auto shares = std::ssize(widths) + (options.numbers.empty() ? 0 : 1);
  const int extra = std::max(0, static_cast<int>((available / 2 - needed) / shares) - 1);
  for (int& width : widths) width += extra;
  if (options.numbers.empty()) widths[1] = 0;
  return widths;
}

void lay_out_columns(table_chart& chart, value_range range) {
  rectangle& edges = chart.frame.edges;
  const int cw = chart.frame.cw;
  const std::vector<int> widths = column_widths(chart);
  // Taken while the right edge is still that of the page, before it is drawn in below.
  const int bars_width = edges.width() - std::accumulate(widths.begin(), widths.end(), 0);
  const axis_record axis = gr_axis_scale({range, bars_width - 4 * cw, cw});

  // The right edge restarts at the left one and moves with each column, so the order of the calls
  // is the order across the page, and the last call leaves it at the end of the table.
  edges.right = edges.left;
  const auto next_column = [&](int width) {
    edges.right += width;
    return column_edges{edges.right - width, edges.right};
  };
  chart.labels = next_column(widths[0]);
  chart.numbers = next_column(widths[1]);
  chart.bars = next_column(axis.length + 4 * cw);
  for (const int width : std::span(widths).subspan(2)) chart.texts.push_back(next_column(width));
  chart.scale = {chart.bars.left + 2 * cw, axis};
}

// ---- The pages.

void draw_bar(plot_frame& frame, int left, int right, int line_top, int colour) {
  // An eighth of a line stays free above and below: with th of 16 the bar runs from 2 to 14.
  frame.draw_bar({left, line_top + frame.th / 8, right, line_top + 7 * frame.th / 8}, colour);
}

void draw_legend(const table_chart& chart) {
  plot_frame& frame = chart.frame;
  const hcplot_options& options = chart.options;
  const int names = chart.bars.left, symbols = std::midpoint(frame.edges.left, names);
  int y = chart.legend_top;
  frame.device.text({names, y}, "Group");
  frame.device.text({symbols, y}, "Symbol");
  for (std::size_t j = 0; j < options.bars.size(); ++j) {
    y += frame.th;
    frame.device.text({names, y}, chart.label_of(options.bars[j]));
    draw_bar(frame, symbols, symbols + frame.edges.width() / 20, y, options.colours[j]);
  }
}

void draw_rules(const table_chart& chart, rectangle table) {
  plotter& device = chart.frame.device;
  const auto rule = [&](int x) { device.line({x, table.top}, {x, table.bottom}); };
  device.box(table);
  device.line({table.left, chart.header_bottom}, {table.right, chart.header_bottom});
  rule(chart.bars.left);
  if (!chart.options.numbers.empty()) rule(chart.numbers.left);
  for (const column_edges& column : chart.texts) rule(column.left);
}

void draw_titles(const table_chart& chart) {
  plot_frame& frame = chart.frame;
  const hcplot_options& options = chart.options;
  const int top = frame.edges.top + frame.ch;
  const auto draw_over = [&](column_edges column, std::string_view line, int y) {
    frame.device.text_centred({column.left + column.width() / 2, y}, line);
  };
  const auto draw_title = [&](column_edges column, value title, int lines, int margin = 0) {
    if (!val_is_string(title)) return;
    for_each_line(frame, val_format(title), column.width() - 2 * margin, top, lines,
                  [&](std::string_view line, int y) { draw_over(column, line, y); });
  };
  draw_over(chart.labels, chart.label_of(options.label_column), top);
  // One line short of the full header, which leaves room over the bars for the figures of the
  // upper scale.
  draw_title(chart.bars, options.bars_title, title_lines - 1, frame.cw);
  draw_title(chart.numbers, options.numbers_title, title_lines - 1);
  for (std::size_t k = 0; k < chart.texts.size(); ++k) {
    draw_title(chart.texts[k], options.text_titles[k], title_lines);
  }
}

// Above the bands and below them.
void draw_scales(const table_chart& chart, rectangle table) {
  const plot_frame& frame = chart.frame;
  plotter& device = frame.device;
  const axis_record& axis = chart.scale.axis;
  const int ch = frame.ch;
  for (int i = 0; i < axis.ticks; ++i) {
    // One x serves both scales, so that the ticks above and below the bands line up.
    const int x = chart.scale.left + i * axis.spacing();
    device.tick({x, chart.header_bottom + ch / 4}, tick_kind::long_up);
    device.tick({x, table.bottom + ch / 4}, tick_kind::long_up);
    const std::string number = gr_axis_number(axis, i);
    const int left = x - device.text_width(number) / 2;
    device.text({left, table.top + frame.th + 2 * ch + ch / 2}, number);
    device.text({left, table.bottom + ch}, number);
  }
}

void draw_band(const table_chart& chart, int row, int top) {
  plot_frame& frame = chart.frame;
  const hcplot_options& options = chart.options;
  const int cw = frame.cw;
  if (const value label = arr_get(chart.data, row, options.label_column); !val_is_missing(label)) {
    for_each_line(frame, val_format(label), chart.labels.width() - 2 * cw, top, options.band_lines,
                  [&](std::string_view line, int y) {
                    frame.device.text({chart.labels.left + cw, y}, line);
                  });
  }

  int y = top;
  // Captures y by reference: a cell goes on whatever line the loops below have reached, so y must
  // be set back between them.
  const auto draw_cell = [&](column_edges column, int data_column) {
    const value v = arr_get(chart.data, row, data_column);
    if (!val_is_missing(v)) frame.device.text_right({column.right - cw, y}, val_format(v));
  };
  for (const int j : options.numbers) {
    draw_cell(chart.numbers, j);
    y += frame.th;
  }
  y = top;
  for (std::size_t j = 0; j < options.bars.size(); ++j, y += frame.th) {
    // A value off the scale gets no bar at all, rather than a cut one, but the texts of its line
    // still appear. Bars start at the left end of the axis, even where that is not zero.
    if (const value v = arr_get(chart.data, row, options.bars[j]); chart.scale.covers(v)) {
      draw_bar(frame, chart.scale.left, chart.scale.x_at(v), y, options.colours[j]);
    }
    for (std::size_t k = 0; k < options.texts.size(); ++k) {
      draw_cell(chart.texts[k], options.texts[k][j]);
    }
  }
}

// Across the table, but not between the bars.
void draw_separator(const table_chart& chart, int y) {
  const plot_frame& frame = chart.frame;
  frame.device.line({frame.edges.left, y}, {chart.bars.left, y});
  frame.device.line({chart.bars.right, y}, {frame.edges.right, y});
}

// Returns the number of its rows.
int draw_page(const table_chart& chart, int first_row) {
  plot_frame& frame = chart.frame;
  // Rows count from 1. With 10 rows and 4 to a page, the third page starts at row 9 and takes
  // min(4, 2) = 2, and the table is made just high enough for them.
  const int bands = std::min(chart.bands_per_page, chart.data.rows - first_row + 1);
  const rectangle table{frame.edges.left, frame.edges.top, frame.edges.right, chart.bottom(bands)};
  frame.draw_page_headings(frame.area.width());
  if (chart.options.legend) draw_legend(chart);
  frame.fill_background(table);
  draw_rules(chart, table);
  draw_titles(chart);
  draw_scales(chart, table);
  for (int i = 0; i < bands; ++i) {
    const int top = chart.header_bottom + frame.ch + i * chart.band_height;
    // Through the middle of the spare line that ends the band above: with th of 16, 8 units over
    // the top of the next.
    if (i > 0) draw_separator(chart, top - frame.th + frame.th / 2);
    draw_band(chart, first_row + i, top);
  }
  return bands;
}

}  // namespace

array_ptr hcplot_cmd(const array_handle& data) {
  const hcplot_options options = read_options(data);
  // Taken first, so that data with no numbers to draw as bars fails before a frame is made.
  const value_range range = axis_range(data, options);

  plot_frame frame(options.frame, {.below_heading = frame_style::gap::one_cell});
  table_chart chart{data, options, frame, arr_column_labels(data)};
  lay_out_bands(chart);
  lay_out_columns(chart, range);
  frame.draw_pages(data.rows, [&](int done) { return draw_page(chart, done + 1); });
  return nullptr;
}

}  // namespace durvomat
