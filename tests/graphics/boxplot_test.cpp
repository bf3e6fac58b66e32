#include "graphics/character_plot_test.h"

namespace durvomat {
namespace {

using Boxplot = character_plot_test;

// R: quantile(type = 2) of InsectSprays is 7 11 14 18.5 23 for spray A, and 0 1 1.5 3 7 for C,
// whose last count within the fence is 4.
TEST_F(Boxplot, StandsOnTheQuartilesOfR) {
  load("sprays_wide");
  EXPECT_THAT(printed("boxplot(sprays_wide, col=(1,3), title='Insects')"),
              ElementsAre("      Insects", "",
                          "          0         5        10        15        20        25",
                          "          ┼         ┼         ┼         ┼         ┼         ┼", "",
                          "                                ┌              ┐",
                          "A                       X       ┤     *        ├        X",
                          "                                └              ┘",  //
                          "            ┌   ┐",                                 //
                          "C         X ┤*  ├ X     O",                         //
                          "            └   ┘"));
}

// R: the counts less the median of their spray have the quartiles -2 and 1.75. Spray A has the
// median 14, and so the fences 8.25 and 19.5; its counts are 7 10 10 12 13 14 14 14 17 20 20 23.
TEST_F(Boxplot, PoolsTheSpreads) {
  load("sprays_wide");
  EXPECT_THAT(printed("boxplot(sprays_wide, pool=1, strip=1, dx=5)"),
              testing::IsSupersetOf({"          0        10        20        30",
                                     "          ┼    ┼    ┼    ┼    ┼    ┼    ┼",
                                     "A                O  X ┤ *├ X  2  O"}));
}

TEST_F(Boxplot, CountsOutliersInAColumnOfFullLength) {
  std::vector<double> x(32700, 5);
  std::fill_n(x.begin(), 10, 0);
  std::fill_n(x.begin() + 10, 11, 10);
  x.back() = 500;
  set_column("$x", x);
  EXPECT_EQ(printed("boxplot($x, width=11, max=10, strip=1)").back(), "$x        #    *    $");
}

TEST_F(Boxplot, RepeatsTheScaleAfterMoreThanAPage) {
  set("$x", {{7, 7, 7, 7, 7, 7, 7}});
  const text_lines seven = printed("boxplot($x)");
  EXPECT_EQ(squeezed(seven[1]), "2 4 6 8 10 12");
  EXPECT_EQ(seven.back(), seven[1]);
  const text_lines six = printed("boxplot($x, col=(2,3,4,5,6,7))");
  EXPECT_EQ(six.size(), 4u + 18u);
  EXPECT_EQ(six[5], " Sam 1" + std::string(4 + 25, ' ') + "*");
}

// The least width, 2, is an outlier on the first position; a blank keeps the label off it.
TEST_F(Boxplot, ShowsNineCharactersOfALabel) {
  load("iris");
  EXPECT_THAT(printed("boxplot(iris, col=2, strip=1)").back(),
              testing::StartsWith("Sepal.Wid O   3X"));
}

// The labels of the names array, which has fewer of them than there are boxes: a box is labelled by
// its column, wherever the column stands in the list.
TEST_F(Boxplot, LabelsABoxByItsColumn) {
  run("$n := 'a'; 'b'\n%name $n");
  set("$y", {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}, {4, 8, 12}});
  const text_lines lines = printed("boxplot($y, columns=(3,1,2), strip=1)");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_THAT((std::vector{lines[4].substr(0, 10), lines[5].substr(0, 10), lines[6].substr(0, 10)}),
              ElementsAre(" Sam 1    ", "a         ", "b         "));
}

TEST_F(Boxplot, Errors) {
  set("$x", {{1, missing}});
  EXPECT_EQ(error_of("boxplot($x)"), 48);
  EXPECT_EQ(error_of("boxplot($x, width=115)"), 27);
}

}  // namespace
}  // namespace durvomat
