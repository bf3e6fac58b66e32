// hplot: one column against another, as markers, joined lines or bars.

#include "graphics/commands.h"
#include "graphics/frame.h"
#include "graphics/overlays.h"
#include "runtime/arguments.h"
#include "store/format.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// Plots two columns as points on linear or logarithmic axes, with optional groups, grid, legend
// and overlays. select_points turns the cells into the units of the axes and drops rows that have
// no place on the plot, and the points and ranges it returns are in those units. draw_axes then
// settles the scale and leaves frame.edges around the data. The grid and the legend rely on those
// edges, so it must run before them.
constexpr int default_size = 5;
constexpr int symbols = 16;  // after which the groups' symbols repeat

// The bits of `type`, from the lowest.
struct plot_type {
  // The bits combine: a type of 3 gives markers joined by lines, and the default of 1 gives
  // markers alone.
  bool markers, lines, size_bars, filled_bars;
};

// The order matters: none has to be the lowest and top_right the next, because read_options uses
// std::max to raise a choice of none.
enum class corner { none, top_right, top_left, bottom_right, bottom_left };

struct axis_options {
  int column;
  axis_bound minimum, maximum;
  std::vector<double> grid;
  axis_kind kind;

  // minimum and maximum stay in the units of the data here; on_axis applies this transform to them
  // and coordinates applies it to the cells.
  axis_transform transform() const {
    return kind == axis_kind::logarithmic ? gr_logarithm : gr_unchanged;
  }
};

struct hplot_options {
  plot_type type;
  axis_options x, y;
  int group_column, size_column, colour_column;
  frame_options frame;
  overlays drawings;
  corner legend;
  array_ptr keys;  // label, symbol, colour
};

axis_kind arg_axis_kind(std::string_view name) {
  return arg_switch(name) ? axis_kind::logarithmic : axis_kind::linear;
}

hplot_options read_options(const array_handle& data) {
  hplot_options options;
  const int type = arg_int("type", 0, 15, 1);
  options.type = {(type & 1) != 0, (type & 2) != 0, (type & 4) != 0, (type & 8) != 0};
  const bool ignore_groups = arg_int("regress", 0, 2, 0) != 0;
  options.x.column = arg_column("xcolumn", data, 1);
  options.y.column = arg_column("ycolumn", data, 2);
  options.group_column = arg_column("zcolumn", data, no_column);
  // The column is read and then dropped, so all points fall into one group.
  if (ignore_groups) options.group_column = no_column;
  options.size_column = arg_column("size", data, no_column);
  options.colour_column = arg_column("colour", data, no_column);
  options.frame.backcolour = arg_backcolour();
  options.x.minimum = arg_bound("xminimum");
  options.x.maximum = arg_bound("xmaximum");
  options.y.minimum = arg_bound("yminimum");
  options.y.maximum = arg_bound("ymaximum");
  options.frame.font = arg_font();
  options.x.grid = arg_real_list("xgrid", any_count);
  options.y.grid = arg_real_list("ygrid", any_count);
  options.x.kind = arg_axis_kind("logx");
  options.y.kind = arg_axis_kind("logy");
  arg_titles(options.frame);
  options.frame.view = arg_view();
  options.drawings = arg_overlays();
  options.frame.labels = arg_labels();
  const corner legend = arg_enum("legend", corner::bottom_left);
  options.keys = arg_array("keys", exactly(3));
  // The keys switch the legend on: with them a choice of none becomes top_right, and without them
  // any choice becomes none. Whenever legend is not none, keys is therefore set, and hplot_legend
  // relies on that.
  options.legend = options.keys ? std::max(legend, corner::top_right) : corner::none;
  arg_end();
  return options;
}

// ---- The points.

// The bound in the units of the axis.
axis_bound on_axis(axis_bound bound, const axis_options& axis) {
  // A bound that was not given passes through unchanged. One that the transform cannot turn into a
  // number is an error and does not count as absent.
  if (!bound.given) return bound;
  bound.given = axis.transform()(*bound.given);
  if (!val_is_number(*bound.given)) err_raise(error_code::qualifier_value, bound.name);
  return bound;
}

