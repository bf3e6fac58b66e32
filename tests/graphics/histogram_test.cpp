/*
 * Runs histogram commands and compares the printed character plot line by line, or, with data=1,
 * the numbers that are returned instead. The printed tests fix the columns of bars, mean and
 * deviation, so a shift by one character fails. The tests on returned data fix which bin a value
 * on an edge belongs to, how the trace is smoothed and how groups follow each other. Expected
 * figures come from R or from a calculation by hand.
 */
#include "graphics/character_plot_test.h"

namespace durvomat {
namespace {

using Histogram = character_plot_test;

TEST_F(Histogram, BarsMeanAndDeviationStandOnTheScale) {
  set_column("$x", {0, 5, 5, 10, missing, 11});  // mean 5, sd 4.08
  // Five characters make a unit, and positions are truncated: the lower s is at (5 - 4.08) x 5 =
  // 4.6, so 4 places from the left, and m is at 25. The value 11 lies above the maximum and takes
  // no part in the mean. 1 of 6 is 16.67 percent, cut to 16.6.
  EXPECT_THAT(printed("histogram($x, max=10, title='Four')"),
              ElementsAre("Four", "", "Counts on $x",  //
                          "     2 ┤                          █",
                          "     1 ┤ █                        █                        █",
                          "     0   ┬   s     ┬         ┬    m    ┬         ┬    s    ┬",
                          "         0         2         4         6         8        10",
                          "1 [16.6%] data values and 1 [16.6%] missing values omitted."));
}

// R: table(faithful$waiting) has 15 at 78, 14 at 83, 13 at 81, 12 at 77 and 82, and 10 at 79 and
// 84; the mean is 70.9 and the sd 13.6.
TEST_F(Histogram, HalfBlocksShowOddCounts) {
  load("faithful");
  const text_lines lines = printed("histogram(faithful, col=2)");
  ASSERT_EQ(lines.size(), 12u);
  const std::string up_to_77(37, ' ');
  // Each printed line stands for two counts, so the 15 at 78 fills the line of 14 and half the
  // line of 16. The axis starts at 40 with one character to the unit, which puts 77 after 37
  // blanks.
  EXPECT_EQ(lines[2], "    16 ┤ " + up_to_77 + " ▄");
  EXPECT_EQ(lines[3], "    14 ┤ " + up_to_77 + " █  ▄ █");
  EXPECT_EQ(lines[4], "    12 ┤ " + up_to_77 + "██  ███");
  // The mean, 70.9, falls on the place of 70, and its letter replaces the tick.
  EXPECT_EQ(lines[10], "     0   ┬         ┬      s  ┬         m         ┬   s     ┬         ┬");
  EXPECT_EQ(lines[11], "        40        50        60        70        80        90       100");
}

TEST_F(Histogram, CumulativeBarsAndTrace) {
  set_column("$x", {0, 5, 5, 10});
  // Half a block is 10 percent, and parts of it are rounded up: 25 shows as three halves and 75 as
  // eight.
  EXPECT_THAT(printed("histogram($x, percent=1, width=11, height=5)"),
              ElementsAre("", "Cumulative Frequency on $x",  //
                          "   100 ┤           █",            //
                          "    80 ┤      ██████",            //
                          "    60 ┤      ██████",            //
                          "    40 ┤ ▄▄▄▄▄██████",            //
                          "    20 ┤ ███████████",            //
                          "     0   ┬    m   s┬", "         0        10"));
  // With eps 1 there is one pass, which leaves every position above 0 and none above 1. The trace
  // is hidden only where a bar ends in its line.
  EXPECT_THAT(printed("histogram($x, percent=2, width=11, eps=1)"),
              Contains("     1 ┤ █─────────█"));
}

// R: hist(faithful$waiting, seq(40, 100, 10), right = FALSE)
TEST_F(Histogram, ReturnsTheCountsOfR) {
  load("faithful");
  const std::string line = "histogram(faithful, col=2, min=40, max=100, data=1, bins=6";
  // The first row is the lower end of the scale with a count of 0; each later row has the upper
  // edge of its bin.
  EXPECT_CELLS(line + ")", {{40, 0}, {50, 21}, {60, 56}, {70, 26}, {80, 77}, {90, 80}, {100, 12}});
  EXPECT_EQ(labels_of(line + ")"), "waiting Counts");
  const grid cumulative = eval(line + ", percent=1)");
  // The two lowest bins hold 21 + 56 = 77 of the 272 values.
  EXPECT_NEAR(cumulative[2][1], 100.0 * 77 / 272, 1e-4);
  EXPECT_EQ(cumulative[6][1], 100);
}

// R: hist(iris$Sepal.Width, seq(20, 44, 2) / 10, right = FALSE). Half of the widths are on an edge.
TEST_F(Histogram, DecimalsOnAnEdgeGoToTheBinAbove) {
  load("iris");
  std::vector<double> counts;
  // Most decimals have no exact binary form, so a width may be found just beside its edge and must
  // still be counted above it. The largest, 4.4, has no bin above and stays in the last.
  for (const auto& row : eval("histogram(iris, col=2, data=1, bins=12)")) counts.push_back(row[1]);
  EXPECT_THAT(counts, ElementsAre(0, 1, 7, 11, 14, 24, 37, 19, 18, 7, 8, 2, 2));
}

// By hand: the counts 3, 0, 6 become 3/2, (1.5 + 0 + 6)/3 and (6 + 2.5)/2.
TEST_F(Histogram, ReturnsTheTrace) {
  set_column("$x", {0, 0, 0, 3, 3, 3, 3, 3, 3});
  const std::string line = "histogram($x, data=1, bins=3, percent=";
  // The pass runs in place: the second and third bins use the neighbour that is already smoothed.
  // The rows carry the middles of the bins.
  EXPECT_CELLS(line + "2)", {{0.5, 1.5}, {1.5, 2.5}, {2.5, 4.25}});
  // The running sums of the smoothed counts are 1.5, 4 and 8.25, as percentages of 9 values. The
  // last one therefore need not reach 100.
  EXPECT_CELLS(line + "3)", {{0.5, 150.0 / 9}, {1.5, 400.0 / 9}, {2.5, 825.0 / 9}});
}

TEST_F(Histogram, GroupsAreStacked) {
  set("$x", {{2, 5}, {1, 0}, {1, 4}, {3, missing}, {missing, 9}});
  // Groups come in ascending order, each with its own scale: 0 to 4 for the first and 4 to 6 for
  // the second. Group 3 has no values and fills its rows with missing ones; the row without a
  // group is left out.
  EXPECT_EQ(text_of("histogram($x, by=1, data=1, bins=2)"),
            "0 0; 2 1; 4 1; 4 0; 5 0; 6 1; * *; * *; * *");
  const text_lines lines = printed("histogram($x, by=1)");
  EXPECT_THAT(lines, Contains("Counts on Column 2").Times(2));
  // The empty group still gets its heading, but no plot.
  EXPECT_EQ(lines.back(), "Column 1 = 3");
}

TEST_F(Histogram, Errors) {
  set("$x", {{1, 2, 3}});
  EXPECT_EQ(error_of("histogram($x, bins=10)"), 25);
  EXPECT_EQ(error_of("histogram($x, min=(1,2))"), 26);
  EXPECT_EQ(error_of("histogram($x, percent=4)"), 27);
}

}  // namespace
}  // namespace durvomat
