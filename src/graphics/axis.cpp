/*
 * Chooses round end points and steps for an axis that has a limited number of positions. Both
 * scaling functions first make the range wide enough to be divided, then pick a round step,
 * enclose the range in multiples of it with cover_range, and share out the positions in whole
 * numbers. gr_axis_scale repeats this with fewer ticks until they are far enough apart, while
 * gr_nice_scale works in one pass. tick_value later derives each tick from the finished record.
 */
#include "graphics/axis.h"

#include <cmath>

#include "errors/error.h"

namespace durvomat {
namespace {

double magnitude(value_range range) { return std::max(std::abs(range.low), std::abs(range.high)); }

value_range widened(value_range range, double amount) {
  // The lower limit keeps the margin from vanishing beside large numbers: at 1e17 adding 1 changes
  // nothing, so the margin becomes 1e8.
  const double margin = std::max(amount, 1e-9 * magnitude(range));
  return {range.low - margin, range.high + margin};
}

// A range that can be walked in `steps` steps without the steps vanishing in rounding.
value_range steppable(value_range range, int steps) {
  if (!std::isfinite(range.high - range.low) || range.empty()) {
    err_raise(error_code::internal, "axis without a range");
  }
  constexpr double finest_step = 1e-14, smallest_range = 1e-290;
  if (range.low == range.high) return widened(range, 1);
  const double least = std::max(steps * finest_step * magnitude(range), smallest_range);
  return range.high - range.low < least ? widened(range, least) : range;
}

// The multiples of a step that enclose a range.
struct cover {
  double bottom, top;
  int steps;
};

// Takes at least one step, even if the range ends at `bottom`. From 3 to 17 with step 5 it gives 0
// to 20 in 4 steps.
cover cover_range(value_range range, double step) {
  const double bottom = std::floor(range.low / step) * step;
  cover c{bottom, bottom, 0};
  do {
    c.top += step;
    ++c.steps;
  } while (c.top < range.high);
  return c;
}

struct tick_step {
  double size;
  double subdivisions;  // whole, but of any magnitude
};

// The least multiple that gives at most 5 steps; the one before if that gives fewer than 3.
tick_step multiple_step(double range, double multiple) {
  // For a range of 36 and a multiple of 7 this gives 14, which makes fewer than 3 steps, so the
  // next line goes back to 7.
  double step = multiple * std::max(1.0, std::ceil(range / (5 * multiple)));
  if (range / step < 3 && step > multiple) step -= multiple;
  return {step, step};
}

// The round step next above `least`, with 3 to 5 subdivisions.
tick_step round_step(double least) {
  // Truncation goes toward zero, so below 1 the power is the one above: 0.03 gives 0.1 and the
  // factor 0.3, hence a step of 0.05. The two branches for small factors serve such values.
  const double power = std::pow(10.0, std::trunc(std::log10(least)));
  // Rounded, so that the last bit of a quotient cannot choose the step.
  const double factor = std::round(least / power * 1e9) / 1e9;
  if (factor <= 0.201) return {power * 0.2, 4};
  if (factor <= 0.501) return {power * 0.5, 5};
  constexpr tick_step whole_factors[] = {{1, 5}, {2, 4}, {3, 3}, {4, 4},  {5, 5},
                                         {6, 3}, {8, 3}, {8, 4}, {10, 4}, {10, 5}};
  // Entry n - 1 is the step for a factor rounded up to n; 6.5 becomes 7 and picks 8.
  const tick_step step = whole_factors[static_cast<int>(std::min(std::ceil(factor), 10.0)) - 1];
  return {power * step.size, step.subdivisions};
}

}  // namespace

value_range gr_widen_if_flat(value_range range, double amount) {
  return range.low == range.high ? widened(range, amount) : range;
}

void gr_too_big() { err_raise(error_code::general, "graph too big"); }

double axis_record::tick_value(int i) const {
  const double step = (top - bottom) / (ticks - 1);
  const double v = bottom + i * step;
  return std::abs(v) < 1e-9 * step ? 0 : v;  // what is left of 0 after the additions
}

axis_record gr_axis_scale(const axis_request& request) {
  if (request.length < 2) gr_too_big();
  int wanted = request.ticks;
  while (wanted >= request.length) wanted /= 2;
  // At least 2, since the step is found by dividing by wanted - 1.
  wanted = std::max(wanted, 2);

  const value_range range = steppable(request.range, wanted);
  const double extent = range.high - range.low;
  const bool by_multiple = request.step_multiple > 1 && request.step_multiple < extent;
  tick_step step;
  cover ends;
  int spacing;
  for (;;) {
    step = by_multiple ? multiple_step(extent, request.step_multiple)
                       : round_step(extent / (wanted - 1));
    ends = cover_range(range, step.size);
    spacing = (request.length - 1) / ends.steps;
    if (spacing > request.minimum_spacing || ends.steps == 1 || wanted == 2 || by_multiple) break;
    // `wanted` falls in each round and the loop ends at 2, so it cannot run forever.
    wanted = std::max(2, std::min(ends.steps - 1, wanted - 1));
  }
  if (spacing == 0) gr_too_big();

  double parts = step.subdivisions;
  // With spacing 7, minimum spacing 1 and 5 parts, a part would get 1.4 positions, less than 2, so
  // 2 parts remain. Once the loop is done, the number also fits an int.
  while (parts > 1 && spacing / parts < std::max(2 * request.minimum_spacing, 1)) {
    parts = std::floor(parts / 2);
  }
  const int subdivisions = static_cast<int>(parts);
  // The spacing is cut to a multiple of the subdivisions, so that each gets the same whole number
  // of positions: 7 with 2 subdivisions becomes 6, and 4 steps take 25 positions, both ends
  // counted.
  const int length = spacing / subdivisions * subdivisions * ends.steps + 1;
  // 17 * 0.1 is a little more than 1.7, which must be on the axis all the same.
  ends.bottom = std::min(ends.bottom, range.low);
  return {.ticks = ends.steps + 1,
          .subdivisions = subdivisions,
          .length = length,
          .bottom = ends.bottom,
          .top = ends.top,
          .scale = (length - 1) / (ends.top - ends.bottom)};
}

nice_scale gr_nice_scale(double min, double max, int width, int interval) {
  const value_range range = steppable({std::min(min, max), std::max(min, max)}, width);
  if (width <= 1) return {range.low, range.high, 1, 0, 0};
  interval = interval > width ? width - 1 : std::max(interval, 1);

  // The loops bring the factor into the range above 1 and up to 10. For 0 to 37 with width 51 and
  // interval 10 it is 7.4, so the step is 10 and 4 steps reach 40.
  double factor = (range.high - range.low) / (width / interval), power = 1;
  for (; factor <= 1; factor *= 10) power /= 10;
  for (; factor > 10; factor /= 10) power *= 10;
  const double step = power * (factor <= 2.01 ? 2 : factor <= 5.01 ? 5 : 10);

  const cover ends = cover_range(range, step);
  // Steps may get narrower than asked for, to fit the width, but not wider.
  interval = std::clamp((width - 1) / ends.steps, 1, interval);
  const int positions = interval * ends.steps;
  const double bottom = ends.top - ends.steps * step;
  return {bottom, ends.top, positions + 1, interval, positions / (ends.top - bottom)};
}

}  // namespace durvomat