// The cells of an axis's column in the units of the axis; missing where they have no place on it.
scratch<value> coordinates(const array_handle& data, const axis_options& axis) {
  scratch<value> cells = arr_column(data, axis.column);
  for (value& v : cells) {
    // The cell is compared with the bounds while both are in the units of the data, and only then
    // transformed. A point beyond a bound is dropped, not moved to the edge, so a line joins its
    // neighbours directly.
    v = gr_is_within(v, axis.minimum, axis.maximum) ? axis.transform()(v) : val_missing_value;
  }
  return cells;
}

struct data_point {
  double x, y;
  int size, colour;
};

struct point_set {
  scratch<data_point> points;  // in the order of the rows
  levels groups;
  value_range x, y;  // what the axes must cover
};

point_set select_points(const array_handle& data, const hplot_options& options) {
  if (data.cols < 2) err_raise(error_code::insufficient_rows);
  const axis_bound x_minimum = on_axis(options.x.minimum, options.x),
                   x_maximum = on_axis(options.x.maximum, options.x);
  const axis_bound y_minimum = on_axis(options.y.minimum, options.y),
                   y_maximum = on_axis(options.y.maximum, options.y);
  const scratch<value> x = coordinates(data, options.x), y = coordinates(data, options.y);
  // Without a group column every row gets 0, which makes a single group.
  const scratch<value> group = arr_column_or(data, options.group_column, 0);
  const scratch<value> size = arr_column_or(data, options.size_column, default_size);
  const scratch<value> colour = arr_column_or(data, options.colour_column, default_colour);

  point_set set;
  scratch<value> kept_groups;
  for (int i = 0; i < data.rows; ++i) {
    if (val_is_missing(group[i]) || val_is_missing(x[i]) || val_is_missing(y[i])) continue;
    set.points.push_back({x[i], y[i], val_is_number(size[i]) ? device_units(size[i]) : default_size,
                          gr_row_colour(colour[i])});
    // Added in step with points, so groups.of_row is indexed by point and not by row of the data.
    kept_groups.push_back(group[i]);
    set.x.include(x[i]);
    set.y.include(y[i]);
  }
  if (set.points.empty()) err_raise(error_code::insufficient_rows);
  set.groups = vec_levels(kept_groups);
  // The ranges were gathered from transformed cells, so they need the transformed bounds and not
  // those in options.
  set.x = gr_bounded(set.x, x_minimum, x_maximum);
  set.y = gr_bounded(set.y, y_minimum, y_maximum);
  return set;
}

// ---- The drawing.

// Draws titles, frame and axes, and leaves the frame's edges around the data: on the ends of the
// axes, but for the right one, which stays on the frame.
plot_scale draw_axes(plot_frame& frame, const hplot_options& options, const point_set& set) {
  rectangle& edges = frame.edges;
  const int cw = frame.cw, ch = frame.ch;
  frame.draw_y_title(frame.reserve_y_title());
  frame.reserve_x_title_and_numbers();

  const axis_record y = gr_axis_scale({set.y, edges.height() - 2 * ch, ch});
  // The frame is cut to the axis, whose length counts both end points, with one ch beyond each
  // end. With a top of 50, a ch of 10 and a length of 301, the bottom is 50 + 20 + 300 = 370 and
  // the axis runs from 60 to 360.
  edges.bottom = edges.top + 2 * ch + y.length - 1;
  frame.draw_x_title(edges.left, edges.width(), edges.bottom + ch + frame.th);
  // The y axis must be scaled before the x axis, because the width of its numbers decides where
  // the frame starts and so how much room x has.
  edges.left += frame.y_numbers_width(y, options.y.kind) + cw;
  const axis_record x = gr_axis_scale({set.x, edges.width() - 2 * cw, cw});
  edges.right = edges.left + 2 * cw + x.length - 1;

  const std::vector<int>& backcolour = options.frame.backcolour;
  if (backcolour.size() > 1 && backcolour[1] != 0) frame.fill_background(edges);
  frame.draw_sides(edges);
  frame.draw_x_axis(x, {edges.left + cw, edges.bottom}, options.x.kind);
  frame.draw_y_axis(y, {edges.left, edges.top + ch}, options.y.kind);

  edges = {edges.left + cw, edges.top + ch, edges.right, edges.bottom - ch};
  return {{edges.left, edges.bottom}, x, y};
}

