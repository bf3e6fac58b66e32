/*
 * Reads the qualifiers that describe a plot's presentation and lays out the frame around its data:
 * headings, titles, background, sides and axes. Constructing a plot_frame begins the plot and sets
 * `edges` to the viewed area; the heading and reserve functions then move its top and bottom
 * inwards, and most drawing functions are told by the caller where to draw. Headings come first,
 * drawn or only reserved, because that step measures the line height `th`, which is 0 until then
 * and which later reservations and axis numbers use. For several pages, draw_pages calls the
 * command's own page function repeatedly and ends the plot itself.
 */
#include "graphics/frame.h"

#include <cmath>
#include <limits>

#include "graphics/devices/device.h"
#include "runtime/arguments.h"
#include "store/format.h"

namespace durvomat {
namespace {

constexpr int max_font = 200;
constexpr int heading_colour = 1;

// Fractions count from the left and top of the page, not from 0: with a left edge at 100 and a
// width of 1000, the fraction 0.25 becomes 350.
rectangle view_of(rectangle page, const view_fractions& view) {
  const auto x = [&](double fraction) { return device_units(fraction * page.width() + page.left); };
  const auto y = [&](double fraction) { return device_units(fraction * page.height() + page.top); };
  return {x(view.left), y(view.top), x(view.right), y(view.bottom)};
}

// Visits the short ticks behind major tick i, the last of which falls on the next major one, with
// their distance from it.
void for_each_subdivision(const axis_record& axis, int i, auto visit) {
  // Nothing follows the last major tick, so short ticks there would run past the end of the axis.
  if (i == axis.ticks - 1) return;
  // With a spacing of 50 and 4 subdivisions the distances are 12, 25, 37 and 50 in whole units.
  for (int k = 1; k <= axis.subdivisions; ++k) visit(k * axis.spacing() / axis.subdivisions);
}

}  // namespace

std::vector<int> arg_backcolour(int max) { return arg_int_list("backcolour", any_count, 0, max); }

int arg_font(int absent) { return arg_int("font", 1, max_font, absent); }

view_fractions arg_view() {
  const std::vector<double> f = arg_real_list("view", exactly(4), {0, 0, 1, 1});
  const view_fractions view{f[0], f[1], f[2], f[3]};
  // The strict comparison in the middle refuses a view without width or height. A NaN fails the
  // comparisons and is refused too.
  const auto spans = [](double from, double to) { return 0 <= from && from < to && to <= 1; };
  if (!spans(view.left, view.right) || !spans(view.top, view.bottom)) {
    err_raise(error_code::qualifier_value, "view");
  }
  return view;
}

frame_parts arg_labels() {
  constexpr int all_parts = 63;
  const int mask = arg_int("labels", 0, all_parts, all_parts);
  // The list below must follow the field order of frame_parts. A mask of 5, binary 101, turns on
  // the x numbers and the bottom line and nothing else.
  const auto bit = [mask](int n) { return (mask >> n & 1) != 0; };
  return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5)};
}

void arg_headings(frame_options& options) {
  options.heading = arg_text("heading");
  options.subhead = arg_text("subhead");
}

void arg_titles(frame_options& options) {
  options.xtitle = arg_text("xtitle");
  options.ytitle = arg_text("ytitle");
  arg_headings(options);
}

axis_bound arg_bound(std::string_view name) { return {name, arg_real(name)}; }

bool gr_is_within(value cell, const axis_bound& minimum, const axis_bound& maximum) {
  // A bound that is not given is replaced by the cell itself, which makes its comparison true.
  return val_is_number(cell) && cell >= minimum.given.value_or(cell) &&
         cell <= maximum.given.value_or(cell);
}

