/*
 * Checks the horizontal box plots by reading boxes, strokes, circles and shadings back from the
 * drawn page and converting them with chart_reading. On the line of a label, boxes give the
 * quartiles, upright strokes the median or bar ends, level strokes the whiskers and circles the
 * outliers. Further tests cover cutting at the axis, paging, labels and errors.
 */
#include "graphics/chart_test.h"

namespace durvomat {
namespace {

using Hboxplot = chart_test;

// R: quantile(iris[[j]], type=2), and the values within one IQR of the box.
TEST_F(Hboxplot, BoxesAgreeWithR) {
  load("iris");
  const chart_reading chart(picture_of("hboxplot(iris)"), 0, 8);
  int y = chart.line_of("Sepal.Length");
  chart.expect_at(chart.boxes_on(y), {5.1, 6.4});
  chart.expect_at(chart.upright_strokes_on(y), {5.8});
  y = chart.line_of("Petal.Length");
  chart.expect_at(chart.boxes_on(y), {1.6, 5.1});
  chart.expect_at(chart.upright_strokes_on(y), {4.35});
  // Each whisker is drawn outwards from the box, so the quartile comes before the end of the
  // whisker.
  chart.expect_at(chart.level_strokes_on(y), {1.6, 1, 5.1, 6.9});
  EXPECT_THAT(chart.page.texts(), Not(testing::Contains("Species")));
  expect_readers_accept("hboxplot(iris, confident=1, heading='Iris', backcolour=(3,5))");
}

TEST_F(Hboxplot, FactorPlacesTheFences) {
  set("$x", {{0}, {7}, {8}, {9}, {10}, {11}, {14}, {20}});  // quartiles 7.5, 9.5 and 12.5
  const auto expect = [](const std::string& factor, std::vector<double> whiskers,
                         std::vector<double> outliers) {
    const chart_reading chart(picture_of("hboxplot($x" + factor + ")"), 0, 20);
    chart.expect_at(chart.level_strokes_on(14), whiskers);
    chart.expect_at(chart.circles_on(14), outliers);
  };
  // The box is 5 wide, so with the default factor of 1 the fences are 2.5 and 17.5. With 1.5 they
  // are 0 and 20, and values on a fence still belong to the whiskers. With 0 the fences are the
  // box edges; lower outliers are then drawn upwards from the least, upper ones downwards from the
  // greatest.
  expect("", {7.5, 7, 12.5, 14}, {0, 20});
  expect(", factor=1.5", {7.5, 0, 12.5, 20}, {});  // both on a fence
  expect(", factor=0", {}, {0, 7, 20, 14});
}

// R: mean 3.758, sd 1.765298, and 1.96 * sd / sqrt(150) = 0.282507.
TEST_F(Hboxplot, MeanBarsAndConfidenceBandsAgreeWithR) {
  load("iris");
  const chart_reading bar(picture_of("hboxplot(iris, columns=3, mean=1, factor=2)"), 0, 8);
  const int y = bar.line_of("Petal.Length");
  // The bar reaches two standard deviations from the mean: 3.758 - 2 * 1.765298 = 0.227404, and
  // 7.288596 on the other side.
  bar.expect_at(bar.level_strokes_on(y), {0.227404, 7.288596});
  bar.expect_at(bar.upright_strokes_on(y), {0.227404, 7.288596});

  const chart_reading band(picture_of("hboxplot(iris, col=3, mean=1, factor=2, confident=1)"), 0,
                           8);
  const rectangle edges = band.page.shadings.at(0).edges;
  band.expect_at({edges.left, edges.right}, {3.475493, 4.040507});
  // The band takes the place of the bar. The line y of the first chart can be reused because both
  // charts have a single row.
  EXPECT_TRUE(band.level_strokes_on(y).empty());
}

TEST_F(Hboxplot, EverythingIsCutAtTheAxis) {
  set("$x", {{1, 1, 11}, {2, 12, 12}, {3, 13, 18}, {4, 14, 25}, {15, 30, 26}});
  const chart_reading chart(picture_of("hboxplot($x, minimum=10, maximum=20)"), 10, 20);
  int y = chart.line_of("Column 1");
  EXPECT_TRUE(chart.boxes_on(y).empty());
  EXPECT_TRUE(chart.upright_strokes_on(y).empty());
  EXPECT_TRUE(chart.level_strokes_on(y).empty());
  // Column 1 has the quartiles 2 and 4, so its box and whiskers lie below the axis and only the
  // outlier 15 shows. In column 2 the outliers 1 and 30 are both off the axis.
  chart.expect_at(chart.circles_on(y), {15});
  EXPECT_TRUE(chart.circles_on(chart.line_of("Column 2")).empty());
  y = chart.line_of("Column 3");
  // The quartiles are 12 and 25, so the box is cut at 20 and the upper whisker, from 25 to 26,
  // disappears.
  chart.expect_at(chart.boxes_on(y), {12, 20});
  chart.expect_at(chart.level_strokes_on(y), {12, 11});
}

// The axis starts at 17 * 0.1, which is more than 1.7.
TEST_F(Hboxplot, TheLeastValueIsOnTheAxisInDoublePrecision) {
  use_double_precision();
  set("$x", {{1.7}, {1.95}, {2}, {2}, {2.05}, {2.1}});
  // The fence is 1.95 - 0.1 = 1.85, which makes 1.7 the only outlier. A strict comparison with the
  // start of the axis would lose it.
  EXPECT_EQ(picture_of("hboxplot($x)").circles.size(), 1u);
}

// Rows of 24 points start at 8, and above 504 - 2 * 16 - 36: 18 to a page.
TEST_F(Hboxplot, ContinuesOnNumberedPages) {
  grid rows{std::vector(40, 1.0), std::vector(40, 2.0)};
  set("$x", rows);
  const std::vector<picture> pages = pages_of("hboxplot($x)");
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The pages begin with columns 1, 19 and 37.
    EXPECT_EQ(pages[i].texts().front(), "Column " + std::to_string(18 * i + 1));
    EXPECT_EQ(pages[i].texts().back(), "Page " + std::to_string(i + 1));
  }
  expect_readers_accept("hboxplot($x)");

