/*
 * Checks the scatter plots that plot prints in characters. One test compares a whole printed plot;
 * the others put their points on the line y = 0 and compare that line alone, cut out by
 * level_line, to see which symbol a cell gets from its count, its pair of columns or its level.
 * The last test covers the error numbers.
 */
#include "graphics/character_plot_test.h"

namespace durvomat {
namespace {

using Plot = character_plot_test;

// R: women has the weights 115 117 120 123 126 129 132 135 139 142 146 at the heights 58 to 68.
TEST_F(Plot, PointsStandInTheirCells) {
  // A point between two cells goes to the lower one. Height 59 lies 2.5 columns from the left and
  // stands in column 2; weight 123 lies 2.6 lines above 110 and stands on the line of 120. Four of
  // the 15 rows are outside the limits, and 26.66 percent is cut to 26.6.
  load("women");
  EXPECT_THAT(
      printed("plot(women, xmax=68, ymax=150, width=26, dx=5, height=9, dy=2, title='W')"),
      ElementsAre("", "           W", "        weight vs height",
                  "       ┌┼────┼────┼────┼────┼────┼┐", "   150 ┼                          ┼",
                  "       │                         *│", "   140 ┼                      *   ┼",
                  "       │                 *  *     │", "   130 ┼               *          ┼",
                  "       │          * *             │", "   120 ┼     * *                  ┼",
                  "       │* *                       │", "   110 ┼                          ┼",
                  "       └┼────┼────┼────┼────┼────┼┘", "       58   60   62   64   66   68",
                  "4 [26.6%] data values omitted."));
}

// The line of y = 0, on a scale of one column for each unit of x.
std::string level_line(const std::string& arguments) {
  for (const std::string& line :
       Plot::printed("plot(" + arguments + ", xmin=0, xmax=10, wid=12)")) {
    if (line.starts_with("     0 ┼")) return line.substr(line.find("┼"));
  }
  return {};
}

TEST_F(Plot, SharedCellsShowTheirCounts) {
  grid rows;
  // Each x gets as many equal rows as its count says, so the eight cells from 0 to 7 hold 1, 2, 3,
  // 9, 10, 11, 12 and 300 points.
  for (int x = 0; const int count : {1, 2, 3, 9, 10, 11, 12, 300}) {
    rows.insert(rows.end(), count, {static_cast<double>(x++), 0});
  }
  set("$x", rows);
  EXPECT_EQ(level_line("$x"), "┼*2390#$$   ┼");
  EXPECT_EQ(level_line("$x, charset=2"), "┼.:+###$$   ┼");
  EXPECT_EQ(level_line("$x, charset=1, symbol='x'"),
            "┼x\xEC"
            "o\xEA\xEA\xEA\xB0\xB0   ┼");
}

TEST_F(Plot, PairsAndLevelsChooseTheSymbols) {
  set("$x", {{1, 0, 3, 20}, {5, 0, 5, missing}, {8, 0, missing, 10}});
  // Column 1 is drawn as a, column 3 as b, and the cell at 5, which both reach, shows the count 2.
  EXPECT_EQ(level_line("$x, xcol=(1,3), ycol=2"), "┼ a b 2  a  ┼");
  EXPECT_THAT(
      printed("plot($x, xcol=(1,3), symbol=(0,'+'))"),
      testing::IsSupersetOf({"        Column 2 vs 1        a", "        Column 2 vs 3        +",
                             "1 [16.6%] missing values omitted."}));
  // Levels are lettered in ascending order with the missing one last: 10 is a, 20 is b, missing is
  // c.
  EXPECT_EQ(level_line("$x, zcol=4"), "┼ b   c  a  ┼");
  write_file("named.dat", "1 0 \"Text\"\n5 0 *\n8 0 10\n");
  // A text is shown by its first letter. The given symbol replaces the letter of the first level
  // alone, so the missing value is still c.
  EXPECT_EQ(level_line("named, zcol=3, symbol='o'"), "┼ T   c  o  ┼");
}

TEST_F(Plot, Errors) {
  set("$x", {{1, 2, missing}, {100, 100, missing}});
  EXPECT_EQ(error_of("plot(1)"), 17);
  EXPECT_EQ(error_of("plot($x, xcol=(1,2), ycol=(1,2,1))"), 27);
  // Column 3 holds nothing but missing values, so there is no range to draw.
  EXPECT_EQ(error_of("plot($x, ycol=3)"), 48);
  EXPECT_EQ(error_of("plot($x, width=201, height=101, dy=5)"), 55);
}

}  // namespace
}  // namespace durvomat