value_range gr_bounded(value_range data, const axis_bound& minimum, const axis_bound& maximum) {
  const value_range range{minimum.given.value_or(data.low), maximum.given.value_or(data.high)};
  // An end that is neither given nor found in the data is still infinite here.
  if (std::isinf(range.low) || std::isinf(range.high)) err_raise(error_code::insufficient_rows);
  if (range.empty()) {
    // The minimum is blamed whenever it is given, even beside a maximum: a minimum of 10 over data
    // that end at 5 names the minimum.
    err_raise(error_code::qualifier_value, (minimum.given ? minimum : maximum).name);
  }
  return gr_widen_if_flat(range);
}

int gr_row_colour(value cell) {
  if (!val_is_number(cell) || cell < 0) return default_colour;
  // The fraction is dropped, so 3.7 asks for colour 3. Anything above max_colour becomes
  // first_filled_colour.
  return cell > max_colour ? first_filled_colour : static_cast<int>(cell);
}

std::string gr_scale_number(double number) {
  return val_is_number(number) ? val_format(number) : val_trim_exponent(format_exponent(number));
}

std::string gr_axis_number(const axis_record& axis, int i, axis_kind kind) {
  double number = axis.tick_value(i);
  if (kind == axis_kind::logarithmic) number = std::pow(10.0, number);
  // Converting a double beyond the range of float is undefined, so such a number keeps its double
  // precision.
  if (std::abs(number) <= std::numeric_limits<float>::max()) number = static_cast<float>(number);
  return gr_scale_number(number);
}

// Members are initialised in the order of their declaration in the class: `area` needs the device
// and the options, and `edges` needs `area`.
plot_frame::plot_frame(const frame_options& presentation, frame_style style)
    : device(gr_begin_plot()),
      options(presentation),
      area(view_of(device.area(), options.view)),
      edges(area),
      cw(device.char_width()),
      ch(device.char_height()),
      style_(style) {}

void plot_frame::draw_headings() { edges.top = lay_out_headings(area.width()); }

void plot_frame::reserve_headings() { edges.top = lay_out_headings(std::nullopt); }

// The returned y is dropped, so `edges` stays as reserve_headings left it and the body has the
// same place on each page.
void plot_frame::draw_page_headings(int width) { lay_out_headings(width); }

// Returns the y below them.
int plot_frame::lay_out_headings(std::optional<int> drawn_over_width) {
  int y = area.top;
  const auto lay_out = [&](const std::optional<std::string>& text, int extra_points) {
    if (!text) return;
    // The size must be selected before the text is centred or measured, since both depend on it.
    device.set_text_size(options.font + extra_points);
    if (drawn_over_width) draw_centred(area.left, *drawn_over_width, y, *text, heading_colour);
    const int height = device.text_height();
    // A text 40 high moves y by 60 with half a line below it, or by 70 with a cell of 30.
    y += height + (style_.below_heading == frame_style::gap::one_cell ? ch : height / 2);
  };
  lay_out(options.heading, style_.heading_points);
  lay_out(options.subhead, style_.heading_points - 2);
  // This also runs without any heading, because the rest of the frame relies on `th` and on this
  // font.
  device.set_text_size(options.font);
  th = device.text_height();
  return y;
}

// A width of 0 centres the text on `left` itself: a text 40 wide then starts 20 before it. The
// axis numbers use this.
void plot_frame::draw_centred(int left, int width, int y, std::string_view text, int colour) {
  if (style_.device_centres) return device.text_centred({left + width / 2, y}, text, colour);
  device.text({left + (width - device.text_width(text)) / 2, y}, text, colour);
}

point plot_frame::reserve_y_title() {
  // The place is taken before the top edge moves, so the title stands in the strip that is given
  // up.
  const point place{edges.left, edges.top + ch / 2};
  if (options.ytitle) edges.top += th + ch;
  return place;
}

void plot_frame::draw_y_title(point at) {
  if (options.ytitle) device.text(at, *options.ytitle);
}

void plot_frame::reserve_x_title_and_numbers() {
  if (options.xtitle) edges.bottom -= th;
  if (options.labels.x_numbers) edges.bottom -= th + ch;
}

