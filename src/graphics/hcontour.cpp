// hcontour: a surface known at scattered points, as a map of shaded bands.
#include <algorithm>

#include "graphics/commands.h"
#include "graphics/frame.h"
#include "graphics/surface.h"
#include "runtime/arguments.h"
#include "store/limits.h"

namespace durvomat {
namespace {

constexpr int most_points = 256;
constexpr int default_resolution = 80, least_resolution = 20, greatest_resolution = 32766;
constexpr int max_marker_size = 36, max_backcolour = 19;
constexpr int map_font = 10;

enum class shading { plain, error_diffusion, ordered_dither };
enum class legend_place { none, top_left, bottom_left, top_right, bottom_right, beside };

struct hcontour_options {
  int x_column, y_column, z_column;
  int x_resolution, y_resolution;
  shading shade;
  bool equal_counts;
  int marker_size;
  legend_place legend;
  std::vector<int> colours;                               // of the bands
  axis_bound x_minimum, x_maximum, y_minimum, y_maximum;  // of the rows taken
  frame_options frame;
};

int arg_resolution(std::string_view name) {
  return arg_int(name, least_resolution, greatest_resolution, default_resolution);
}

hcontour_options read_options(const array_handle& data) {
  hcontour_options options;
  options.x_column = arg_column("xcol", data, 1);
  options.y_column = arg_column("ycol", data, 2);
  options.z_column = arg_column("zcol", data, 3);
  options.x_resolution = arg_resolution("xresolution");
  options.y_resolution = arg_resolution("yresolution");
  options.shade = arg_enum("err", shading::ordered_dither);
  options.equal_counts = arg_flag("histogram");
  options.marker_size = arg_int("size", 1, max_marker_size, 2);
  options.legend = arg_enum("legend", legend_place::beside, legend_place::beside);
  options.frame.font = arg_font(map_font);
  options.colours = arg_int_list("colour", any_count, 0, max_colour, {1, 2, 3});
  options.frame.backcolour = arg_backcolour(max_backcolour);
  options.x_minimum = arg_bound("xminimum");
  options.x_maximum = arg_bound("xmaximum");
  options.y_minimum = arg_bound("yminimum");
  options.y_maximum = arg_bound("ymaximum");
  arg_headings(options.frame);
  options.frame.labels = arg_labels();
  options.frame.xtitle = arg_text("xtitle");
  options.frame.ytitle = arg_text("ytitle");
  options.frame.view = arg_view();
  arg_end();
  if (std::max({options.x_column, options.y_column, options.z_column}) > data.cols) {
    require_columns(data.cols, 3);
  }
  return options;
}

// ---- The points.

struct point_set {
  scratch<surface_point> points;
  value_range x, y, z;
};

point_set select_points(const array_handle& data, const hcontour_options& options) {
  const scratch<value> x = arr_column(data, options.x_column),
                       y = arr_column(data, options.y_column);
  const scratch<value> z = arr_column(data, options.z_column);
  point_set set;
  for (int i = 0; i < data.rows; ++i) {
    const bool is_taken = gr_is_within(x[i], options.x_minimum, options.x_maximum) &&
                          gr_is_within(y[i], options.y_minimum, options.y_maximum) &&
                          val_is_number(z[i]);
    if (!is_taken) continue;
    set.points.push_back({x[i], y[i], z[i]});
    set.x.include(x[i]);
    set.y.include(y[i]);
    set.z.include(z[i]);
  }
  if (std::ssize(set.points) > most_points) vec_too_long();
  if (set.x.low >= set.x.high || set.y.low >= set.y.high) err_raise(error_code::insufficient_rows);
  return set;
}

// ---- The layout. Nothing is drawn until the grid is known to be usable.

// The legend's own measures are in device units, whatever their size.
constexpr int legend_margin = 14, legend_line = 15, swatch = 10;
constexpr point legend_text_offset{13, 2};

struct map_layout {
  int below_headings;
  point y_title;
  rectangle body;  // the frame, one character cell outside the ends of the axes
  plot_scale scale;
  int legend_width;
};

int legend_width(const plotter& device, const band_scale& bands) {
  int widest = 0;
  for (int band = 0; band < bands.count; ++band) {
    widest = std::max(widest, device.text_width(gr_scale_number(bands.lower_edge(band))));
  }
  return widest + legend_margin;
}

map_layout lay_out(plot_frame& frame, const hcontour_options& options, const point_set& set,
                   const band_scale& bands) {
  rectangle& edges = frame.edges;
  const int cw = frame.cw, ch = frame.ch;
  frame.reserve_headings();
  const int below_headings = edges.top;
  const int legend = legend_width(frame.device, bands);
  if (options.legend == legend_place::beside) edges.right -= legend + 2 * cw;
  const point y_title = frame.reserve_y_title();
  frame.reserve_x_title_and_numbers();

  const int top = edges.top + 2 * ch;
  const axis_record y = gr_axis_scale({set.y, edges.bottom - top - 2 * ch, ch});
  const int left = edges.left + frame.y_numbers_width(y) + cw;
  const axis_record x = gr_axis_scale({set.x, edges.right - left - 2 * cw, cw});
  const rectangle body{left, top, left + 2 * cw + x.length - 1, top + 2 * ch + y.length - 1};
  return {below_headings, y_title, body, {{left + cw, body.bottom - ch}, x, y}, legend};
}

// ---- The cells.

// How the cells divide the range of the data along one axis.
struct cell_axis {
  cell_axis(value_range data, const axis_record& on, int resolution)
      : range(data),
        axis(on),
        units(device_units((data.high - data.low) * on.scale)),
        cells(std::min(resolution, units)) {
    if (cells < 2) err_raise(error_code::insufficient_rows);
  }

