// The frame that the high-resolution commands share: their presentation qualifiers, the drawing
// area, headings and titles, the axes, and the numbering of pages.
//
//   plot_frame frame(options.frame);
//   frame.draw_headings();
//   ... move frame.edges inwards, scale the axes, draw on frame.device ...
//   frame.device.end_plot();
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/axis.h"
#include "graphics/devices/plotter.h"
#include "store/array.h"

namespace durvomat {

// ---- Qualifiers. The order of the readers differs from command to command, so each calls its own.

// Of the page area.
struct view_fractions {
  double left = 0, top = 0, right = 1, bottom = 1;
};

// The bits of `labels`, from the lowest.
struct frame_parts {
  bool x_numbers = true, y_numbers = true;
  bool bottom_line = true, left_line = true;  // each with the ticks of its axis
  bool top_line = true, right_line = true;
};

inline constexpr int default_font = 12;

struct frame_options {
  std::vector<int> backcolour;
  int font = default_font;                                      // in points
  std::optional<std::string> xtitle, ytitle, heading, subhead;  // from arg_text
  view_fractions view;
  frame_parts labels;
};

std::vector<int> arg_backcolour(int max = 16);
int arg_font(int absent = default_font);
view_fractions arg_view();
frame_parts arg_labels();

// `heading` and `subhead`, in that order.
void arg_headings(frame_options& options);

// `xtitle` and `ytitle`, and then the headings.
void arg_titles(frame_options& options);

// An end of an axis that the user may have set.
struct axis_bound {
  std::string_view name;
  std::optional<double> given;
};

axis_bound arg_bound(std::string_view name);

// Whether the cell is a number, and beyond neither of the bounds that are given.
bool gr_is_within(value cell, const axis_bound& minimum, const axis_bound& maximum);

// The range of the data with the given ends in place of its own, widened by 1 if it is flat. Error
// 20 when an end is neither given nor in the data; error 27 for a bound beyond the other end.
value_range gr_bounded(value_range data, const axis_bound& minimum, const axis_bound& maximum);

// ---- Data on the page.

inline constexpr int default_colour = 1;
inline constexpr int grid_colour = 10;

// The colour that a cell of a colour column asks for.
int gr_row_colour(value cell);

// Where the points of an x-y plot lie.
struct plot_scale {
  point origin;  // of the bottoms of both axes
  axis_record x, y;

  int x_at(double v) const { return origin.x + x.offset(v); }
  int y_at(double v) const { return origin.y - y.offset(v); }
  point at(double xv, double yv) const { return {x_at(xv), y_at(yv)}; }
};

// Where the values of a chart lie, whose only axis is level.
struct chart_scale {
  int left;  // of the bottom of the axis
  axis_record axis;

  int right() const { return left + axis.length - 1; }
  int x_at(double v) const { return left + axis.offset(v); }

  // Whether the cell is a number on the axis, whose ends count as a cell would hold them.
  bool covers(value v) const {
    return val_is_number(v) && v >= val_stored(axis.bottom) && v <= val_stored(axis.top);
  }
};

// The numbers of a logarithmic axis are 10 to the power of its tick values.
enum class axis_kind { linear, logarithmic };

// At the `decimal` setting. The end of a scale may lie beyond the numbers that a cell holds, and
// still prints as a number.
std::string gr_scale_number(double number);

// The text at major tick i: its value in single precision, at the `decimal` setting.
std::string gr_axis_number(const axis_record& axis, int i, axis_kind kind = axis_kind::linear);

// ---- The frame.

// Where the commands differ.
struct frame_style {
  int heading_points = 4;  // more than the font; the subheading is 2 points smaller
  enum class gap { half_a_line, one_cell } below_heading = gap::half_a_line;
  // Headings and numbers are centred by the device itself, not by their estimated width.
  bool device_centres = false;
};

class plot_frame {
 public:
  // Begins the plot (error 29 without a device). The options must outlive the frame.
  explicit plot_frame(const frame_options& presentation, frame_style style = {});

  plotter& device;
  const frame_options& options;
  const rectangle area;  // the page area, or the `view` of it
  rectangle edges;       // what is left of it; they move inwards as things take room
  const int cw, ch;      // the character cell
  int th = 0;            // the height of a line in the font; set with the headings

  // Draws heading and subheading, lowers the top edge below them, and selects the font. Every
  // command starts with this, or with reserve_headings.
  void draw_headings();

  // For charts of several pages: the same without drawing, and the drawing alone, centred over
  // `width` from the left of the area.
  void reserve_headings();
  void draw_page_headings(int width);

  // Lowers the top edge by a line and a cell when there is a y title, and returns its place.
  point reserve_y_title();
  void draw_y_title(point at);

  // Raises the bottom edge above the x title and the x numbers, where they are wanted.
  void reserve_x_title_and_numbers();

  // Centred over `width` from `left`, with its top at y.
  void draw_x_title(int left, int width, int y);

  // With the pattern of `backcolour`: its second value (or its only one) less 1.
  void fill_background(rectangle body);

  // The sides that `labels` asks for.
  void draw_sides(rectangle body);

  // The numbers and ticks that `labels` asks for. The ticks stand on the level line through
  // `first_tick`, and the numbers one cell below it.
  void draw_x_axis(const axis_record& axis, point first_tick, axis_kind kind = axis_kind::linear);

  // Of the widest number of a y axis; 0 when `labels` leaves them out.
  int y_numbers_width(const axis_record& axis, axis_kind kind = axis_kind::linear) const;

  // The ticks stand on the upright line through `top_tick`, and the numbers end one cell left of
  // it.
  void draw_y_axis(const axis_record& axis, point top_tick, axis_kind kind = axis_kind::linear);

  // Of the widest text among the cells that are not missing; 0 when all are.
  int widest_text(std::span<const value> cells) const;

  // As much of the start of a text as fits the width.
  std::string_view cut_to_width(std::string_view text, int width) const;

  // Filled, and outlined in the same colour.
  void draw_bar(rectangle bar, int colour);

  // Draws pages, at least one, until the rows are used up, and ends the plot. Pages are numbered
  // when there are several. `draw_page` is given the number of rows on the pages before, and
  // returns how many it took. That must not be 0 while any remain: check first that a page has room
  // for one.
  void draw_pages(int rows, const std::function<int(int rows_before)>& draw_page);

 private:
  int lay_out_headings(std::optional<int> drawn_over_width);
  void draw_centred(int left, int width, int y, std::string_view text, int colour);

  frame_style style_;
};

}  // namespace durvomat
