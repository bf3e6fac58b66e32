// haplot: each row as the interval between two of its values, sorted and in groups.
#include "graphics/commands.h"
#include "graphics/frame.h"
#include "runtime/arguments.h"
#include "store/format.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

enum class sort_key { first_end, second_end, middle };

struct haplot_options {
  int group_column, label_column;
  std::vector<int> end_columns, end_colours;  // two of each
  sort_key sort;
  axis_bound minimum, maximum;
  frame_options frame;
};

haplot_options read_options(const array_handle& data) {
  haplot_options options;
  options.group_column = arg_column("zcolumn", data, no_column);
  options.end_columns = arg_int_list("xcolumns", exactly(2), 1, data.cols, {1, 2});
  options.label_column = arg_column("ycolumn", data, no_column);
  options.end_colours = arg_int_list("colour", exactly(2), 1, max_colour, {1, 2});
  options.frame.backcolour = arg_backcolour();
  options.sort = arg_enum("sort", sort_key::middle);
  options.minimum = arg_bound("xminimum");
  options.maximum = arg_bound("xmaximum");
  options.frame.font = arg_font();
  arg_titles(options.frame);
  options.frame.view = arg_view();
  options.frame.labels = arg_labels();
  arg_end();
  // Checking the second column is enough: given columns were held to the array's range when read,
  // and of the default 1 and 2 the second is the larger.
  require_columns(data.cols, options.end_columns[1]);  // the default is not checked
  return options;
}

// ---- The intervals.

struct interval {
  // Counted from 1, like the rows in the sorted order; subtract 1 to index a column's values.
  int row;
  double x1, x2;
  // Set on the first listed interval of a group, which then needs a second line on the page for
  // the header.
  bool opens_group = false;
};

struct interval_list {
  scratch<interval> intervals;  // in the order of the chart
  int rows = 0;                 // that have a group, whether or not they have both ends
  int last_row = 0;             // the highest number among those
};

scratch<int> order_by_key(const scratch<value>& x1, const scratch<value>& x2, sort_key key) {
  if (key != sort_key::middle) return srt_order(key == sort_key::first_end ? x1 : x2);
  // The sum sorts in the same order as the middle, so it is not halved. A row that lacks either
  // end keeps the missing value as its key.
  scratch<value> sums(x1.size(), val_missing_value);
  for (std::size_t i = 0; i < sums.size(); ++i) {
    if (val_is_number(x1[i]) && val_is_number(x2[i])) {
      sums[i] = val_stored(val_number_or_missing(x1[i] + x2[i]));
    }
  }
  return srt_order(sums);
}

interval_list list_intervals(const array_handle& data, const haplot_options& options) {
  const scratch<value> x1 = arr_column(data, options.end_columns[0]);
  const scratch<value> x2 = arr_column(data, options.end_columns[1]);
  const bool is_grouped = options.group_column != no_column;
  // Without a group column each row is in group 1, so none is dropped below for want of a group.
  const scratch<int> group_of =  // 0 for a row without a group
      is_grouped ? vec_levels(arr_column(data, options.group_column), present_classes).of_row
                 : scratch<int>(data.rows, 1);
  scratch<int> order = order_by_key(x1, x2, options.sort);
  // The sort must be stable: it brings the groups together while keeping the order by key inside
  // each. Rows of group 0 come first and are skipped.
  std::ranges::stable_sort(order, {}, [&](int row) { return group_of[row - 1]; });

  interval_list list;
  int open_group = 0;
  for (const int row : order) {
    const int i = row - 1;
    if (group_of[i] == 0) continue;
    // Counted before the ends are checked, so a row that cannot be drawn still affects the page
    // layout and the width of row numbers.
    ++list.rows;
    list.last_row = std::max(list.last_row, row);
    if (!val_is_number(x1[i]) || !val_is_number(x2[i])) continue;
    list.intervals.push_back({row, x1[i], x2[i], is_grouped && group_of[i] != open_group});
    // Updated only once an interval is listed. If the first row of a group lacks an end, the next
    // complete row opens the group instead, so the header is not lost.
    open_group = group_of[i];
  }
  return list;
}

// Only the intervals that lie wholly within the given bounds have a say.
value_range axis_range(std::span<const interval> intervals, const haplot_options& options) {
  const auto is_within = [&](double v) {
    return gr_is_within(v, options.minimum, options.maximum);
  };
  value_range range;
  for (const interval& i : intervals) {
    // With a maximum of 10, an interval from 3 to 12 adds neither end to the range. It stays in
    // the list and is still drawn.
    if (!is_within(i.x1) || !is_within(i.x2)) continue;
    range.include(i.x1);
    range.include(i.x2);
  }
  return gr_bounded(range, options.minimum, options.maximum);
}

// ---- The pages. The edges of the frame are those of the chart's body.

struct interval_chart {
  const array_handle& data;
  const haplot_options& options;
  plot_frame& frame;
  point y_title{};
  int lines_per_page = 0;
  chart_scale scale{};
};

int label_width(const interval_chart& chart, const interval_list& list) {
  const int column = chart.options.label_column;
  // The highest row number has at least as many digits as the others, so it stands for them all.
  if (column == no_column) return chart.frame.device.text_width(std::to_string(list.last_row));
  // widest_text passes over missing cells, but draw_interval prints a missing label as text, so
  // its width is added to the comparison.
  return std::max(chart.frame.widest_text(arr_column(chart.data, column)),
                  chart.frame.device.text_width(val_format(val_missing_value)));
}