void plot_frame::draw_x_title(int left, int width, int y) {
  if (options.xtitle) draw_centred(left, width, y, *options.xtitle, plain_colour);
}

void plot_frame::fill_background(rectangle body) {
  const std::vector<int>& colours = options.backcolour;
  if (!colours.empty()) device.fill_box(body, colours[colours.size() > 1 ? 1 : 0] - 1);
}

void plot_frame::draw_sides(rectangle body) {
  const auto [left, top, right, bottom] = body;
  if (options.labels.bottom_line) device.line({left, bottom}, {right, bottom});
  if (options.labels.top_line) device.line({left, top}, {right, top});
  if (options.labels.left_line) device.line({left, top}, {left, bottom});
  if (options.labels.right_line) device.line({right, top}, {right, bottom});
}

void plot_frame::draw_x_axis(const axis_record& axis, point first_tick, axis_kind kind) {
  const int y = first_tick.y;
  for (int i = 0; i < axis.ticks; ++i) {
    const int x = first_tick.x + i * axis.spacing();
    if (options.labels.x_numbers) {
      draw_centred(x, 0, y + ch, gr_axis_number(axis, i, kind), plain_colour);
    }
    // The ticks belong to the line; without it the numbers are still drawn.
    if (!options.labels.bottom_line) continue;
    device.tick({x, y}, tick_kind::long_up);
    for_each_subdivision(axis, i, [&](int d) { device.tick({x + d, y}, tick_kind::short_up); });
  }
}

int plot_frame::y_numbers_width(const axis_record& axis, axis_kind kind) const {
  int widest = 0;
  for (int i = 0; options.labels.y_numbers && i < axis.ticks; ++i) {
    widest = std::max(widest, device.text_width(gr_axis_number(axis, i, kind)));
  }
  return widest;
}

void plot_frame::draw_y_axis(const axis_record& axis, point top_tick, axis_kind kind) {
  const int x = top_tick.x;
  for (int i = 0; i < axis.ticks; ++i) {
    const int y = top_tick.y + i * axis.spacing();
    if (options.labels.y_numbers) {
      // Ticks are visited downwards while values grow upwards, so with 5 ticks the first position
      // gets the number of tick 4. Half a line up centres the number on its tick.
      device.text_right({x - cw, y - th / 2}, gr_axis_number(axis, axis.ticks - 1 - i, kind));
    }
    if (!options.labels.left_line) continue;
    device.tick({x, y}, tick_kind::long_right);
    for_each_subdivision(axis, i, [&](int d) { device.tick({x, y + d}, tick_kind::short_right); });
  }
}

int plot_frame::widest_text(std::span<const value> cells) const {
  int widest = 0;
  for (const value v : cells) {
    // Missing cells are not measured. A caller that prints them must allow for their width itself.
    if (!val_is_missing(v)) widest = std::max(widest, device.text_width(val_format(v)));
  }
  return widest;
}

std::string_view plot_frame::cut_to_width(std::string_view text, int width) const {
  while (!text.empty() && device.text_width(text) > width) text.remove_suffix(1);
  return text;
}

void plot_frame::draw_bar(rectangle bar, int colour) {
  device.fill_box(bar, colour);
  device.box(bar, colour);
}

void plot_frame::draw_pages(int rows, const std::function<int(int)>& draw_page) {
  for (int page = 1, done = 0;; ++page) {
    done += draw_page(done);
    // This is known only after the page is drawn, which is why the number comes last. Of 50 rows
    // at 20 a page, pages 1 to 3 are numbered; with 20 rows in all the single page is not.
    const bool rows_remain = done < rows;
    if (rows_remain || page > 1) {
      device.text_right({device.area().right, device.area().bottom - th},
                        "Page " + std::to_string(page));
    }
    if (!rows_remain) break;
    device.new_page();
  }
  device.end_plot();
}

}  // namespace durvomat
