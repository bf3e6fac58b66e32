// hsplot: survival curves as steps, with their medians and the numbers at risk.
#include <cmath>

#include "graphics/commands.h"
#include "graphics/frame.h"
#include "graphics/overlays.h"
#include "graphics/survival_curves.h"
#include "runtime/arguments.h"
#include "store/format.h"

namespace durvomat {
namespace {

// Turns rows of data into survival curves and draws them as steps on one plot, with optional
// medians, legend, numbers at risk and the user's own drawings. hsplot_cmd reads the options,
// builds the curves and derives both value ranges before it opens the frame. draw_axes then
// shrinks the shared frame.edges step by step and returns the plot_scale. It must run before
// draw_groups and draw_overlays, which place things by that scale, the former by those edges too.
// A column of numbers at risk changes the room kept below the axis and rules out the log-minus-log
// scale.
constexpr int max_step = 16378;
constexpr int group_colours = 16;  // after which they repeat
constexpr int caption_colour = 2;

enum class legend_place { none, top_right, bottom_right, bottom_left };

// What the user asked for, fixed once read_options returns. `total` has an effect only together
// with numbers at risk, and `log_minus_log` is false whenever they are shown.
struct hsplot_options {
  survival_columns columns;
  bool log_minus_log, medians, total;
  int step;
  legend_place legend;
  axis_bound x_minimum, x_maximum, y_minimum, y_maximum;
  std::vector<int> colours;
  frame_options frame;
  overlays drawings;

