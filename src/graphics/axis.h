// Axes with round numbers: a range of data is widened to whole multiples of a round step, and laid
// along a length.
#pragma once

#include <algorithm>
#include <limits>

#include "graphics/devices/geometry.h"

namespace durvomat {

// From the least to the greatest of the numbers included; empty at first.
struct value_range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  bool empty() const { return low > high; }
  void include(double x) {
    low = std::min(low, x);
    high = std::max(high, x);
  }
};

// The range itself, unless its ends are equal: those move apart by the amount each way, or by 1e-9
// of their magnitude where that is more.
value_range gr_widen_if_flat(value_range range, double amount = 1);

// Error 55, "graph too big": the page has no room for what was asked.
[[noreturn]] void gr_too_big();

// ---- High-resolution axes, in device units.

struct axis_request {
  value_range range;      // not empty; a flat one is widened by 1
  int length;             // available
  int minimum_spacing;    // of the major ticks, which are thinned out to exceed it
  int step_multiple = 0;  // above 1, and below the range: the step is a multiple of it
  int ticks = 6;          // wanted
};

struct axis_record {
  int ticks;         // the major ones, both ends included
  int subdivisions;  // of the interval between two of them
  int length;        // used
  double bottom, top;
  double scale;  // device units for one unit of the data

  int spacing() const { return (length - 1) / (ticks - 1); }

  // Of major tick i, from 0 at the bottom.
  double tick_value(int i) const;

  // The distance of a value from the bottom.
  int offset(double v) const { return device_units((v - bottom) * scale); }
};

// The step is 1, 2, 3, 4, 5, 6, 8 or 10 times a power of ten (below 1: only 2, 5 or 10), and every
// tick falls on a whole device unit. Error 55 when the length has no room for the ticks.
axis_record gr_axis_scale(const axis_request& request);

// ---- Axes in character positions.

struct nice_scale {
  double min, max;
  int width;     // the positions used: more than were offered when even an interval of 1 needs it
  int interval;  // positions for one step
  double scale;  // positions for one unit of the data
};

// The step is 2, 5 or 10 times a power of ten, and the interval is lowered until all steps fit the
// width. The bounds may come in either order; equal ones are widened by 1. A width below 2 gives a
// width of 1, with an interval and a scale of 0.
nice_scale gr_nice_scale(double min, double max, int width, int interval);

}  // namespace durvomat