  // From the bottom of the axis. The last cell is centred on the end of the range.
  double centre(int k) const { return at(k + 1.0); }

  // The line between cells k - 1 and k, halfway between their centres: cell k lies between the
  // lines k and k + 1. Neighbours take their common edge from the one line, so they always meet.
  double line(int k) const { return at(k + 0.5); }

  value_range range;
  axis_record axis;
  int units, cells;  // never more cells than device units

 private:
  // Of the place that is `steps` cells above the low end of the range.
  double at(double steps) const {
    return (range.low + steps * (range.high - range.low) / cells - axis.bottom) * axis.scale;
  }
};

// The lines between the cells along one axis, in device units. The first cell is centred one cell
// above the low end of the range and the last on the high end, so the last line lies half a cell
// beyond that, and may lie beyond the frame: each line is held within [low, high], the inside of
// the frame.
scratch<int> cell_lines(const cell_axis& axis, int origin, int direction, int low, int high) {
  scratch<int> lines;
  for (int k = 0; k <= axis.cells; ++k) {
    lines.push_back(std::clamp(device_units(origin + direction * axis.line(k)), low, high));
  }
  return lines;
}

band_map shade_cells(const hcontour_options& options, const point_set& set, const band_scale& bands,
                     int nx, int ny) {
  if (options.equal_counts && nx * (ny + 1) > max_rows) vec_too_long();
  surface grid = gr_grid_surface(set.points, nx, ny);
  if (options.shade == shading::error_diffusion) gr_diffuse_errors(grid, bands);
  if (options.shade == shading::ordered_dither) gr_dither(grid, bands);
  return options.equal_counts ? gr_bands_of_equal_count(grid, bands.count)
                              : gr_bands_by_value(grid, bands);
}

// ---- The drawing.

void draw_frame(plot_frame& frame, const map_layout& layout) {
  const rectangle& body = layout.body;
  frame.draw_page_headings(frame.area.width());
  frame.draw_y_title(layout.y_title);
  frame.draw_x_title(frame.area.left, layout.scale.x.length, body.bottom + frame.ch + frame.th);
  frame.fill_background(body);
  frame.device.box(body);
  frame.draw_x_axis(layout.scale.x, {body.left + frame.cw, body.bottom});
  frame.draw_y_axis(layout.scale.y, {body.left, body.top + frame.ch});
}

// Plain cells fill the space between their lines; with `err` they are squares on their centres.
void draw_cells(plotter& device, const hcontour_options& options, const band_map& map,
                const map_layout& layout, const cell_axis& across, const cell_axis& up) {
  const point origin = layout.scale.origin;
  const rectangle& body = layout.body;
  const scratch<int> xs = cell_lines(across, origin.x, 1, body.left + 1, body.right - 1);
  const scratch<int> ys = cell_lines(up, origin.y, -1, body.top + 1, body.bottom - 1);
  for (int i = 0; i < across.cells; ++i) {
    err_check_interrupt();
    const int x = device_units(origin.x + across.centre(i));
    for (int j = 0; j < up.cells; ++j) {
      if (map.band_of(i, j) == no_band) continue;
      const int colour = options.colours[map.band_of(i, j)];
      if (options.shade == shading::plain) {
        device.fill_box({xs[i], ys[j + 1], xs[i + 1], ys[j]}, colour);
      } else {
        device.marker({x, device_units(origin.y - up.centre(j))}, symbol::square, colour,
                      options.marker_size);
      }
    }
  }
}

point legend_corner(const plot_frame& frame, legend_place place, const map_layout& layout,
                    int height) {
  using enum legend_place;
  const int x_gap = 2 * frame.cw, y_gap = 2 * frame.ch;
  if (place == beside) return {frame.edges.right, layout.below_headings + y_gap};
  const rectangle& body = layout.body;
  const bool at_left = place == top_left || place == bottom_left;
  const bool at_top = place == top_left || place == top_right;
  return {at_left ? body.left + x_gap : body.right - layout.legend_width - x_gap,
          at_top ? body.top + y_gap : body.bottom - height - y_gap};
}

void draw_legend(plot_frame& frame, const hcontour_options& options, const map_layout& layout,
                 std::span<const double> lowest) {
  plotter& device = frame.device;
  const int bands = static_cast<int>(lowest.size()), height = legend_line * bands;
  const auto [left, top] = legend_corner(frame, options.legend, layout, height);
  if (!options.equal_counts) device.box({left, top, left + layout.legend_width, top + height});
  for (int band = 0; band < bands; ++band) {
    const int x = left + frame.cw, y = top + frame.ch + band * (frame.ch + swatch);
    device.fill_box({x, y, x + swatch, y + swatch}, options.colours[band]);
    device.text({x + legend_text_offset.x, y + legend_text_offset.y},
                gr_scale_number(lowest[band]));
  }
}

}  // namespace

array_ptr hcontour_cmd(const array_handle& data) {
  const hcontour_options options = read_options(data);
  plot_frame frame(options.frame, {.heading_points = 6});
  const point_set set = select_points(data, options);
  const band_scale bands = gr_band_scale(set.z, static_cast<int>(options.colours.size()));

  const map_layout layout = lay_out(frame, options, set, bands);
  const cell_axis across(set.x, layout.scale.x, options.x_resolution);
  const cell_axis up(set.y, layout.scale.y, options.y_resolution);
  const band_map map = shade_cells(options, set, bands, across.cells, up.cells);

  draw_frame(frame, layout);
  draw_cells(frame.device, options, map, layout, across, up);
  if (options.legend != legend_place::none) draw_legend(frame, options, layout, map.lowest);
  frame.device.end_plot();
  return nullptr;
}

}  // namespace durvomat