void lay_out(interval_chart& chart, const interval_list& list, value_range range) {
  plot_frame& frame = chart.frame;
  rectangle& edges = frame.edges;
  const int cw = frame.cw;
  // This must come first: it sets the line height that the reservations and the division below
  // depend on.
  frame.reserve_headings();
  chart.y_title = frame.reserve_y_title();
  frame.reserve_x_title_and_numbers();

  // One cell is kept free above and below the lines. A body 1000 high with cells of 20 and lines
  // of 30 holds 960 / 30 = 32.
  chart.lines_per_page = (edges.height() - 2 * frame.ch) / frame.th;
  // Each group header takes a line of its own.
  const auto lines =
      std::ssize(list.intervals) + std::ranges::count_if(list.intervals, &interval::opens_group);
  // With room for 32 lines, 28 intervals and 5 headers make 33, so a line is given to the page
  // number and 31 remain. Rows without both ends count in the first test, so the line may be set
  // aside for a chart that fits one page.
  if (list.rows >= chart.lines_per_page || lines > chart.lines_per_page) {
    edges.bottom -= frame.th;  // for the page number
    --chart.lines_per_page;
  }
  // Without a single line draw_page would take no interval, and draw_pages would never reach the
  // last row.
  if (chart.lines_per_page < 1) gr_too_big();

  if (frame.options.labels.y_numbers) edges.left += label_width(chart, list) + cw;
  // The title's place was taken before the labels moved the left edge, so its x has to follow.
  chart.y_title.x = edges.left;
  chart.scale = {edges.left + cw, gr_axis_scale({range, edges.width() - 2 * cw, cw})};
  // The right edge follows the axis as it was scaled, with one cell beyond its end to match the
  // one on the left.
  edges.right = chart.scale.right() + cw;
}

void draw_group_header(const interval_chart& chart, int row, int y) {
  plot_frame& frame = chart.frame;
  plotter& device = frame.device;
  const int left = frame.edges.left;
  device.line({left, y + frame.th}, {frame.edges.right, y + frame.th}, grid_colour);
  // The width of the longer text leaves room for the word and a space after it. The value comes
  // from the row that opens the group, and the whole group shares it.
  device.text({left + device.text_width("Group___"), y},
              val_format(arr_get(chart.data, row, chart.options.group_column)));
  device.text({left + 2 * frame.cw, y}, "Group");
}

void draw_interval(const interval_chart& chart, const interval& i, int y) {
  plot_frame& frame = chart.frame;
  const haplot_options& options = chart.options;
  // When a minimum is given, an end may lie left of the axis. From a left of 100, an offset of
  // -0.5 makes 99.5, which truncates to 99; truncating the offset alone would give 100.
  const auto& [left, axis] = chart.scale;
  // The whole sum is truncated, which differs from `x_at` to the left of the axis.
  const point first{device_units(left + (i.x1 - axis.bottom) * axis.scale), y + frame.th / 2};
  const point second{device_units(left + (i.x2 - axis.bottom) * axis.scale), first.y};
  // An end that has no part in the order is the smaller.
  const int large = options.frame.font / 3, small = options.frame.font / 6;
  frame.device.marker(first, symbol::circle, options.end_colours[0],
                      options.sort == sort_key::second_end ? small : large);
  frame.device.marker(second, symbol::circle, options.end_colours[1],
                      options.sort == sort_key::first_end ? small : large);
  frame.device.line(first, second);
  if (!options.frame.labels.y_numbers) return;
  // The label starts at the left of the whole area, in the margin that lay_out took from the body.
  frame.device.text({frame.area.left, y},
                    options.label_column == no_column
                        ? std::to_string(i.row)
                        : val_format(arr_get(chart.data, i.row, options.label_column)));
}

// Returns how many of the intervals it took.
int draw_page(const interval_chart& chart, std::span<const interval> intervals) {
  plot_frame& frame = chart.frame;
  // The edges are only read here, since each page must have the same body.
  const rectangle& body = frame.edges;
  frame.draw_page_headings(frame.area.width());
  frame.draw_y_title(chart.y_title);
  frame.fill_background(body);
  // The x numbers start one cell below the body and are a line high, so the title goes directly
  // under them.
  frame.draw_x_title(body.left, chart.scale.axis.length, body.bottom + frame.ch + frame.th);
  frame.draw_sides(body);
  frame.draw_x_axis(chart.scale.axis, {chart.scale.left, body.bottom});

  int lines = 0, taken = 0;
  // Each call uses up a line, so it must be called exactly once for a header and once for an
  // interval.
  const auto next_line = [&] { return body.top + frame.ch + lines++ * frame.th; };
  // The limit is tested only before an interval is taken, so a header always shares a page with
  // its first interval. A group that continues on the next page gets no second header.
  while (taken < std::ssize(intervals) && lines < chart.lines_per_page) {
    err_check_interrupt();
    const interval& next = intervals[taken++];
    if (next.opens_group) draw_group_header(chart, next.row, next_line());
    draw_interval(chart, next, next_line());
  }
  return taken;
}

}  // namespace

array_ptr haplot_cmd(const array_handle& data) {
  const haplot_options options = read_options(data);
  const interval_list list = list_intervals(data, options);
  // Worked out before the frame exists, so an error in the bounds or the data is raised before a
  // plot has begun.
  const value_range range = axis_range(list.intervals, options);

  plot_frame frame(options.frame);
  interval_chart chart{data, options, frame};
  lay_out(chart, list, range);
  const std::span<const interval> intervals = list.intervals;
  // With both bounds given and no complete interval, draw_page still runs once and leaves an empty
  // chart.
  frame.draw_pages(static_cast<int>(intervals.size()),
                   [&](int done) { return draw_page(chart, intervals.subspan(done)); });
  return nullptr;
}

}  // namespace durvomat
