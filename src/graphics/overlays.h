// The user's own drawing on an x-y plot, in the coordinates of its data. Each overlay is an array
// with one item in a row; a row with an unusable coordinate is skipped.
#pragma once

#include "graphics/frame.h"
#include "store/array.h"

namespace durvomat {

// Each is null when it was not given.
struct overlays {
  array_ptr text;     // x, y, colour, size, text
  array_ptr polygon;  // colour, then pairs of x and y
  array_ptr line;     // x1, y1, x2, y2, colour
  array_ptr bar;      // x1, y1, x2, y2, pattern
};

// Reads the four qualifiers, in that order.
overlays arg_overlays();

// Carries an ordinary number to the units of an axis; missing when it has no place there.
using axis_transform = value (*)(double);

inline value gr_unchanged(double v) { return v; }
inline value gr_logarithm(double v) { return v > 0 ? std::log10(v) : val_missing_value; }

struct overlay_transforms {
  axis_transform x = gr_unchanged, y = gr_unchanged;
};

struct overlay_target {
  plotter& device;
  const plot_scale& scale;
  overlay_transforms transforms;
};

// Texts may stand anywhere on the page; lines and bars are cut at the ends of the axes; polygons
// are not cut.
void gr_overlay_text(const array_handle* rows, const overlay_target& target);
void gr_overlay_line(const array_handle* rows, const overlay_target& target);
void gr_overlay_bar(const array_handle* rows, const overlay_target& target);
void gr_overlay_polygon(const array_handle* rows, const overlay_target& target);

// All four, in that order.
void gr_draw_overlays(const overlays& items, const overlay_target& target);

// The colour or symbol that a cell asks for: 0 when it is negative or no number.
int gr_style_number(value cell);

}  // namespace durvomat