  bool shows_risk() const { return columns.at_risk != no_column; }
};

hsplot_options read_options(const array_handle& data) {
  require_columns(data.cols, 3);
  hsplot_options options;
  options.columns = arg_survival_columns(data);
  // The numbers at risk take precedence: with such a column the switch is not even read, because
  // && stops at its left side.
  options.log_minus_log = !options.shows_risk() && arg_switch("loglog");
  // The default 0 lies outside the permitted range from 1, so it stands for a step that was not
  // given; draw_axes hands it on to gr_axis_scale as it is.
  options.step = arg_int("step", 1, max_step, 0);
  options.legend = arg_enum("legend", legend_place::bottom_left, legend_place::top_right);
  options.medians = arg_switch("median");
  options.total = arg_switch("total");
  options.x_maximum = arg_bound("maximum");
  // The longer name is looked up only when the shorter one was not given, so `maximum` wins over
  // `xmaximum`.
  if (!options.x_maximum.given) options.x_maximum = arg_bound("xmaximum");
  options.x_minimum = arg_bound("xminimum");
  options.y_maximum = arg_bound("ymaximum");
  options.y_minimum = arg_bound("yminimum");
  arg_titles(options.frame);
  options.frame.font = arg_font();
  options.colours = arg_int_list("colour", any_count, 0, max_colour);
  options.frame.backcolour = arg_backcolour();
  options.drawings = arg_overlays();
  options.frame.view = arg_view();
  arg_end();
  return options;
}

using curve_list = std::span<const survival_curve>;

// ---- The axes.

value_range range_of(curve_list curves, double survival_row::*field) {
  value_range range;
  for (const survival_curve& curve : curves) {
    for (const survival_row& row : curve.rows) range.include(row.*field);
  }
  return range;
}

// The axis starts at 0 even if the first event is later: times from 3 to 40 give 0 to 40. A
// negative time keeps its own lower end. The user's bounds are applied last, so that they act on
// the range already extended to 0.
value_range time_range(curve_list curves, const hsplot_options& options) {
  value_range range = range_of(curves, &survival_row::time);
  range.low = std::min(range.low, 0.0);
  return gr_bounded(range, options.x_minimum, options.x_maximum);
}

value_range probability_range(curve_list curves, const hsplot_options& options) {
  const value_range data = range_of(curves, &survival_row::probability);
  value_range range;
  if (options.log_minus_log) {
    const double margin = 10 * val_tolerance_eps();  // 0 and 1 lie at infinity
    for (const double p : {data.low, data.high}) {
      // An extreme at or beyond 0 or 1 is moved inwards by the margin first, which keeps the
      // transformed range finite.
      range.include(gr_log_minus_log(p >= 1 ? 1 - margin : p <= 0 ? margin : p));
    }
  } else {
    range = {std::min(data.low, 0.0), std::max(data.high, 1.0)};
  }
  return gr_bounded(range, options.y_minimum, options.y_maximum);
}

// Below the axis stand its numbers, its title, the caption of the numbers at risk (line -1), and
// then their lines.
int x_title_offset(int th) { return th + th / 2; }
int risk_line_offset(int th, int line) { return x_title_offset(th) + th * (2 + line); }

// The table has one line for each group, or a single line for the total. Its offset already
// includes the room for the title, so xtitle matters only without the table.
int room_below_axis(const plot_frame& frame, const hsplot_options& options, int groups) {
  if (options.shows_risk()) return risk_line_offset(frame.th, options.total ? 1 : groups);
  return frame.th + frame.ch + (options.frame.xtitle ? x_title_offset(frame.th) : 0);
}

// Draws titles, frame and axes, and leaves the frame's edges around the curves: on the ends of the
// axes, but for the right one, which stays on the frame.
plot_scale draw_axes(plot_frame& frame, const hsplot_options& options, int groups,
                     value_range times, value_range probabilities) {
  // A reference, not a copy: every shift below changes the frame itself, and the legend, medians
  // and steps later rely on the edges left here.
  rectangle& edges = frame.edges;
  const int cw = frame.cw, ch = frame.ch, th = frame.th;
  frame.draw_y_title({edges.left, edges.top});
  if (options.frame.ytitle) edges.top += th + th / 2;
  edges.bottom -= room_below_axis(frame, options, groups);

  axis_record y = gr_axis_scale({probabilities, edges.height() - ch, ch});
  // Subdivisions are drawn only for an even spacing, and their number grows with the room: with ch
  // 8 a spacing of 60 gives 59 / 16 = 3, a spacing of 61 gives 0.
  y.subdivisions = y.spacing() % 2 == 0 ? (y.spacing() - 1) / (2 * ch) : 0;
  // The axis may come out shorter than the room offered, so the bottom moves up to its real end.
  // The title and the caption below are placed from this new bottom.
  edges.bottom = edges.top + ch + y.length - 1;
  frame.draw_x_title(edges.left, edges.width(), edges.bottom + x_title_offset(th));
  if (options.shows_risk()) {
    frame.device.text({edges.left, edges.bottom + risk_line_offset(th, -1)}, "Number at Risk",
                      caption_colour);
  }
  // The width of the numbers is known only once the y axis is scaled, and the x axis can be scaled
  // only in the width that then remains. This fixes the order of the two axes.
  edges.left += frame.y_numbers_width(y) + cw;
  const axis_record x = gr_axis_scale({times, edges.width() - cw, cw, options.step});
  edges.right = edges.left + cw + x.length - 1;

  frame.fill_background(edges);
  frame.device.box(edges);
  // The box has been drawn with a gap of ch above the y axis; from here on the top edge is the
  // upper end of that axis.
  edges.top += ch;
  frame.draw_x_axis(x, {edges.left, edges.bottom});
  frame.draw_y_axis(y, {edges.left, edges.top});
  return {{edges.left, edges.bottom}, x, y};
}

// ---- The legend.

constexpr std::string_view legend_title = "Group";

// Draws its box and title, and returns the room for the line of the first group.
rectangle draw_legend_box(plot_frame& frame, legend_place place, curve_list curves) {
  plotter& device = frame.device;
  const int cw = frame.cw, ch = frame.ch, th = frame.th;
  int width = device.text_width(legend_title);
  for (const survival_curve& curve : curves) {
    // The extra 4 * cw leave a gap of cw after the longest name and at least 3 * cw for its sample
    // line.
    width = std::max(width, device.text_width(val_format(curve.group)) + 4 * cw);
  }
  const int height = th * (static_cast<int>(curves.size()) + 1);
  const rectangle& plot = frame.edges;
  const int left =
      place == legend_place::bottom_left ? plot.left + 2 * cw : plot.right - width - 2 * cw;
  const int top = place == legend_place::top_right ? plot.top + ch : plot.bottom - height - 2 * ch;
  device.box({left - cw, top - ch, left + width + cw, top + height + ch / 2});
  device.text({left, top}, legend_title, caption_colour);
  return {left, top + th, left + width, top + 2 * th};
}

// The sample line runs from just after the name to the right end of the legend, so short names get
// longer lines. With th 10 and a first line at 40, group k = 2 has its text at 60 and its line at
// 63.
void draw_legend_entry(plot_frame& frame, rectangle first_line, int k, value group, int colour) {
  const std::string name = val_format(group);
  const int top = first_line.top + k * frame.th, y = top + frame.th / 3;
  frame.device.text({first_line.left, top}, name);
  frame.device.line({first_line.left + frame.device.text_width(name) + frame.cw, y},
                    {first_line.right, y}, colour);
}

// ---- The curves.

void draw_medians(plot_frame& frame, const plot_scale& scale, curve_list curves) {
  const rectangle& plot = frame.edges;
  const int middle = plot.bottom - plot.height() / 2;
  int rightmost = plot.left;
  for (const survival_curve& curve : curves) {
    // The median is the time of the first row at or below one half: for 0.8, 0.5, 0.3 it is the
    // second row. A curve that stays above one half has none and is passed over.
    const auto median = std::ranges::find_if(
        curve.rows, [](const survival_row& row) { return row.probability <= 0.5; });
    if (median == curve.rows.end()) continue;
    if (median->time < scale.x.bottom || median->time >= scale.x.top) continue;
    const int x = scale.x_at(median->time);
    frame.device.line({x, middle}, {x, plot.bottom}, grid_colour);
    // One horizontal line serves all groups, so it has to reach the furthest median; it is drawn
    // after the loop, and not at all if no median lies right of the edge.
    rightmost = std::max(rightmost, x);
  }
  if (rightmost > plot.left) {
    frame.device.line({plot.left, middle}, {rightmost, middle}, grid_colour);
  }
}

// The first row, each row that changes the height, and the last row. Beyond the end of the time
// axis the height stays as it was.
scratch<point> corners_of(const survival_curve& curve, const plot_scale& scale, int top,
                          bool log_minus_log) {
  // Probabilities of 0 and 1 have no finite transformed value, so they are put on the ends of the
  // axis.
  const auto on_axis = [&](double p) {
    if (!log_minus_log) return p;
    return p >= 1 ? scale.y.top : p <= 0 ? scale.y.bottom : gr_log_minus_log(p);
  };
  scratch<point> corners;
  int y = top;
  for (const survival_row& row : curve.rows) {
    if (row.time <= scale.x.top) y = scale.y_at(on_axis(row.probability));
    // Heights are compared after scaling, with the last corner kept and not the row before, so
    // small changes add up until they show. For heights 100, 100, 140, 140 the second row is
    // dropped; the last stays because the final level must be drawn to its end.
    if (!corners.empty() && y == corners.back().y && &row != &curve.rows.back()) continue;
    corners.push_back({scale.x_at(std::clamp(row.time, scale.x.bottom, scale.x.top)), y});
  }
  return corners;
}

// Draws each step as a level line to the next time and then an upright one: corners (50, 100) and
// (80, 140) give a line to (80, 100) and one down to (80, 140). A single corner draws nothing,
// since the direction is read from the first two.
void draw_steps(plot_frame& frame, std::span<const point> corners, int colour) {
  if (corners.size() < 2) return;
  plotter& device = frame.device;
  // A rising curve, such as a cumulative incidence, comes from the bottom.
  const point first = corners[0];
  // Device coordinates grow downwards, so a first corner with the larger y means that the curve
  // rises. A level start counts as falling and comes from the top.
  const int start = first.y > corners[1].y ? frame.edges.bottom : frame.edges.top;
  device.line({frame.edges.left, start}, {first.x, start}, colour);
  device.line({first.x, start}, first, colour);
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const point from = corners[i - 1], to = corners[i];
    device.line(from, {to.x, from.y}, colour);
    if (to.y != from.y) device.line({to.x, from.y}, to, colour);
  }
}

// ---- The numbers at risk.

// A whole number; nothing for a row whose number is negative.
std::optional<double> number_shown(const survival_curve& curve, double time) {
  const risk_count count = gr_number_at_risk(curve, time);
  // Truncated towards zero before the test, so -0.4 becomes a negative zero, passes as not
  // negative and is shown as a plain 0.
  const double whole = std::trunc(count.number);
  if (whole < 0 && !count.is_after_last_row) return std::nullopt;
  return without_negative_zero(whole);
}

// One line of the table, with the number that `number_at` gives for the time of each tick.
void draw_risk_line(plot_frame& frame, const plot_scale& scale, int line, auto number_at) {
  const int y = scale.origin.y + risk_line_offset(frame.th, line);
  for (int i = 0; i < scale.x.ticks; ++i) {
    // Rounded as the times are, so that a row at 0.6 counts at the tick for 0.6.
    const std::optional<double> number = number_at(val_stored(scale.x.tick_value(i)));
    if (!number) continue;
    const std::string text = format_fixed(*number, 0);
    const int x = scale.origin.x + i * scale.x.spacing();
    // Half the width of the text is taken off to centre the number under its tick.
    frame.device.text({x - frame.device.text_width(text) / 2, y}, text);
  }
}

// Adds the truncated numbers, so the total agrees with what the single groups would show: 2.7 and
// 3.6 give 2 + 3 = 5. A group without a number adds 0.
double total_at_risk(curve_list curves, double time) {
  double total = 0;
  for (const survival_curve& curve : curves) total += number_shown(curve, time).value_or(0);
  return total;
}

// ---- The whole.

void draw_groups(plot_frame& frame, const hsplot_options& options, const plot_scale& scale,
                 curve_list curves) {
  std::optional<rectangle> legend;
  if (curves.size() > 1 && options.legend != legend_place::none) {
    legend = draw_legend_box(frame, options.legend, curves);
  }
  // Drawn before the steps, so that the curves lie over the grey guides and not under them.
  if (options.medians) draw_medians(frame, scale, curves);
  for (int k = 0; k < std::ssize(curves); ++k) {
    const survival_curve& curve = curves[k];
    // A list shorter than the number of groups is not repeated: with three colours the fourth
    // group gets 3 from its own index, and group 20 also gets 19 % 16 = 3.
    const int colour = k < std::ssize(options.colours) ? options.colours[k] : k % group_colours;
    if (legend) draw_legend_entry(frame, *legend, k, curve.group, colour);
    if (options.shows_risk() && !options.total) {
      draw_risk_line(frame, scale, k, [&](double time) { return number_shown(curve, time); });
    }
    draw_steps(frame, corners_of(curve, scale, frame.edges.top, options.log_minus_log), colour);
  }
  if (options.shows_risk() && options.total) {
    draw_risk_line(frame, scale, 0, [&](double time) { return total_at_risk(curves, time); });
  }
}

// Texts and lines are given in probabilities; bars and polygons in the units of the axis.
void draw_overlays(plotter& device, const hsplot_options& options, const plot_scale& scale) {
  // Two targets are needed because the transform belongs to the target, which is why
  // gr_draw_overlays, with one target for all four, is not used here. Overlays that were not given
  // are null and count as having no rows.
  const overlay_target plain{device, scale, {}};
  const overlay_target of_probabilities{
      device, scale, {.y = options.log_minus_log ? gr_log_minus_log : gr_unchanged}};
  gr_overlay_text(options.drawings.text.get(), of_probabilities);
  gr_overlay_line(options.drawings.line.get(), of_probabilities);
  gr_overlay_bar(options.drawings.bar.get(), plain);
  gr_overlay_polygon(options.drawings.polygon.get(), plain);
}

}  // namespace

// Without curves it returns before the frame is made, so nothing is drawn. The overlays come after
// the curves and lie on top of them, and end_plot closes the page after the last drawing. There is
// no result array, hence the null in both cases.
array_ptr hsplot_cmd(const array_handle& data) {
  const hsplot_options options = read_options(data);
  const scratch<survival_curve> curves = gr_survival_curves(
      data, options.columns, [](const survival_row& row) { return val_is_number(row.at_risk); });
  if (curves.empty()) return nullptr;
  const value_range times = time_range(curves, options);
  const value_range probabilities = probability_range(curves, options);

  plot_frame frame(options.frame);
  frame.draw_headings();
  const plot_scale scale =
      draw_axes(frame, options, static_cast<int>(curves.size()), times, probabilities);
  draw_groups(frame, options, scale, curves);
  draw_overlays(frame.device, options, scale);
  frame.device.end_plot();
  return nullptr;
}

}  // namespace durvomat
