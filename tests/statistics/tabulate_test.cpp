/*
 * Checks the tables of tabulate: counts or summed weights, classes, sorting, percentages, both
 * tests and the errors. A returned table has the x levels in its first row, the y levels in its
 * first column and the totals in the last row and column. chisquare=1 fills three corners: the
 * statistic at the top left, the degrees of freedom at the top right and the p-value at the bottom
 * left.
 */
#include <cmath>
#include <cstdio>

#include "support/engine_test.h"

namespace durvomat {
namespace {

using Tabulate = engine_test;

TEST_F(Tabulate, AgreesWithR) {
  load("lung");
  load("mtcars");
  load("housing_codes");
  // R: table(ph.ecog, sex, useNA = "ifany"); chisq.test(table(ph.ecog, sex))
  EXPECT_CELLS("tabulate(lung, y=6, x=5, chisquare=1, data=1)", {{1.33410653, 1, 2, 3},
                                                                 {0, 36, 27, 63},
                                                                 {1, 71, 42, 113},
                                                                 {2, 29, 21, 50},
                                                                 {3, 1, 0, 1},
                                                                 {missing, 1, 0, 1},
                                                                 {0.72105052, 138, 90, 228}});
  // R: fisher.test(table(cyl, gear))
  EXPECT_NEAR(eval("tabulate(mtcars, y=2, x=10, test=1, data=1)")[0][0], 8.2597157e-05, 1e-10);
  // R: chisq.test(xtabs(Freq ~ Sat + Infl, housing))
  EXPECT_CELLS("tabulate(housing_codes, y=2, x=3, weight=1, chisquare=1, data=1)",
               {{106.17506, 1, 2, 3, 4},
                {1, 282, 206, 79, 567},
                {2, 170, 189, 87, 446},
                {3, 175, 264, 229, 668},
                {0, 627, 659, 395, 1681}});
}

TEST_F(Tabulate, ChiSquareAgreesWithRAtManyDegreesOfFreedom) {
  use_double_precision();
  // The data of tests/data/command_pvalues.R, which gives the figures: a 41 x 30 table.
  grid rows;
  for (int i = 1; i <= 30000; ++i) {
    const int a = i % 41;
    const double b = std::floor(command_pvalues_u(i * 11.0 + 3) * 30);
    rows.push_back({static_cast<double>(a), a == 5 && b < 3 ? 29 : b});
  }
  set("$x", rows);
  const auto r = read_figures("tests/data/command_pvalues.txt");
  const grid table = eval("tabulate($x, y=1, x=2, chisquare=1, data=1)");
  EXPECT_NEAR(table.at(0).at(0), figure_of(r, "tabulate_chisq"), 1e-9);
  EXPECT_NEAR(table.back().at(0), figure_of(r, "tabulate_p"), 1e-10 * figure_of(r, "tabulate_p"));
  char line[80];
  std::snprintf(line, sizeof line, ", df:%.0f, p-value:%.8f\n", figure_of(r, "tabulate_df"),
                figure_of(r, "tabulate_p"));
  EXPECT_THAT(run("tabulate($x, y=1, x=2, chisquare=1)"), HasSubstr(line));
}

TEST_F(Tabulate, PrintsTitlesGroupsAndTests) {
  set("$x", {{3, 1, 7}, {12, 2, 7}, {missing, 2, 7}});
  // The row of missing y values counts in the totals but not in the test: the classes 0 and 10
  // alone form a 2 by 2 table with 1 df, where a third row would give 2.
  EXPECT_EQ(run("tabulate($x, by=3, ygroup=10, chisquare=1, title='Doses')"),
            "\nColumn 3 = 7\n"
            "     Doses\n\n\n"
            "The Y group factor is 10\n"
            "        Column 2\n"
            " Col 1\xB3 1 2\xB3 Total\n"
            "      \xC5    \xC5      \n"
            "     0\xB3 1 -\xB3     1\n"
            "    10\xB3 - 1\xB3     1\n"
            "     *\xB3 - 1\xB3     1\n"
            "      \xC5    \xC5      \n"
            " Total\xB3 1 2\xB3     3\n\n"
            "Chi-squared statistic:2, df:1, p-value:0.15729921\n");  // R: pchisq(2, 1)
  EXPECT_THAT(run("tabulate($x, test=1)"), HasSubstr("\nFisher's Exact test:1\n"));
}

TEST_F(Tabulate, AValueOnABoundBelongsToTheClassAbove) {
  grid tenths;
  for (int k = -100; k <= 100; ++k) tenths.push_back({k / 10.0, 1});
  set("$x", tenths);
  // In doubles 0.3 / 0.1 is just below 3, and a plain floor would put 0.3 into the class of 0.2.
  // All 201 classes must stay apart; the level row and the total row make 203.
  EXPECT_EQ(eval("tabulate($x, ygroup=0.1, data=1)").size(), tenths.size() + 2);
  // Classes are rounded down, so -1 belongs to -10 and not to 0; 10 and 19.5 share a class, and
  // text keeps a level of its own.
  EXPECT_EQ(text_of("tabulate(((3;10;19.5;-1;'a'),(1;1;1;1;1)), ygroup=10, data=1)"),
            "* 1 *; -10 1 1; 0 1 1; 10 2 2; a 1 1; * 5 5");
}

TEST_F(Tabulate, SortsStablyWithTheMissingLevelLast) {
  set("$x", {{1, 1, 5}, {2, 2, 9}, {3, 2, 9}, {missing, 3, 10}, {1, 1, missing}});
  // Rows and columns go by falling totals: the rows 2 and 3 tie at 9 and keep their order, and the
  // missing level stays last despite its 10. With sort=7 the columns go by rising totals instead.
  EXPECT_EQ(text_of("tabulate($x, weight=3, sort=3, data=1)"),
            "* 2 3 1 *; 2 9 0 0 9; 3 9 0 0 9; 1 0 0 5 5; * 0 10 0 10; * 18 10 5 33");
  EXPECT_EQ(text_of("tabulate($x, weight=3, sort=7, data=1)"),
            "* 1 3 2 *; 2 0 0 9 9; 3 0 0 9 9; 1 5 0 0 5; * 0 10 0 10; * 5 10 18 33");
}

TEST_F(Tabulate, Percentages) {
  set("$x", {{1, 1, 1}, {1, 2, 3}, {2, 1, 4}, {2, 2, 2}});
  EXPECT_EQ(text_of("tabulate($x, weight=3, percent=1, data=1)"),
            "* 1 2 *; 1 10 30 40; 2 40 20 60; * 50 50 10");
  EXPECT_EQ(text_of("tabulate($x, weight=3, percent=3, data=1)"),
            "* 1 2 *; 1 20 60 40; 2 80 40 60; * 5 5 10");
  // Level 2 is not among the labels and falls into the missing row, with 4 / 6 = 66.7 percent;
  // level 5 has no data, so its percentages are missing.
  EXPECT_EQ(text_of("tabulate($x, weight=3, percent=2, ylabel=(5,1), data=1)"),
            "* 1 2 *; 1 25 75 4; 5 * * 0; * 66.6667 33.3333 6; * 50 50 10");
}

TEST_F(Tabulate, StacksGroupsAndOtherwiseReturnsTheLastTable) {
  set("$x", {{1, 1, 7}, {1, 2, 8}, {1, 3, 8}, {1, 4, missing}});
  // The group of 7 has one column and that of 8 has two, so the first table is padded with missing
  // cells; the row whose group is missing is left out.
  EXPECT_EQ(text_of("tabulate($x, by=3, data=1)"),
            "* 1 * *; 1 1 1 *; * 1 1 *; * 2 3 *; 1 1 1 2; * 1 1 2");
  // Label 9 matches nothing but still gives a table, with a total of 0 and no statistic. Group 7
  // has a single cell: statistic 0, 0 df and no p-value.
  EXPECT_EQ(text_of("tabulate($x, by=3, blabel=(9,7), chisquare=1, data=1)"),
            "* 0 *; * 0 *; 0 1 0; 1 1 1; * 1 1");
  EXPECT_EQ(text_of("tabulate($x, by=3, blabel=9, test=1, data=1)"), "* *; * 0");
  EXPECT_EQ(text_of("tabulate($x, x=(2,3), data=1)"), "* 7 8 * *; 1 1 2 1 4; * 1 2 1 4");
}

TEST_F(Tabulate, RefusesBadRequests) {
  set("$x", {{1, 1, -1}, {2, 2, 1}});
  EXPECT_EQ(error_of("tabulate(1;;3)"), 20);
  EXPECT_EQ(error_of("tabulate($x, y=(1,2), x=(1,2,3))"), 27);
  EXPECT_EQ(error_of("tabulate($x, by=2)"), 27);
  EXPECT_EQ(error_of("tabulate($x, chisquare=1, test=1)"), 25);
  EXPECT_EQ(error_of("tabulate($x, blabel=1)"), 25);
  EXPECT_EQ(error_of("tabulate($x, weight=3, test=1)"), 47);
  EXPECT_EQ(error_of("tabulate(((1;;20000),(1;;20000)))"), 39);
}

TEST_F(Tabulate, ClassesAreAsFineAsThePrecision) {
  use_double_precision();
  // In single precision 123456789 would become 123456792, whose class is 123456790.
  const grid t = eval("tabulate((123456789,1), ygroup=10, data=1)");
  EXPECT_EQ(t[1][0], 123456780);
  EXPECT_NEAR(eval("tabulate((1234567.7,1), ygroup=0.1, data=1)")[1][0], 1234567.7, 1e-6);
}

TEST_F(Tabulate, OverflowingWeightsLeaveNoTest) {
  set("$x", {{1, 1, 3e29}, {1, 1, 3e29}, {2, 2, 1}, {2, 3, 1}, {3, 2, 1}, {3, 3, 5}});
  // The totals of 6e29 multiply to 3.6e59, beyond the 3.4e38 or so that a float can hold; the
  // statistic must then come out missing.
  EXPECT_THAT(run("tabulate($x, weight=3, chisquare=1)"), HasSubstr("statistic:*, df:0,"));
}

}  // namespace
}  // namespace durvomat
