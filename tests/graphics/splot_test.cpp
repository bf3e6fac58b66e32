/*
 * Checks the survival curves that splot prints in characters, by comparing the printed lines with
 * the expected ones. The tests go from R's curves with their table of counts to a single curve,
 * curves that cross, the log scale and the error numbers. In each picture a curve is seen by its
 * vertical parts: a corner where it starts to fall and, in the same column, a corner or the symbol
 * of its group where the fall ends.
 */
#include "graphics/character_plot_test.h"

namespace durvomat {
namespace {

using Splot = character_plot_test;

// R: survfit(Surv(futime, fustat) ~ rx, ovarian), and its summary at seq(0, 1400, 200) with
// extend = TRUE. A column is 20 days; a curve falls a line on passing 0.944, 0.833, 0.722, ...
TEST_F(Splot, AgreesWithR) {
  // Both curves start on the line of 1.0. Group 1 leaves it at column 3 while group 2 runs on,
  // which makes the corner a ┬; group 2 leaves at column 18 with nothing beside it, a plain ┐. The
  // same happens on the line of 0.5, where group 1 falls at column 32.
  load("ovarian_curves");
  EXPECT_THAT(
      printed("splot(ovarian_curves, nrisk=4, title='Ovarian')"),
      ElementsAre("Ovarian", "", "Group 1  1", "Group 2  2",
                  "     ┌┼         ┼         ┼         ┼         ┼         ┼         ┼         ┼┐",
                  "1.0  ┼   ┬              ┐                                                    ┼",
                  "     ├   1    ┐         2    ┐                                               │",
                  "     ├        1    ┐         2┐                                              │",
                  "     ├             1        ┐ 2   ┐                                          │",
                  "0.5  ┼                      1     2   ┬                                      ┼",
                  "     ├                                1                                      │",
                  "     ├                                                                       │",
                  "     ├                                                                       │",
                  "0.0  ┼                                                                       ┼",
                  "     └┼         ┼         ┼         ┼         ┼         ┼         ┼         ┼┘",
                  "     0       200       400       600       800      1000      1200      1400",
                  "Number at risk",
                  "    13        10         8         5         4         2         0         0",
                  "    13        13        10         6         3         3         2         0"));
}

TEST_F(Splot, OneCurveWithAStep) {
  set("$x", {{1, 12, 0.4}, {1, 4, 0.8}, {1, 19, 0.4}, {1, -1, 7}, {missing, 2, 0.1}});
  // The rows are sorted by time, so the curve falls at column 4 and again at column 12. The row
  // with the negative time and the one with the missing group leave no trace, though 7 and 0.1
  // would show. With a single group there is no list of groups, and the falls end in a plain
  // corner instead of a symbol.
  EXPECT_THAT(printed("splot($x, step=5, width=20)"),
              ElementsAre("",                              //
                          "     ┌┼         ┼         ┼┐",  //
                          "1.0  ┼    ┐                ┼",  //
                          "     ├    └       ┐        │",  //
                          "0.5  ┼            │        ┼",  //
                          "     ├            └        │",  //
                          "0.0  ┼                     ┼",  //
                          "     └┼         ┼         ┼┘",  //
                          "     0        10        20"));
}

TEST_F(Splot, CrossingCurvesAreJoined) {
  set("$x", {{1, 5, 0.2}, {1, 19, 0.2}, {2, 2, 0.6}, {2, 30, 0.2}, {3, 5, 0.8}, {3, 5, 0.6}});
  // Group 1 falls through the level part of group 2 at column 5, and the cell becomes a ┼ instead
  // of losing one of the lines. Two symbols are given for three groups, so the third keeps its
  // own, 3. The row at time 30 is beyond max=19. IsSupersetOf checks neither the order of the
  // lines nor the ones not listed.
  EXPECT_THAT(printed("splot($x, max=19, step=10, width=20, symbol=('A','B'))"),
              testing::IsSupersetOf({"Group 3  3",                    //
                                     "1.0  ┼  ┬  ┐               ┼",  //
                                     "     ├  │  │               │",  //
                                     "0.5  ┼  B  ┼               ┼",  //
                                     "0.0  ┼     A               ┼"}));
}

// -ln(-ln p) is 1.5 at 0.8 and -0.48 at 0.2.
TEST_F(Splot, LogMinusLogScale) {
  set("$x", {{1, 4, 0.8}, {1, 12, 0.2}, {1, 19, 0.2}});
  // The curve starts at a probability of 1, which is infinite on this scale, and so begins on the
  // top line.
  const text_lines lines = printed("splot($x, loglog=1, step=10, width=20, height=7)");
  // Cuts off the title and the upper frame at the start, and the lower frame and the labels of the
  // time axis at the end.
  EXPECT_THAT(text_lines(lines.begin() + 2, lines.end() - 2),
              ElementsAre("2.0  ┼    ┐                ┼",  //
                          "     ├    │                │",  //
                          "1.0  ┼    └       ┐        ┼",  //
                          "     ├            │        │",  //
                          "0.0  ┼            │        ┼",  //
                          "     ├            │        │",  //
                          "-1.0 ┼            └        ┼"));
}

TEST_F(Splot, Errors) {
  set("$x", {{1, 5, 1, 1.2}});
  // The one row of $x serves several cases: its probability of 1 leaves the log scale without a
  // finite value, and its fourth column, 1.2, is no probability.
  EXPECT_EQ(error_of("splot((1,2))"), 17);
  EXPECT_EQ(error_of("splot($x, loglog=1)"), 20);
  EXPECT_EQ(error_of("splot($x, max=0)"), 27);
  EXPECT_EQ(error_of("splot($x, prob=4)"), 47);
  EXPECT_EQ(error_of("splot($x, height=1201)"), 55);
}

}  // namespace
}  // namespace durvomat