void draw_grid(plot_frame& frame, const hplot_options& options, const plot_scale& scale) {
  const auto [left, top, right, bottom] = frame.edges;
  for (const double position : options.x.grid) {
    // Lines beyond the edges are left out. As the right edge is still on the frame, a vertical
    // line may stand in the margin past the end of the x axis.
    const int x = scale.x_at(position);
    if (x >= left && x <= right) frame.device.line({x, top}, {x, bottom}, grid_colour);
  }
  for (const double position : options.y.grid) {
    const int y = scale.y_at(position);
    if (y >= top && y <= bottom) frame.device.line({left, y}, {right, y}, grid_colour);
  }
}

// A group whose value is a small number chooses its symbol; the others take them in turn.
int symbol_of_group(const levels& groups, int group) {
  const value level = groups.values[group - 1];
  // group counts from 1. A level of 3 gives symbol 3 whatever its group, while a negative level in
  // the third group gives 2. The 17th group in turn starts again at 0.
  return (level >= 0 && level <= max_columns ? static_cast<int>(level) : group - 1) % symbols;
}

void draw_points(plotter& device, plot_type type, const point_set& set, const plot_scale& scale) {
  const scratch<int>& group_of = set.groups.of_row;
  scratch<int> order = indices_below(static_cast<int>(set.points.size()));
  // The sort has to be stable: it keeps each group in the order of the rows, which is the order in
  // which lines join its points.
  std::ranges::stable_sort(order, {}, [&](int i) { return group_of[i]; });

  // Groups count from 1, so 0 matches none and the first point is joined to nothing.
  int previous_group = 0;
  point previous{};
  for (const int i : order) {
    const auto [x, y, size, colour] = set.points[i];
    const point at = scale.at(x, y);
    const bool continues_group = group_of[i] == previous_group;
    if (type.lines && continues_group) device.line(previous, at, colour);
    // size is the whole height of the bar, half to each side: 8 gives 4 above and 4 below the
    // point.
    if (type.size_bars) device.line({at.x, at.y - size / 2}, {at.x, at.y + size / 2}, colour);
    if (type.markers && size > 0) {
      device.marker(at, symbol_of_group(set.groups, group_of[i]), colour, size);
    }
    if (type.filled_bars && continues_group) {  // from the row before, whatever its group
      // The bar runs from the x of the row before to its own, and from its own height down to the
      // x axis. i - 1 cannot be negative, since a point that continues a group has an earlier row
      // of that group before it.
      device.fill_box({scale.x_at(set.points[i - 1].x), at.y, at.x, scale.origin.y}, colour);
    }
    previous = at;
    previous_group = group_of[i];
  }
}

// ---- The legend. Its keys are in 12 points whatever the font.

constexpr std::string_view legend_title = "Legend";
constexpr int legend_title_colour = 2;
constexpr int key_points = 12;

// What stands for a key's points, lines or bars: 5 cells wide from `at`.
void draw_key_sample(plot_frame& frame, plot_type type, point at, int symbol, int colour) {
  plotter& device = frame.device;
  const int left = at.x, right = left + 5 * frame.cw, y = at.y, ch = frame.ch;
  if (type.markers) device.marker({left + 3 * frame.cw, y}, symbol, colour, default_size);
  if (type.lines) device.line({left, y}, {right, y}, colour);
  if (type.size_bars) device.line({left, y - ch / 2}, {right, y + ch / 2}, colour);
  if (type.filled_bars) {
    // The fill stays one unit inside so that it does not touch the box around it.
    device.fill_box({left + 1, y - ch + 1, right - 1, y + ch - 1}, colour);
    device.box({left, y - ch, right, y + ch});
  }
}