  // Empty rows get no page of their own, and the background stays inside the frame.
  std::fill(rows[0].begin() + 2, rows[0].end(), missing);
  set("$x", rows);
  // The second row keeps its values, so columns 3 to 40 have one value each, too few for a box, as
  // the error for columns=1 in the last test shows.
  const picture page = picture_of("hboxplot($x, backcolour=11)");
  EXPECT_EQ(page.shadings.at(0).edges.bottom, page.boxes.back().bottom - 4);
}

TEST_F(Hboxplot, ShortensALongLabel) {
  load("women");
  // The labels are read from a file named after the data, one quoted label to a line.
  write_file("women.nam", '"' + std::string(100, 'w') + "\"\n\"b\"\n");
  // Half of 684 points and two cells hold 54 characters of 6.48.
  EXPECT_EQ(picture_of("hboxplot(women)").texts().front(), std::string(54, 'w'));
}

// A names file shorter than the columns leaves the others unlabelled.
TEST_F(Hboxplot, AnUnlabelledColumnAmongLabelledOnesIsNamedByItsNumber) {
  load("women");
  write_file("women.nam", "\"a\"\n");
  EXPECT_THAT(picture_of("hboxplot(women)").texts(),
              testing::AllOf(testing::Contains("a"), testing::Contains("Column 2")));
}

TEST_F(Hboxplot, RefusesWhatItCannotDraw) {
  set("$x", {{1, 5, 1e29}, {missing, 5, -1e29}});
  // Fails because no device is open; the cases below open one.
  EXPECT_EQ(error_of("hboxplot($x)"), 29);
  // Column 1 has a single value and is refused, while the constant column 2 is drawn. A maximum of
  // 4 lies below its only value, 5, and is an error.
  expect_errors({{"hboxplot($x, columns=1)", 20},
                 {"hboxplot($x, columns=2)", -1},
                 {"hboxplot($x, columns=2, maximum=4)", 27},
                 {"hboxplot($x, mean=1, factor=-1e29)", -1},
                 {"hboxplot($x, view=(0,0,1,0.1))", 55}});
  expect_any_room_is_safe("hboxplot($x, factor=1e29, confident=1, minimum=0, maximum=1");
}

}  // namespace
}  // namespace durvomat
