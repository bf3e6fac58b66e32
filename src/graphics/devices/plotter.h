// The drawing operations that every plot file offers.
//
// The public operations take any numbers: they saturate positions and sizes and put corners in
// order, so that a driver need only know its own format. What a colour number looks like (a dash, a
// pen, a grey, a palette entry) is the driver's choice; see docs/plots.md.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "graphics/devices/geometry.h"
#include "store/file.h"

namespace durvomat {

inline constexpr int plain_colour = 0;  // solid black on most devices
inline constexpr int first_filled_colour = 20;
inline constexpr int max_colour = 36;

// The plotting symbols. Any other number is a circle too.
namespace symbol {
enum : int {
  circle,
  diamond,
  turned_diamond,
  ellipse,
  turned_ellipse,
  square,
  tall_bar,
  wide_bar,
  right_chevron,
  left_chevron,
};
}

// From the axis into the plot.
enum class tick_kind { short_up, short_right, long_up, long_right };

struct page_layout {
  rectangle area;               // what can be drawn on
  int char_width, char_height;  // the character cell, which is the unit of all margins
  int tick_quarters[2];         // of the cell: the length of a short tick, and of a long one
};

class plotter {
 public:
  virtual ~plotter() = default;

  const rectangle& area() const { return layout_.area; }
  int char_width() const { return layout_.char_width; }
  int char_height() const { return layout_.char_height; }

  // Around the drawing of one command; see gr_begin_plot.
  virtual void begin_plot() {}
  void end_plot() { flush(); }

  // Does nothing where the format has no pages.
  virtual void new_page() {}

  // The size is in points. The measures, at that size, are estimates in device units.
  virtual void set_text_size(int points) { text_size_ = points; }
  virtual int text_height() const = 0;
  int text_width(std::string_view text) const;

  // `at` is on the top of the text line: at its left end, in its middle, or at its right end.
  void text(point at, std::string_view text, int colour = plain_colour);
  void text_centred(point at, std::string_view text, int colour = plain_colour);
  void text_right(point at, std::string_view text, int colour = plain_colour);

  void line(point from, point to, int colour = plain_colour);
  void tick(point at, tick_kind kind, int colour = plain_colour);
  void box(rectangle edges, int colour = plain_colour);
  void fill_box(rectangle edges, int pattern);
  void marker(point centre, int symbol, int colour, int size);

  // The size of a marker whose radius is a length on the page.
  virtual int marker_size(int radius) const { return radius; }

  // Closed, whether or not the last vertex repeats the first.
  void polygon(std::span<const point> vertices, int colour);

  // Both raise error 40 when the file cannot be written; so may any drawing operation.
  void flush();
  void close();

 protected:
  plotter(file plot_file, const page_layout& layout);

  // ---- What a driver supplies. Texts are never empty, and polygons end where they start.

  virtual int width_of_characters(int count) const = 0;
  virtual void draw_text(point at, std::string_view text, int colour) = 0;
  virtual void draw_centred_text(point at, std::string_view text, int colour);
  virtual void draw_line(point from, point to, int colour) = 0;
  virtual void draw_box(rectangle edges, int colour) = 0;
  virtual void draw_filled_box(rectangle edges, int pattern) = 0;
  virtual void draw_marker(point centre, int symbol, int colour, int size) = 0;
  virtual void draw_polygon(std::span<const point> vertices, int colour);
  virtual void write_trailer() = 0;

  // ---- What a driver may use.

  int text_size() const { return text_size_; }

  // For the formats whose y runs upwards.
  int upward(int y) const { return area().bottom - y; }

  // Clockwise from the top.
  void diamond(point centre, int half_width, int half_height, int colour);
  // Two strokes from the tip to (x + reach, y -+ reach); a negative reach opens to the left.
  void chevron(point tip, int reach, int colour);

  void write(std::string_view bytes) { pending_ += bytes; }
  void write(char byte) { pending_ += byte; }
  void write(int number);     // as "%d"
  void write(double number);  // as "%g"

  // Writes the pattern with the next value in the place of each "{}".
  template <class... Values>
  void print(std::string_view pattern, const Values&... values) {
    (..., (write(up_to_placeholder(pattern)), write(values)));
    write(pattern);
  }

 private:
  static std::string_view up_to_placeholder(std::string_view& pattern);
  void write_pending();
  void finish_operation();

  file file_;
  std::string pending_;  // goes to the file in large pieces
  page_layout layout_;
  int text_size_ = 0;
};

}  // namespace durvomat
