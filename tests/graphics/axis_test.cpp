/*
 * Checks the two functions that fit round steps to a range of values and whole units to a length.
 * Tables of worked cases fix the exact choices, and a long random run then checks the rules that
 * must hold for any range. gr_axis_scale must stay within the length it is given, whereas
 * gr_nice_scale may exceed the width.
 */
#include "graphics/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "errors/error.h"

namespace durvomat {
namespace {

// The expected axes are worked out by hand.
TEST(AxisScale, ChoosesRoundStepsThatFallOnWholeUnits) {
  // In the first case four steps of 30 reach from 0 to 120. Of the 400 units each step could have
  // 100, but 3 subdivisions need a multiple of 3, so it gets 99 and the length is 4 * 99 + 1 =
  // 397.
  const struct {
    axis_request request;
    int ticks, subdivisions, length;
    double bottom, top;
  } cases[] = {
      {{{0, 97}, 401, 10, 0, 5}, 5, 3, 397, 0, 120},
      {{{0, 1}, 401, 4}, 6, 4, 401, 0, 1},
      {{{0, 100}, 401, 4}, 6, 4, 401, 0, 100},  // a step of exactly 20
      {{{0, 33}, 401, 4}, 6, 3, 391, 0, 40},    // 7 becomes 8
      {{{-7, 13}, 401, 10, 0, 3}, 4, 5, 391, -10, 20},
      {{{0, 10}, 401, 10, 0, 1}, 2, 5, 401, 0, 10},
      {{{3, 3}, 401, 10}, 5, 5, 401, 2, 4},
      {{{0, 100}, 401, 4, 12}, 6, 6, 391, 0, 120},  // a multiple of 12: 24
      {{{0, 31}, 401, 4, 6}, 7, 6, 397, 0, 36},     // 12 would give fewer than 3 steps
      {{{0, 100}, 41, 10}, 4, 1, 40, 0, 120},       // thinned out
      {{{-1, 1}, 9, 4}, 3, 1, 9, -2, 2},            // too close, but 2 ticks cannot span it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.request.range.low << " to " << c.request.range.high);
    const axis_record axis = gr_axis_scale(c.request);
    EXPECT_EQ(axis.ticks, c.ticks);
    EXPECT_EQ(axis.subdivisions, c.subdivisions);
    EXPECT_EQ(axis.length, c.length);
    EXPECT_DOUBLE_EQ(axis.bottom, c.bottom);
    EXPECT_DOUBLE_EQ(axis.top, c.top);
    // The length counts both end points, so the values spread over one unit less: 396 / 120 = 3.3
    // in the first case.
    EXPECT_DOUBLE_EQ(axis.scale, (c.length - 1) / (c.top - c.bottom));
  }
}

TEST(AxisScale, NeedsRoom) {
  // The same range and spacing succeed with a length of 9 in the table above.
  for (const int length : {-50, 0, 1, 2}) {
    EXPECT_THROW(gr_axis_scale({{-1, 1}, length, 4}), failure) << length;
  }
}

TEST(NiceScale, FitsWholeStepsIntoTheWidth) {
  // From 5 to 104, steps of 20 need six intervals where five were planned. The 50 units then give
  // 8 to each, so the width is 6 * 8 + 1 = 49 and the scale 48 / 120 = 0.4. Swapped ends give the
  // same result, and equal ends are moved apart.
  const struct {
    double min, max;
    int width, interval;
    nice_scale expected;
  } cases[] = {
      {43, 96, 61, 10, {40, 100, 61, 10, 1}},
      {96, 43, 61, 10, {40, 100, 61, 10, 1}},
      {3, 3, 41, 10, {2, 4, 41, 10, 20}},
      {5, 104, 51, 10, {0, 120, 49, 8, 0.4}},     // one step more than planned
      {0, 20.05, 101, 10, {0, 22, 100, 9, 4.5}},  // 2.005 still counts as 2
      {0, 10, 61, 100, {0, 10, 61, 60, 6}},       // an interval beyond the width
      {0.5, 2.5, 2, 1, {0, 3, 4, 1, 1}},          // wider than offered
      {0, 10, 1, 1, {0, 10, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " in " << c.width);
    const nice_scale scale = gr_nice_scale(c.min, c.max, c.width, c.interval);
    EXPECT_NEAR(scale.min, c.expected.min, 1e-12);
    EXPECT_NEAR(scale.max, c.expected.max, 1e-12);
    EXPECT_EQ(scale.width, c.expected.width);
    EXPECT_EQ(scale.interval, c.expected.interval);
    EXPECT_NEAR(scale.scale, c.expected.scale, 1e-12);
  }
}

TEST(Axes, CoverAnyRange) {
  // The fixed seed repeats the same trials on every run, so a failure can be reproduced.
  std::mt19937 random(1);
  const auto between = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  for (int trial = 0; trial < 20000; ++trial) {
    // Every eighth trial lies near the smallest numbers a double can hold, where precision fades
    // and powers may underflow to 0.
    const int exponent = trial % 8 == 0 ? between(-323, -280) : between(-30, 26);
    const double low = between(-999, 999) * std::pow(10.0, exponent);
    // The width of the range may be up to 18 powers of ten below the size of low, so adding it
    // often changes nothing and high equals low.
    const double high = low + between(0, 99) * std::pow(10.0, exponent - between(0, 18));
    const double slack = 1e-14 * std::abs(low);
    // Odd trials get short axes of 8 to 40 units, where ticks have to be thinned out.
    const int length = between(8, trial % 2 ? 40 : 11000);

    const axis_record axis = gr_axis_scale({{low, high}, length, between(4, 120), between(0, 7)});
    // The axis must enclose the range exactly, with no allowance for rounding, and each step must
    // divide into whole subdivisions.
    ASSERT_TRUE(axis.bottom <= low && axis.top >= high && axis.length <= length &&
                axis.spacing() > 0 && axis.spacing() % axis.subdivisions == 0 &&
                std::isfinite(axis.scale) && axis.scale > 0)
        << low << " to " << high << " in " << length;

    const nice_scale nice = gr_nice_scale(low, high, between(2, 200), between(1, 300));
    // The lower end may lie slightly above low, by a rounding allowance, but the upper end may not
    // fall below high. The width has no upper bound here because a narrow offer can be exceeded,
    // as 2 becomes 4 in the table.
    ASSERT_TRUE(nice.min <= low + 100 * slack + 1e-12 * (nice.max - nice.min) && nice.max >= high &&
                nice.width > 1 && std::isfinite(nice.scale) && nice.scale > 0)
        << low << " to " << high;
  }
}

}  // namespace
}  // namespace durvomat
