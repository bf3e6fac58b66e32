/*
 * Plots correlations against lag as lines of text, with one character for each lag. cf_correlogram
 * first derives a single vertical axis from the range of all values and then prints the lags in
 * blocks of the style's width, so that the blocks can be compared by eye. Each block runs from the
 * top row down, joining a margin and one mark for each lag. Bounds and limit lines become row
 * numbers through whole_rows, which keeps their rounding consistent.
 */
#include "statistics/correlogram.h"

#include <algorithm>
#include <cmath>

#include "errors/error.h"
#include "runtime/output.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

constexpr int least_height = 10;
constexpr int rows_per_label = 2;
constexpr int lags_per_crossing = 10;
constexpr int label_width = 7;
constexpr double flat_margin = 0.2;
constexpr double slack = 1e-9;  // a share of a figure that covers its rounding error

// Rows count from the axis, upward. Cuts toward zero, but not for a rounding error.
int whole_rows(double rows) {
  constexpr double far_outside = 1e6;
  // Clamped before the cast, because a double outside the range of int has no defined result. The
  // slack turns 0.29 * 100 = 28.999999999999996 into 29 instead of 28.
  return static_cast<int>(std::clamp(rows * (1 + slack), -far_outside, far_outside));
}

value_range shown_range(std::span<const value> values, const correlogram_style& style) {
  value_range range = style.range.value_or(value_range{});
  if (!style.range) {
    for (const value r : values) {
      if (val_is_number(r)) range.include(r);
    }
  }
  // Row 0 carries the lag axis, so it has to be within the plot even if all values lie on one
  // side.
  range.include(0);
  return range;
}

// Round bounds, less the outermost step at either end if no bar reaches into it.
nice_scale vertical_axis(value_range range, int height) {
  const value_range wide = gr_widen_if_flat(range, flat_margin);
  const nice_scale axis = gr_nice_scale(wide.low, wide.high, height, rows_per_label);
  const int lower_top = whole_rows(axis.max * axis.scale) - axis.interval;
  const int higher_bottom = whole_rows(axis.min * axis.scale) + axis.interval;
  // The half row matches the rounding in mark. With the top at row 10 and labels every 2 rows, a
  // highest bar of 7.4 rows gives 7 and the top drops to 8; one of 8.6 gives 9 and it stays.
  const bool trim_top = lower_top >= whole_rows(range.high * axis.scale + 0.5);
  const bool trim_bottom = higher_bottom <= whole_rows(range.low * axis.scale - 0.5);
  const double top = trim_top ? lower_top / axis.scale : axis.max;
  const double bottom = trim_bottom ? higher_bottom / axis.scale : axis.min;
  if (!(trim_top || trim_bottom) || top == bottom) return axis;
  // Both bounds are round already: their rounding errors must not add a step.
  return gr_nice_scale(bottom * (1 - slack), top * (1 - slack), axis.width, axis.interval);
}

std::string margin(int row, const nice_scale& axis) {
  if (row % axis.interval != 0) return std::string(label_width, ' ') + glyph::left_tee + ' ';
  return field_value(row / axis.scale, {.width = label_width, .max_length = label_width}) +
         glyph::cross + ' ';
}

char mark(const correlogram& plot, int lag, int row, double scale) {
  if (row == 0) return lag == 0 ? '0' : lag % lags_per_crossing == 0 ? glyph::cross : glyph::level;
  const value r = plot.values[lag - plot.first_lag];
  const int distance = std::abs(row);
  // A bar fills a row once it passes the row's middle: 2.6 rows fill 1, 2 and 3. Changing the sign
  // below the axis keeps positive values out of the lower half.
  if (val_is_number(r) && (row > 0 ? r : -r) * scale > distance - 0.5) {
    return glyph::left_half_block;
  }
  // Compared by distance, so the limit shows on both sides of the axis; bars cover it.
  return plot.limit && distance == whole_rows(*plot.limit * scale) ? glyph::level : ' ';
}

void print_block(const correlogram& plot, const nice_scale& axis, int first, int last) {
  const int bottom = whole_rows(axis.min * axis.scale);
  for (int row = whole_rows(axis.max * axis.scale); row >= bottom; --row) {
    err_check_interrupt();
    std::string line = margin(row, axis);
    for (int lag = first; lag <= last; ++lag) line += mark(plot, lag, row, axis.scale);
    out_putline(line);
  }
  out_putline("The lag time is from " + std::to_string(first) + " to " + std::to_string(last));
}

}  // namespace

void cf_correlogram(const correlogram& plot, const correlogram_style& style) {
  out_putline();
  if (style.title) {
    out_putline(*style.title);
    out_putline();
  }
  out_putline(plot.heading);
  const nice_scale axis = vertical_axis(
      shown_range(plot.values, style), style.height < least_height ? cmd_page_lines : style.height);
  // The width must be positive for the loop to advance. Lags 0 to 24 at a width of 10 give 0 to 9,
  // 10 to 19 and 20 to 24.
  for (int first = plot.first_lag; first <= plot.last_lag; first += style.width) {
    print_block(plot, axis, first, std::min(first + style.width - 1, plot.last_lag));
  }
}

}  // namespace durvomat
