/*
 * Checks the interval charts by reading back the drawn page: chart_reading turns two axis numbers
 * into a scale, and circles and strokes are compared with data values on it. Row order, group
 * headers, paging and errors are tested separately, mostly through the labels.
 */
#include "graphics/chart_test.h"

namespace durvomat {
namespace {

using testing::ElementsAre;
using Haplot = chart_test;

// The row labels, and the groups among them, from the top.
std::string lines_of(const picture& page) {
  // Row labels are recognised by x = 0. A group's value is the label drawn just before the word
  // Group, so this relies on the drawing order.
  std::string lines;
  for (std::size_t i = 0; i < page.labels.size(); ++i) {
    const picture::label& label = page.labels[i];
    if (label.text == "Group") lines += "[" + page.labels[i - 1].text + "] ";
    if (label.at.x == 0) lines += label.text + " ";
  }
  return lines;
}

TEST_F(Haplot, IntervalsStandAtTheirValuesInOrder) {
  load("immer");
  const chart_reading chart(picture_of("haplot(immer, xcolumns=(3,4))"), 30, 210);
  chart.expect_at(chart.circles_on(chart.line_of("6")), {146.6, 100.4});
  chart.expect_at(chart.level_strokes_on(chart.line_of("6")), {146.6, 100.4});

  // R: order(Y1), order(Y2), order(Y1 + Y2) and order(Loc, Y1) of MASS::immer.
  const std::pair<std::string, std::string> orders[] = {
      {"sort=0", "23 27 12 13 28 1 11 26 "},
      {"sort=1", "22 17 24 21 27 28 26 20 "},
      {"sort=2", "22 27 28 24 26 1 21 23 "},
      {"zcolumn=1", "[C] 16 17 18 20 19 [D] 27 28 26 30 29 "}};
  for (const auto& [qualifier, start] : orders) {
    EXPECT_THAT(lines_of(picture_of("haplot(immer, xcolumns=(3,4), " + qualifier + ")")),
                testing::StartsWith(start));
  }
  expect_readers_accept("haplot(immer, zcolumn=1, xcolumns=(3,4), ycolumn=2, backcolour=2)");
}

TEST_F(Haplot, AGroupKeepsItsHeaderWhenItsFirstRowIsPassedOver) {
  set("$x", {{1, missing, 8}, {2, 3, 8}, {0, 10, 7}, {-500, 500, missing}, {0, missing, 9}});
  // Row 1 lacks a value, so row 2 is the first under header 8. Row 4 has no group and is left out,
  // and its 500 does not stretch the axis. Group 9 has no row to draw and so gets no header.
  const chart_reading chart(picture_of("haplot($x, zcolumn=3)"), 0, 10);
  EXPECT_EQ(lines_of(chart.page), "[7] 3 [8] 2 ");
  // The top margin, one header line of 12 points, and half a row.
  EXPECT_EQ(chart.line_of("3"), 4 + 12 + 6);
}

TEST_F(Haplot, RowsBeyondTheBoundsAreDrawnButDoNotScaleTheAxis) {
  set("$x", {{101, 20, 100}, {102, -1, 500}});
  // The -1 lies below the minimum, so the whole of row 102 is ignored for the scale, its 500
  // included, and the axis still fits 20 to 100.
  const chart_reading chart(picture_of("haplot($x, xcolumns=(2,3), ycolumn=1, xminimum=0)"), 0,
                            100);
  chart.expect_at(chart.circles_on(chart.line_of("102")), {-1, 500});
  EXPECT_EQ(chart.circles_on(chart.line_of("102")).at(0), chart.x_of(0) - 7);  // 6.4 to the left
}

TEST_F(Haplot, LabelsChoosesTheParts) {
  set("$x", {{1, 2}});
  const picture bare = picture_of("haplot($x, labels=0)");
  EXPECT_TRUE(bare.labels.empty());
  // The one stroke left is the interval itself.
  EXPECT_EQ(bare.lines.size(), 1u);
  const picture titled = picture_of("haplot($x, labels=2+16, xtitle='X', ytitle='Y')");
  EXPECT_THAT(titled.texts(), ElementsAre("Y", "X", "1"));
  EXPECT_EQ(titled.find("Y").at, (point{12, 2}));
  EXPECT_EQ(titled.lines.at(0).from, (point{12, 16}));
}

// (504 - 16 - 8) / 12 = 40 lines, of which the page number takes one.
TEST_F(Haplot, ContinuesOnNumberedPages) {
  const std::string line = "haplot($x, xcolumns=(2,3), ycolumn=1)";
  set_rows("$x", 39);
  EXPECT_THAT(rows_on_pages(line), ElementsAre(39));
  set_rows("$x", 79);
  // 79 rows fill two pages of 39 and leave one row for a third.
  EXPECT_THAT(rows_on_pages(line), ElementsAre(39, 39, 1));
  expect_readers_accept(line, false);

  grid rows = cells_of("$x");
  // Without this value the last row cannot be drawn, and no empty third page may be started for
  // it.
  rows.back()[1] = missing;
  set("$x", rows);
  EXPECT_THAT(rows_on_pages(line), ElementsAre(39, 39));
}

TEST_F(Haplot, RefusesWhatItCannotDraw) {
  set("$x", {{1, 1e20, missing}, {2, 3, missing}});
  // No device is open yet; the cases below open one themselves.
  EXPECT_EQ(error_of("haplot($x)"), 29);
  expect_errors({{"haplot((1;2))", 17},
                 {"haplot((5;5), xcolumns=1)", -1},
                 {"haplot($x, xcolumns=(1,3))", 20},
                 {"haplot($x, zcolumn=3)", 20},
                 {"haplot($x, xminimum=2, xmaximum=1)", 27},
                 {"haplot($x, colour=0)", 27},
                 {"haplot($x, view=(0,0,1,0.05))", 55}});
  // The maximum keeps 1e20 from setting the scale.
  expect_any_room_is_safe("haplot($x, zcolumn=1, xmaximum=4");
}

}  // namespace
}  // namespace durvomat
