/*
 * Checks the describe command, which gives a row of summary figures for each column and, on
 * request, quartiles (quart), moments (mom), and tests of location or normality (sigma, test). The
 * first six cells are the column number, size, mean, standard deviation, minimum and maximum, and
 * the optional figures follow, except that quartiles go between the minimum and the maximum.
 * EXPECT_TEST uses test_cells to compare only what follows the maximum. References come from R,
 * published formulas or exact results, with wider tolerances where the methods differ.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Describe = engine_test;

// The cells after Max of the first row.
grid test_cells(const std::string& arguments) {
  // The class name is needed because this is a free function outside the fixture. at(0) throws if
  // nothing came back, and the row must have at least six cells for the offset below.
  const std::vector<double> row = engine_test::eval("describe(" + arguments + ", data=1)").at(0);
  return {{row.begin() + 6, row.end()}};
}

// The expected grid contains commas that the preprocessor would split on, so it travels as
// variable arguments; an optional tolerance passes the same way.
#define EXPECT_TEST(arguments, ...) \
  EXPECT_TRUE(cells_near(test_cells(arguments), __VA_ARGS__)) << (arguments)

TEST_F(Describe, AgreesWithR) {
  load("airquality");
  // R: mean, sd, quantile(type = 2), the central moment ratios, cor(x[-1], x[-n])
  EXPECT_CELLS(
      "describe(airquality, col=1, quart=1, mom=1, data=1)",
      {{1, 116, 42.12931, 32.98788, 1, 18, 31.5, 63.5, 168, 1.225681, 4.184071, 0.4648286}});
}

// Skewness is 36 / 10^1.5 = 1.13842 and kurtosis 278.8 / 10^2 = 2.788. Powers of the raw values
// near 100000 would lose these digits.
TEST_F(Describe, MomentsSurviveALargeMean) {
  // The deviations are -3, -2, -1, 0, 6: m2 = 10, m3 = 36, m4 = 278.8. R: cor(1:4, c(2:4, 10))
  EXPECT_TEST("100000 + (1;2;3;4;10), mom=1", {{1.13842, 2.788, 0.8980265}});
}

TEST_F(Describe, TestsOfLocation) {
  load("sleep_wide");
  run("$s := sleep_wide\n$d := $s[?;1] - $s[?;2]");
  // R: t.test; pnorm; wilcox.test(exact = FALSE, correct = FALSE), its z times 1 - 0.5^6
  EXPECT_TEST("$d, test=1", {{0.3889587, -4.062128, 0.00283289}});
  // A given sigma replaces the sample's: the error is 2 / sqrt(10) = 0.6325, and the mean 0.75
  // divided by it is the z value.
  EXPECT_TEST("$s, sigma=(2,0)", {{0.6324555, 1.185854, 0.2356799}});
  // The rank sums 31 and 14 add up to 45 = 9 * 10 / 2, so one of the ten values, a zero, is left
  // out.
  EXPECT_TEST("$s, test=2", {{31, 14, -0.9912588, 0.3215592}});
  EXPECT_EQ(text_of("describe((4,4), sigma=(2,0), data=1)"),
            "1 1 4 * 4 4 2 2 0.0455003; 2 1 4 * 4 4 * * *");
  EXPECT_EQ(error_of("describe($s, sigma=1, test=1)"), 25);
}

TEST_F(Describe, ShapiroWilkIsCloseToTheLaterMethodOfR) {
  load("trees");
  const grid trees = eval("trees");
  // R: shapiro.test(trees$Volume[1:n])
  const grid cases{{4, 0.6433894, 0.002039}, {5, 0.7663917, 0.041919},  {6, 0.7949878, 0.052952},
                   {7, 0.8407681, 0.101008}, {12, 0.9071309, 0.195998}, {20, 0.9541761, 0.434944},
                   {31, 0.887573, 0.003579}};
  for (const auto& c : cases) {
    set("$first", grid(trees.begin(), trees.begin() + static_cast<int>(c[0])));
    const grid found = test_cells("$first, col=3, test=3");
    EXPECT_NEAR(found[0][0], c[1], 0.005) << c[0];
    // The p-values come from another approximation, so the margin grows with them: about 0.032 at
    // 0.435, but close to 0.002 for the smallest.
    EXPECT_NEAR(found[0][1], c[2], 0.002 + 0.07 * c[2]) << c[0];
  }
  // Exact for three numbers: W = 27 / 28, p = 6 / pi * asin(sqrt(W)) - 2.
  EXPECT_TEST("(1;2;4), test=3", {{0.9642857, 0.6368868}});
  // Above 2000 values a request for test 3 gives the same result as test 4.
  EXPECT_EQ(test_cells("1;;2001, test=3"), test_cells("1;;2001, test=4"));
}

TEST_F(Describe, LillieforsAndKSquared) {
  load("precip");
  load("airquality");
  // R: D from ks.test against the fitted normal, p from 20000 simulated samples.
  EXPECT_TEST("precip, test=4", {{0.1090864, any}});
  // The reference p-value is simulated, hence a wider tolerance than for D in the line before.
  EXPECT_TEST("precip, test=4", {{any, 0.0378}}, 0.002);
  EXPECT_TEST("airquality, col=4, test=4", {{0.0813132, 0.0143}}, 0.002);
  // The formulas of D'Agostino, Belanger and D'Agostino (1990), evaluated in R.
  EXPECT_TEST("precip, test=5", {{1.2242209, 0.5422054}});
}

TEST_F(Describe, WhatCannotBeFormedIsMissing) {
  // 0.1 has no exact binary form, so the mean of nine copies may be off by a rounding error. The
  // spread must still count as zero, or the tests would divide by that error.
  run("$c := 0.1 + 0 * (1;;9)");
  EXPECT_TEST("$c, mom=1, test=1", {{0, 0, 1, 0, missing, missing}});
  for (const std::string arguments :
       {"$c, test=3", "$c, test=4", "$c, test=5", "1;;2, test=3", "1;;4, test=4", "1;;7, test=5"}) {
    EXPECT_TEST(arguments, {{missing, missing}});
  }
  EXPECT_TEST("0 * $c, test=2", {{missing, missing, missing, missing}});
  // A text column still gets its row, with size 0 and the rest missing.
  EXPECT_EQ(text_of("describe((7,'a'), quart=1, mom=1, test=1, data=1)"),
            "1 1 7 * 7 7 7 7 7 0 0 * * * *; 2 0 * * * * * * * * * * * * *");
}

TEST_F(Describe, GroupsAndPrintedForm) {
  run("$x := (1,'b';2,'b';3,'b';5,'a';9,?)");
  // Groups may be text and come in order, 'a' before 'b', with the label in the last cell. The row
  // whose group is missing belongs to neither.
  EXPECT_EQ(text_of("describe($x, by=2, data=1)"),
            "1 1 5 * 5 5 a; 2 0 * * * * a; 1 3 2 1 1 3 b; 2 0 * * * * b");
  EXPECT_THAT(squeezed(run("describe($x, col=1, by=2)")),
              HasSubstr("\nColumn 2 = b\nCol Size Mean StDev Min Max\n\n1 3 2 1 1 3\n"));
  load("trees");
  // The trees data have column names, so a Name column appears that the unnamed $x above does not
  // get.
  EXPECT_THAT(squeezed(run("describe(trees, col=2, quart=1, mom=1, sigma=6)")),
              HasSubstr("Col Name Size Mean StDev Min LQ Median UQ Max Skew Kurt SerCor StErr "
                        "Zvalue p-value\n\n2 Height 31 76 "));
}

}  // namespace
}  // namespace durvomat
