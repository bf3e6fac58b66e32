// hmplot: every pair of some columns as a scatter plot, in a square of panels.
#include "graphics/commands.h"
#include "graphics/frame.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// Plots up to seven chosen columns against one another on a single page. The plotting area is
// split into k by k equal panels: those on the diagonal hold the column names, those below it the
// scatter plots, and those above it the same pairs with x and y exchanged, if asked for. Each
// panel is scaled from its own complete rows, so the axes of one column may differ from panel to
// panel.
constexpr int most_columns = 7;
constexpr int most_columns_with_large_markers = 4;

struct hmplot_options {
  std::vector<int> columns;
  int size, colour_column;
  bool mirror_images;
  frame_options frame;
};

hmplot_options read_options(const array_handle& data) {
  hmplot_options options;
  options.columns = arg_int_list("xcolumns", any_count, 1, data.cols, one_to(data.cols));
  // Panels shrink as columns are added, so the default marker size drops from 2 to 1 beyond four
  // columns.
  const bool are_few = std::ssize(options.columns) <= most_columns_with_large_markers;
  options.size = arg_int("size", 1, data.cols, are_few ? 2 : 1);
  options.colour_column = arg_column("colour", data, no_column);
  options.frame.backcolour = arg_backcolour();
  options.frame.font = arg_font();
  options.mirror_images = arg_flag("image");
  arg_headings(options.frame);
  arg_end();
  if (std::ssize(options.columns) > most_columns) {
    err_raise(error_code::general, "input table dimension exceeded.  Max number of column is 7");
  }
  return options;
}

// The square of panels. It starts at the corner of the sheet, not of the page area.
struct panel_grid {
  int top, width, height;

  // across and down count from 0. With panels 100 wide and high and a top of 40, at(1, 2) runs
  // from 100 to 200 across and from 240 to 340 down.
  rectangle at(int across, int down) const {
    return {across * width, top + down * height, (across + 1) * width, top + (down + 1) * height};
  }
};

void draw_names(plot_frame& frame, const panel_grid& panels, const array_handle& data,
                const std::vector<int>& columns) {
  const scratch<value> labels = arr_column_labels(data);
  for (int i = 0; i < std::ssize(columns); ++i) {
    const value label = arr_label(labels, columns[i]);
    const std::string name =
        val_is_string(label) ? std::string(chs_text_of_code(label)) : "Col" + std::to_string(i + 1);
    const rectangle panel = panels.at(i, i);
    const int indent = (panel.width() - frame.device.text_width(name)) / 2;
    frame.device.text({panel.left + frame.cw + indent, panel.top + frame.ch + panel.height() / 2},
                      name, default_colour);
  }
}

// The axes that the complete rows of a pair need, in the middle of the panel.
plot_scale scale_panel(const plot_frame& frame, rectangle panel, std::span<const value> x,
                       std::span<const value> y) {
  value_range x_range, y_range;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // draw_panel skips rows by the same test. The two must agree, or a marker could fall outside
    // the axes.
    if (!val_is_number(x[i]) || !val_is_number(y[i])) continue;
    x_range.include(x[i]);
    y_range.include(y[i]);
  }
  if (x_range.empty()) x_range = y_range = {0, 1};  // any will do for an empty box

  const axis_record y_axis = gr_axis_scale({y_range, panel.height() - 2 * frame.ch, frame.ch});
  const axis_record x_axis = gr_axis_scale({x_range, panel.width(), frame.cw});
  // length counts both end points, so the distance between them is one less. In a panel 100 high,
  // a y axis of length 81 spans 80, leaves 10 above and below, and has its origin 90 below the top
  // of the panel.
  const int width = x_axis.length - 1, height = y_axis.length - 1;
  const point origin{panel.left + (panel.width() - width) / 2,
                     panel.top + (panel.height() - height) / 2 + height};
  return {origin, x_axis, y_axis};
}

void draw_panel(plot_frame& frame, rectangle panel, std::span<const value> x,
                std::span<const value> y, std::span<const value> colours, int size) {
  const plot_scale scale = scale_panel(frame, panel, x, y);
  const auto [left, bottom] = scale.origin;
  const rectangle body{left, bottom - (scale.y.length - 1), left + scale.x.length - 1, bottom};
  frame.fill_background(body);
  frame.device.box(body);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!val_is_number(x[i]) || !val_is_number(y[i])) continue;
    frame.device.marker(scale.at(x[i], y[i]), symbol::circle, gr_row_colour(colours[i]), size);
  }
}

}  // namespace

array_ptr hmplot_cmd(const array_handle& data) {
  const hmplot_options options = read_options(data);
  const int k = static_cast<int>(options.columns.size());
  const scratch<value> colours = arr_column_or(data, options.colour_column, default_colour);

  plot_frame frame(options.frame);
  frame.draw_headings();
  const panel_grid panels{.top = frame.edges.top - frame.area.top,
                          .width = frame.edges.width() / k,
                          .height = frame.edges.height() / k};
  draw_names(frame, panels, data, options.columns);

  const auto draw_pair = [&](int across, int down) {
    draw_panel(frame, panels.at(across, down), arr_column(data, options.columns[across]),
               arr_column(data, options.columns[down]), colours, options.size);
  };
  for (int i = 0; i < k; ++i) {
    // Taking only j > i draws each pair once: for k = 3 the panels are (0, 1), (0, 2) and (1, 2).
    // The column across gives x and the column down gives y, matching the names on the diagonal.
    for (int j = i + 1; j < k; ++j) draw_pair(i, j);
  }
  for (int i = 0; options.mirror_images && i < k; ++i) {
    for (int j = i + 1; j < k; ++j) draw_pair(j, i);
  }
  frame.device.end_plot();
  return nullptr;
}

}  // namespace durvomat
