/*
 * Runs anova and twoway on loaded data sets and small layouts and checks their tables, effects,
 * residuals, rank tests, printed text and errors, largely against R. Anova and Twoway are two
 * names of one fixture, which gives each command a test suite of its own. In an analysis table
 * from data=1 a row holds the sum of squares, degrees of freedom, mean square and p-value, but the
 * last row, the residual one, ends with the standard deviation.
 */
#include <cstdio>

#include "support/engine_test.h"

namespace durvomat {
namespace {

using Anova = engine_test;
using Twoway = engine_test;

TEST_F(Anova, AgreesWithR) {
  load("sprays_wide");
  // R: anova(lm(count ~ spray, InsectSprays)), the same of its absolute residuals; oneway.test
  EXPECT_CELLS("anova(sprays_wide, data=1)",
               {{2668.8333, 5, 533.76667, 0}, {1015.1667, 66, 15.381313, 3.921902}});
  const std::string text = squeezed(run("anova(sprays_wide)"));
  EXPECT_THAT(text, HasSubstr("One-way ANOVA - Number of missing values:0\n\n"
                              "Effect Sum of Sq df MS p-value\n"));
  EXPECT_THAT(text, testing::ContainsRegex(
                        "s:3.92190[0-9]*\n\nThe overall mean:9.5\n"
                        "Test for equality of variance F:6.45535[0-9]* df:5,66 p-value:0.00006104\n"
                        "Unequal variance Welch Test F:36.0654[0-9]* df:5,30 p-value:0\n"));
}

TEST_F(Anova, PValuesAgreeWithRAtManyDegreesOfFreedom) {
  use_double_precision();
  // The data of tests/data/command_pvalues.R, which gives the figures: three groups of 5000.
  grid rows;
  for (int j = 1; j <= 5000; ++j) {
    rows.emplace_back();
    for (int k = 1; k <= 3; ++k) rows.back().push_back(0.012 * k + command_pvalues_u(3 * j + k));
  }
  set("$x", rows);
  const auto r = read_figures("tests/data/command_pvalues.txt");
  const grid table = eval("anova($x, data=1)");
  EXPECT_NEAR(table.at(0).at(3), figure_of(r, "anova_p"), 1e-10 * figure_of(r, "anova_p"));
  char levene[80];
  std::snprintf(levene, sizeof levene, " df:2,14997 p-value:%.8f\n",
                figure_of(r, "anova_levene_p"));
  EXPECT_THAT(run("anova($x)"), HasSubstr(levene));
}

TEST_F(Anova, TakesOnlyTheListedColumnsThatHoldNumbers) {
  set("$x", {{missing, 1, 50, 4}, {missing, missing, 60, missing}, {missing, 3, 99, 8}});
  const std::string text = run("anova($x, col=(1,4,2))");
  // Row 2 has a number only in column 3, which is not listed, so it counts as wholly missing.
  EXPECT_THAT(text, testing::StartsWith("whole row missing at row 2 , so ignored\n"
                                        "whole column missing at column 1 , so ignored\n"));
  // Columns 4 and 2 deviate from their means by 2, 2 and by 1, 1. Equal deviations leave no spread
  // to divide by, so there is no F.
  EXPECT_THAT(text, HasSubstr("variance F:* df:1,2 p-value:*\n"));
  // The means 6 and 2 and the variances 8 and 2 give 16 / (8/2 + 2/2) = 3.2; the second df, 25/17,
  // prints as 1.
  EXPECT_THAT(text, HasSubstr("Welch Test F:3.2 df:1,1 "));
  EXPECT_EQ(text_of("anova($x, col=(1,4,2), resid=1)"), "* -2 -1; * * *; * 2 1");
  EXPECT_EQ(text_of("anova($x, col=(1,4,2), data=3)"), "4 2 -2");
}

TEST_F(Anova, ColumnsWithoutSpread) {
  // Column 1 has no variance, and Welch's weight, n / variance, would be infinite.
  EXPECT_THAT(run("anova((1,2; 1,3; 1,7))"), HasSubstr("Welch Test F:* df:1,* p-value:*\n"));
  EXPECT_THAT(run("anova((1,2; ?,3))"), Not(HasSubstr("Test")));
  EXPECT_EQ(text_of("anova((1,2; 1,2; 1,?), data=1)"), "1.2 1 1.2 *; 0 3 0 0");
}

TEST_F(Anova, RankTests) {
  for (const char* name : {"sprays_wide", "sleep_wide", "tooth_wide", "mtcars"}) load(name);
  // R: rank and kruskal.test; the small samples' p from pbeta, with H's exact mean and variance.
  EXPECT_CELLS("anova(sleep_wide, test=1, data=1)", {{80.5, -1.852026, 0.06494237}});
  EXPECT_CELLS("anova(tooth_wide, col=(1,2), test=1, data=1)", {{789.5, -1.855445, 0.06353265}});
  EXPECT_CELLS("anova(sprays_wide, col=(3,4,5), test=1, data=1)", {{10.10276, 2, 0.004061343}});
  set("$x", {{2.9, 3.8, 2.8}, {3, 2.7, 3.4}, {2.5, 4, 3.7}, {2.6, 2.4, 2.2}, {3.2, missing, 2}});
  // Chi-squared with 2 df would give exp(-0.7714 / 2) = 0.680. The expected 0.696 holds only if
  // small samples go through the beta distribution.
  EXPECT_CELLS("anova($x, test=1, data=1)", {{0.7714286, 2, 0.6962424}});
  EXPECT_THAT(run("anova(mtcars, col=(2,8,9,10,11,10,11,2), test=1)"),
              testing::MatchesRegex("Kruskal Wallis test - H:192.70[0-9]*, df:7, p-value:0\n"));
  EXPECT_THAT(run("anova(tooth_wide, col=(1,2), test=1)"), HasSubstr("W:789.5, Zvalue:-1.8554"));
  EXPECT_THAT(run("anova(sleep_wide, test=1)"), HasSubstr("test - W:80.5, p-value:0.0649"));
}

TEST_F(Anova, RankTestExtremes) {
  EXPECT_EQ(text_of("anova((1,1,1; 1,1,1), test=1, data=1)"), "* 2 *");
  // With one value in each column any order of the ranks gives H = 2, so H has no spread to take a
  // p-value from. In the next case the columns separate completely, H reaches its largest value, N
  // - 1 = 5, and p is 0.
  EXPECT_EQ(text_of("anova((1,2,3; ?,?,?), test=1, data=1)"), "2 2 *");
  EXPECT_EQ(text_of("anova((1,2,3; 1,2,3), test=1, data=1)"), "5 2 0");
  run("$long := (1;;32700), (1;;32700)");
  // Two equal columns share the rank sum evenly. The product is formed in double, as 65400 * 65401
  // exceeds a 32-bit int.
  EXPECT_CELLS("anova($long, test=1, data=1)", {{65400. * 65401 / 4, 0, 1}});
}

TEST_F(Twoway, InteractionAgreesWithR) {
  load("warpbreaks_wide");
  // R: anova of lm(breaks ~ wool), of wool + tension in both orders, and of wool * tension
  EXPECT_CELLS("twoway(warpbreaks_wide, nrep=9, inter=1, data=1)",
               {{450.66667, 1, 450.66667, 0.10839709},
                {450.66667, 1, 450.66667, 0.07361367},
                {2034.25926, 2, 1017.12963, 0.00137778},
                {1002.77778, 2, 501.38889, 0.02104419},
                {5745.11111, 48, 119.68981, 10.940284}});
  // R: model.tables
  EXPECT_CELLS("twoway(warpbreaks_wide, nrep=9, inter=1, data=3)",
               {{28.148148, 8.240741, -1.759259, -6.481481},
                {2.888889, 5.277778, -5.277778, 0},
                {-2.888889, -5.277778, 5.277778, 0}});
  // rand=1 tests both factors against the interaction: 450.667 / 501.389 = 0.8988 for the rows and
  // 1017.130 / 501.389 = 2.0286 for the columns.
  const std::string text =
      squeezed(run("twoway(warpbreaks_wide, nrep=9, inter=1, rand=1, data=2)"));
  EXPECT_THAT(text, HasSubstr("Row/Inter :0.8988365 p-value:0.443\n"
                              "Col\xB3Row/Inter:2.0286241 p-value:0.33\n"));
  EXPECT_THAT(text, HasSubstr("Column\xB3 L M H\nRow Effect\xB3 8.2407"));

  // The same without the rows 1, 2, 3, 20 and 54 of warpbreaks.
  grid unbalanced = eval("warpbreaks_wide");
  // Each block of nine rows is one wool, each column one tension. With equal cells wool has the
  // same sum of squares alone and after tension; without these five values the first two rows
  // differ, 380.71 and 542.23.
  unbalanced[0][0] = unbalanced[1][0] = unbalanced[2][0] = missing;
  unbalanced[1][2] = unbalanced[17][2] = missing;
  set("$x", unbalanced);
  EXPECT_CELLS("twoway($x, nrep=9, inter=1, data=1)", {{380.71121, 1, 380.71121, 0.1443103},
                                                       {542.2314, 1, 542.2314, 0.0525632},
                                                       {1963.00219, 2, 981.5011, 0.00197222},
                                                       {1258.3311, 2, 629.16555, 0.00731798},
                                                       {4896.48611, 43, 113.87177, 10.671072}});
}

// The 1 df term in the fourth row takes 68.916 out of the residual 139.379, and its p-value rests
// on the remaining 70.463 with 11 df. The last row still shows the additive model's residual with
// 12 df.
TEST_F(Twoway, TukeyAndLevelsAgreeWithR) {
  load("VADeaths");
  // R: anova of the additive lm, and with its squared fitted values as one more term
  EXPECT_CELLS("twoway(VADeaths, inter=1, data=1)", {{6288.497, 4, 1572.12425, 1.6683e-06},
                                                     {6288.497, 4, 1572.12425, 0},
                                                     {797.316, 3, 265.772, 2.973e-05},
                                                     {68.916333, 1, 68.916333, 0.00733338},
                                                     {139.379, 12, 11.614917, 3.408066}});
  // From the mean squares 1572.124 for rows and 11.615 for the residual: 1 - 11.615 / 1572.124 =
  // 0.99261 in total, and (1572.124 - 11.615) / (1572.124 + 3 * 11.615) = 0.97109 for a single
  // column.
  EXPECT_THAT(run("twoway(VADeaths)"), HasSubstr("Total:0.99261196Single:0.9710886"));
  EXPECT_TRUE(cells_near({eval("twoway(VADeaths, resid=1)").at(0)}, {{-1.17, 3.39, -5.21, 2.99}}));
  // R: anova and model.tables of age + place + sex
  EXPECT_CELLS("twoway(VADeaths, levels=2, data=1)", {{6288.497, 4, any, any},
                                                      {6288.497, 4, any, 2.608e-06},
                                                      {76.832, 1, 76.832, 0.28219527},
                                                      {647.522, 1, 647.522, 2.761e-05},
                                                      {212.341, 13, 16.333923, any}});
  // levels=2 reads neighbouring columns as pairs: place changes from pair to pair, sex within a
  // pair. The rows hold the mean with the place effects, the age effects and the sex effects,
  // padded to five cells.
  EXPECT_CELLS("twoway(VADeaths, levels=2, data=3)", {{30.92, -1.96, 1.96, missing, missing},
                                                      {-19.87, -13.995, -5.045, 9.48, 29.43},
                                                      {5.69, -5.69, missing, missing, missing}});
  EXPECT_THAT(squeezed(run("twoway(VADeaths, levels=2, data=2)")),
              testing::AllOf(HasSubstr("\nRow 1 2 3 4 5\n\nEffect -19.8"),
                             HasSubstr("\nLevel 1 2\n\nEffect 5.6")));
}

TEST_F(Twoway, EmptyCellsHaveNoDegreesOfFreedom) {
  // With nrep=2 the first two lines form one row of the layout, whose third cell is empty. The
  // interaction loses one of its 2 df, and 10 values in 5 filled cells leave 5 for the residual.
  // With columns 1 and 3 alone the interaction has no df left.
  run("$x := (1,2,?; 2,4,?; 3,8,4; 5,9,7)");
  // R: anova(lm(y ~ row * column)) gives 1 and 5 df, and p = 0.184.
  const grid found = eval("twoway($x, nrep=2, inter=1, data=1)");
  EXPECT_TRUE(cells_near({found[3], found[4]}, {{4.5, 1, 4.5, 0.184}, {9.5, 5, 1.9, any}}, 1e-3));
  EXPECT_EQ(eval("twoway($x, nrep=2, inter=1, data=3)")[1][3], missing);
  EXPECT_TRUE(cells_near({eval("twoway($x, col=(1,3), nrep=2, inter=1, data=1)")[3]},
                         {{any, 0, missing, missing}}));
}

// The values form two 2 by 2 blocks with no row or column in common. Rows and columns together
// then have rank 4 + 4 - 2 = 6, so each factor keeps 2 df after the other, not 3, and 8 - 6 = 2
// remain for the residual.
TEST_F(Twoway, UnconnectedPartsShareADegreeOfFreedom) {
  // R: drop1(lm(y ~ row + column), test = "F")
  EXPECT_CELLS("twoway((1,2,?,?; 2,5,?,?; ?,?,8,4; ?,?,9,7), data=1)",
               {{48.5, 3, any, any}, {8, 2, 4, 0.2}, {13, 2, 6.5, 0.1333333}, {2, 2, 1, 1}});
}

TEST_F(Twoway, SweepsEndByRelativeChange) {
  // The factor 1e-4 makes every change between sweeps small, so a fixed absolute limit could end
  // them too early.
  run("$x := 1e-4 * (1,2,?; 4,3,5; ?,8,9)");
  // R: deviance(lm(y ~ row + column))
  EXPECT_NEAR(eval("twoway($x, data=1)")[3][0], 1.0667e-8, 1e-11);
  EXPECT_THAT(call("twoway($x, maxnit=2)"), testing::StartsWith("|WARN|301|"));
}

TEST_F(Twoway, AnExactFitHasNoTests) {
  run("$x := (0.1,0.2,0.4; 1.1,1.2,1.4; 3.1,3.2,?)");
  const grid found = eval("twoway($x, inter=1, data=1)");
  // The data are sums of a row and a column effect, so the residual is nothing but rounding. The
  // tolerance of 0 demands that it come out as exactly 0, without p-values.
  EXPECT_TRUE(cells_near({found[2], found[3], found[4]},
                         {{any, 2, any, missing}, {0, 1, 0, missing}, {0, 3, 0, 0}}, 0));
  EXPECT_THAT(run("twoway($x)"), Not(HasSubstr("Reliability")));
  // All row and column means are 7/3, so the fitted values are constant and their squares add no
  // term to test.
  EXPECT_EQ(eval("twoway((1,2,4; 2,4,1; 4,1,2), inter=1, data=1)")[3][0], missing);
}

TEST_F(Twoway, Friedman) {
  load("VADeaths");
  load("warpbreaks_wide");
  // R: friedman.test; with replicates, the statistic from ave(breaks, wool, FUN = rank)
  EXPECT_EQ(run("twoway(VADeaths, test=1)"),
            "Friedman's test - Chi-square:13.56, df:3, p-value:0.00356957\n");
  // The added row of missing values must be ignored, as 19 rows do not divide into blocks of nine.
  EXPECT_CELLS("twoway((warpbreaks_wide; (?,?,?)), test=1, nrep=9, data=1)",
               {{10.79938, 2, 0.004517975}});
}

TEST_F(Twoway, RefusesBadLayouts) {
  run("$x := (1,2,4,?; 3,5,4,?; 2,9,7,?)");
  // Column 4 of $x holds no numbers, so col=(1,4) leaves anova one usable column and the same
  // error as col=1.
  const std::pair<const char*, int> cases[] = {
      {"anova((1,2))", 20},
      {"anova($x, col=(1,4))", 17},
      {"anova($x, levels=2)", 25},
      {"anova($x, test=1)", 48},
      {"anova($x, test=1, col=1)", 17},
      {"anova($x, test=1, resid=1)", 25},
      {"anova(('a','b'; 'c','d'))", 17},
      {"twoway($x, test=1)", 38},
      {"twoway($x, nrep=2)", 27},
      {"twoway($x, levels=3)", 27},
      {"twoway($x, levels=2, inter=1)", 27},
      {"twoway($x, levels=2, col=(1,4,2,4))", 17},
      {"twoway($x, nrep=3)", 20},
      {"twoway((1,2; 3,5), inter=1)", 20},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(line), error) << line;
}

TEST_F(Anova, RankTestsIgnoreUnits) {
  load("sprays_wide");
  // Each line is evaluated with $unit at 1 and again at 1e-8. Ranks depend only on order and ties,
  // so the results must agree; a fixed tolerance for ties would make different counts equal in the
  // small unit.
  for (const std::string call : {"anova(sprays_wide * $unit, test=1, data=1)",
                                 "anova(sprays_wide * $unit, col=(3,4), test=1, data=1)",
                                 "twoway(sprays_wide * $unit, test=1, data=1)",
                                 "describe((sprays_wide - 4) * $unit, test=2, data=1)[?; 7,,10]"}) {
    set("$unit", {{1}});
    const grid expected = eval(call);
    set("$unit", {{1e-8}});
    EXPECT_CELLS(call, expected);
  }
}

TEST_F(Anova, EqualDeviationsLeaveNoVarianceTest) {
  use_double_precision();
  // Each value lies 0.1 from its column mean, but in binary these deviations differ in their last
  // digits. An F formed from such rounding would mean nothing, so it must be missing.
  EXPECT_THAT(run("anova((0.1,0.5,1.3; 0.3,0.7,1.5))"), HasSubstr("variance F:* df:2,3 p-value:*"));
}

}  // namespace
}  // namespace durvomat
