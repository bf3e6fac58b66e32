/*
 * Runs hdplot commands and checks where dots, strokes and bars stand on the lines of the chart,
 * which are 12 units apart. The strings of qualifiers choose dots, segments laid end to end or
 * grouped bars, and chart_reading turns page positions back into data values. Its scale must be
 * the one that the command arrives at, or the values would not match. Symbol sizes, page breaks,
 * titles and refused calls follow.
 */
#include "graphics/chart_test.h"

namespace durvomat {
namespace {

using testing::ElementsAre;
using Hdplot = chart_test;

// The figures of death_rates are those of R's VADeaths.
TEST_F(Hdplot, DotsStandAtTheirValues) {
  load("death_rates");
  const chart_reading chart(
      picture_of("hdplot(death_rates, xcolumns=(2,3,4), size=(30,0,30), line=(50,0; 90,0))"), 0,
      80);
  // The size 0 hides column 3, so its 8.7 and 54.3 have no circles.
  chart.expect_at(chart.circles_on(chart.line_of("50-54")), {11.7, 15.4});
  chart.expect_at(chart.circles_on(chart.line_of("70-74")), {66, 71.1});
  const rectangle body = chart.page.boxes.at(0);
  EXPECT_EQ(body.top, 6);
  EXPECT_EQ(body.height(), 6 * 12);
  // The line at 90 lies beyond the scale of 0 to 80 and is not drawn.
  chart.expect_at(chart.upright_strokes_on((body.top + body.bottom) / 2), {50});
}

TEST_F(Hdplot, TypeAddsBarsGuidesAndJoins) {
  set("$x", {{101, missing, 30, 70}, {102, 20, 100, 0}});
  const auto with_type = [](const std::string& type) {
    return chart_reading(picture_of("hdplot($x, xcolumns=(2,3,4), colour=0, type=" + type + ")"), 0,
                         100);
  };
  const int y = with_type("0").line_of("101");
  const chart_reading chart = with_type("1");
  chart.expect_at(chart.level_strokes_on(y), {0, 100});
  // The types are bits that can be added. 2 draws from the start of the scale to each value, and 4
  // from the first value present in the row, here 30 because column 2 is missing.
  chart.expect_at(with_type("2").level_strokes_on(y), {0, 30, 0, 70});
  chart.expect_at(with_type("4").level_strokes_on(y), {30, 30, 30, 70});
  // 20 is 16 + 4: the same spans as for 4, but as boxes. 16 alone leaves no circles.
  chart.expect_at(with_type("20").boxes_on(y), {30, 30, 30, 70});
  EXPECT_TRUE(with_type("16").page.circles.empty());
  // 8 joins the values of one column from row to row: 70 on this line to 0 on the next, 12 units
  // lower.
  EXPECT_TRUE(with_type("8").page.has_line({chart.x_of(70), y}, {chart.x_of(0), y + 12}));
}

TEST_F(Hdplot, SegmentsEndAtTheRunningSum) {
  load("death_rates");
  const chart_reading rates(picture_of("hdplot(death_rates, xcolumns=(2,3,4,5), bar=1)"), 0, 250);
  // R: cumsum(VADeaths[5, ])
  rates.expect_at(rates.boxes_on(rates.line_of("70-74")),
                  {0, 66, 66, 120.3, 120.3, 191.4, 191.4, 241.4});

  set("$x", {{101, 20, 30}, {102, 10, 30}, {103, 50, -10}});
  const chart_reading cut(picture_of("hdplot($x, xcolumns=(2,3), bar=1, minimum=16)"), 16, 56);
  cut.expect_at(cut.boxes_on(cut.line_of("101")), {16, 20, 20, 50});
  // The first segment, 0 to 10, lies below the minimum and vanishes; the second, 10 to 40, is cut
  // to start at 16.
  cut.expect_at(cut.boxes_on(cut.line_of("102")), {16, 40});
  // A negative value leads back from the running sum: 50 - 10 = 40, so the second box covers 40 to
  // 50.
  cut.expect_at(cut.boxes_on(cut.line_of("103")), {16, 50, 40, 50});
}

TEST_F(Hdplot, GroupedBarsTakeALineEach) {
  set("$x", {{101, missing, 30}, {missing, 100, 0}, {103, 40, 60}});
  const chart_reading chart(picture_of("hdplot($x, xcolumns=(2,3), bar=2, gcolour=(1,7,10))"), 0,
                            100);
  // A missing value and a zero both leave their line empty, but keep it. The group without a label
  // keeps its two lines as well.
  const std::vector<double> bars[] = {{}, {0, 30}, {0, 100}, {}, {0, 40}, {0, 60}};
  for (int i = 0; i < 6; ++i)
    chart.expect_at(chart.boxes_on(chart.line_of("101") + 12 * i), bars[i]);
  const auto& shadings = chart.page.shadings;
  ASSERT_EQ(shadings.size(), 4u);
  // Only four bars are drawn: 30, 100, 40 and 60. The last two are of the third group and share
  // its colour, so the colours go by group and not by column.
  EXPECT_LT(shadings[1].grey, shadings[2].grey);
  EXPECT_EQ(shadings[2].grey, shadings[3].grey);

  load("death_rates");
  const picture named = picture_of("hdplot(death_rates, xcolumns=(2,5), bar=2)");
  EXPECT_EQ(std::ranges::count(named.texts(), "Urban Female"), 5);
}

TEST_F(Hdplot, SymbolsAreAShareOfTheLineInWpgToo) {
  set("$x", {{1, 2}});
  file_of("hdplot($x, size=50)", device_type::wpg);
  // Half a line of 288 units is 140 in whole sizes, or 0.1167 inch.
  EXPECT_THAT(run_shell("wpg2raw " + plot_file).output, HasSubstr("svg:rx: 0.1167in"));
}

// 504 points, less 16 for the numbers and a line above, hold 39 lines; or 38 and the page number.
TEST_F(Hdplot, ContinuesOnNumberedPages) {
  set_rows("$x", 39);
  EXPECT_THAT(rows_on_pages("hdplot($x)"), ElementsAre(39));
  // Each row takes two lines here, so the 38 lines of a numbered page hold 19 rows.
  EXPECT_THAT(rows_on_pages("hdplot($x, xcolumns=(2,3), bar=2)"), ElementsAre(19, 19, 1));
  set_rows("$x", 76);
  EXPECT_THAT(rows_on_pages("hdplot($x)"), ElementsAre(38, 38));

  const std::string titled = "hdplot($x, head='H', subhead='S', xtitle='X', ytitle='Y', back=11)";
  // The titles and the background must be repeated on every page, not only on the first.
  for (const picture& page : pages_of(titled)) {
    EXPECT_EQ(page.find("H").size, 16);
    EXPECT_EQ(page.find("S").at.y, 20);
    EXPECT_EQ(page.find("Y").at, (point{0, 40}));
    EXPECT_EQ(page.find("X").at.y, page.boxes.at(0).bottom + 16);
    EXPECT_EQ(page.shadings.at(0).edges, page.boxes.at(0));
  }
  expect_readers_accept(titled, false);
}

TEST_F(Hdplot, RefusesWhatItCannotDraw) {
  set("$x", {{1, 2, missing}, {2, 1e20, missing}});
  EXPECT_EQ(error_of("hdplot($x)"), 29);
  // A view of 0.07 is 35 points high; less 16 for the numbers and 12 for a line, that leaves 7,
  // too little for one row. Column 3 is refused even with both bounds given, since it has no
  // values.
  expect_errors({{"hdplot((1;2))", 17},
                 {"hdplot($x, xcolumns=3, minimum=0, maximum=1)", 20},
                 {"hdplot($x, minimum=1e21)", 27},
                 {"hdplot($x, xcolumns=(1,2,3), colour=(1,2))", 26},
                 {"hdplot($x, line=(1,2,3))", 26},
                 {"hdplot($x, view=(0,0,1,0.07))", 55}});
  expect_any_room_is_safe("hdplot($x, xcolumns=(1,2), maximum=3, type=15");
}

}  // namespace
}  // namespace durvomat
