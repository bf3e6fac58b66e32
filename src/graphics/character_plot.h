// What the plots that are printed in characters share: the canvas, and scales with their numbers.
// Positions count from 0: columns from the left, lines from the top.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "graphics/axis.h"
#include "runtime/output.h"
#include "store/memory.h"

namespace durvomat {

// The most that `width` and `height` may ask for.
inline constexpr int max_plot_size = 10000;

// A rectangle of characters. What is put outside it is dropped, and reads as a blank.
class character_canvas {
 public:
  // Error 55, "graph too big", beyond 16383 cells.
  character_canvas(int width, int height, char background = glyph::blank);

  int width() const { return width_; }
  int height() const { return height_; }

  char get(int column, int line) const {
    return contains(column, line) ? cells_[line * width_ + column] : glyph::blank;
  }
  void put(int column, int line, char c) {
    if (contains(column, line)) cells_[line * width_ + column] = c;
  }

  std::string_view text(int line) const {
    return {&cells_[line * width_], static_cast<std::size_t>(width_)};
  }

 private:
  bool contains(int column, int line) const {
    return column >= 0 && column < width_ && line >= 0 && line < height_;
  }

  int width_, height_;
  scratch<char> cells_;
};

// The position of a value on a scale: its distance from the minimum plus `lead`, truncated. A value
// far off the scale gets a position that is far off too, but safe to compute with.
int gr_position(const nice_scale& scale, double v, double lead);

// The position in which a value of the scale's range is counted.
int gr_cell(const nice_scale& scale, double v);

// The value that stands at a position.
double gr_value_at(const nice_scale& scale, int position);

// A number in exactly the width of its field. When its integer part does not fit, or it would be
// cut to a plain 0: its exponent form ("1e6"), or blanks if that does not fit either. A small
// number takes that form too where it saves a digit ("1.5e-4", not "0.0001").
std::string gr_axis_number(double v, const number_format& format);

// The numbers along a scale: that of position 0 in the field `first`, and then one for every
// `others.width` positions. So each ends as far from its position as the first one does.
std::string gr_scale_numbers(const nice_scale& scale, const number_format& first,
                             const number_format& others);

// One character for each position of a scale: a tick at every step, and the filler between.
std::string gr_ruler(const nice_scale& scale, char tick, char filler = glyph::blank);

// The first character of entry k (from 0) of a `symbol` list, if there is one and it is a string.
char gr_symbol_or(std::span<const value> symbols, int k, char otherwise);

}  // namespace durvomat