// The room for the title and the keys, in its corner; nothing when the plot is too small for it.
std::optional<rectangle> place_legend(plot_frame& frame, const hplot_options& options) {
  plotter& device = frame.device;
  const int cw = frame.cw, ch = frame.ch;
  device.set_text_size(options.frame.font);
  int widest = device.text_width(legend_title), height = frame.th + ch / 2;
  for (const value label : arr_column(*options.keys, 1)) {
    widest = std::max(widest, device.text_width(val_format(label)));
    device.set_text_size(key_points);
    // This must match the step of y in hplot_legend, or the keys would not fit the box.
    height += ch + device.text_height();
  }
  // The 6 * cw holds the sample of five cells and a gap of one before the label.
  const int width = widest + 6 * cw;
  const rectangle& plot = frame.edges;
  // A legend that would not leave 2 * cw and 2 * ch of the plot free is given up, not shrunk.
  if (width + 2 * cw >= plot.width() || height + 2 * ch >= plot.height()) return std::nullopt;

  const bool at_left = options.legend == corner::top_left || options.legend == corner::bottom_left;
  const bool at_top = options.legend == corner::top_left || options.legend == corner::top_right;
  // The border is drawn one cw outside the room, so 2 * cw keeps it one cw clear of the edge.
  const int left = at_left ? plot.left + 2 * cw : plot.right - width - 2 * cw;
  const int top = at_top ? plot.top + ch : plot.bottom - height - 2 * ch;
  return rectangle{left, top, left + width, top + height};
}

void hplot_legend(plot_frame& frame, const hplot_options& options) {
  const std::optional<rectangle> room = place_legend(frame, options);
  if (!room) return;
  plotter& device = frame.device;
  const int cw = frame.cw, ch = frame.ch;
  device.box({room->left - cw, room->top - ch, room->right + cw, room->bottom + ch / 2});
  device.text({room->left + 4 * cw, room->top}, legend_title, legend_title_colour);
  device.set_text_size(options.frame.font);

  const array_handle& keys = *options.keys;
  int y = room->top + frame.th + ch;
  for (int i = 1; i <= keys.rows; ++i) {
    const int colour = gr_style_number(arr_get(keys, i, 3));
    device.set_text_size(key_points);
    device.text({room->left + 6 * cw, y}, val_format(arr_get(keys, i, 1)), colour);
    const int height = device.text_height();
    draw_key_sample(frame, options.type, {room->left, y + (height - ch) / 2},
                    gr_style_number(arr_get(keys, i, 2)), colour);
    y += height + ch;
  }
  // Puts the plot's own text size back for what is drawn next, as the last key left it at
  // key_points.
  device.set_text_size(options.frame.font);
}

}  // namespace

array_ptr hplot_cmd(const array_handle& data) {
  const hplot_options options = read_options(data);
  // Done before the frame is set up, so a bad bound or an empty selection is reported before
  // drawing starts.
  const point_set set = select_points(data, options);

  plot_frame frame(options.frame, {.device_centres = true});
  frame.draw_headings();
  const plot_scale scale = draw_axes(frame, options, set);
  draw_grid(frame, options, scale);
  draw_points(frame.device, options.type, set, scale);
  if (options.legend != corner::none) hplot_legend(frame, options);
  // The scale works in the units of the axes, so the overlays are given both transforms along with
  // it.
  gr_draw_overlays(options.drawings,
                   {frame.device, scale, {options.x.transform(), options.y.transform()}});
  frame.device.end_plot();
  return nullptr;
}

}  // namespace durvomat
