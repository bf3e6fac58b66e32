/*
 * Checks the correlate command for Pearson's, Spearman's (test=1) and Kendall's (test=2)
 * coefficients. With data=1 the result is a square matrix: coefficients lie below the diagonal,
 * and p=2 puts p-values above it, while p=1 puts the numbers of complete pairs there and on the
 * diagonal. The tests compare these with R, then try missing values, tiny units, constant columns
 * and groups.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Correlate = engine_test;

TEST_F(Correlate, AgreesWithR) {
  load("swiss");
  // R: cor.test(exact = FALSE). Spearman's p is 2 * pnorm(-abs(rho) * sqrt(46)); Kendall's is half
  // of R's with continuity = TRUE.
  EXPECT_CELLS(
      "correlate(swiss, col=(1,3,4), p=2, data=1)",
      {{1, 9.450437e-07, 3.658617e-07}, {-0.6458827, 1, 4.811397e-08}, {-0.6637889, 0.6984153, 1}},
      1e-7);
  EXPECT_CELLS(
      "correlate(swiss, col=(1,3,4), p=2, data=1, test=1)",
      {{1, 7.378671e-06, 0.002644306}, {-0.660903, 1, 4.753432e-06}, {-0.4432577, 0.6746038, 1}},
      1e-7);
  EXPECT_CELLS(
      "correlate(swiss, col=(1,3,4), p=2, data=1, test=2)",
      {{1, 1.870653e-06, 0.0007196138}, {-0.4762437, 1, 2.668555e-07}, {-0.3306112, 0.5289437, 1}},
      1e-7);
}

TEST_F(Correlate, UsesTheCompletePairs) {
  load("airquality");
  // R: cor(use = "pairwise"); for Spearman, of rank(x, na.last = "keep").
  EXPECT_CELLS("correlate(airquality, col=(1,2), p=1, data=1)", {{116, 111}, {0.3483417, 146}});
  EXPECT_CELLS("correlate(airquality, col=(1,2), data=1, test=1)", {{1, 0.35847}, {0.35847, 1}});
  EXPECT_CELLS("correlate(airquality, col=(1,2), p=1, data=1, test=2)",
               {{116, 111}, {0.2403194, 146}});
}

// Column 2 has two pairs out of order, so S = 13 - 2 = 11. Column 3 is column 2 times -1e-8: the
// coefficients only change sign, and the p-value is the same because the correction of 1 moves S
// towards 0 from either side.
TEST_F(Correlate, RankTestsIgnoreSignAndUnits) {
  set("$x",
      {{1, 1, -1e-8}, {2, 3, -3e-8}, {3, 2, -2e-8}, {4, 4, -4e-8}, {5, 6, -6e-8}, {6, 5, -5e-8}});
  // S = 11 of 15 pairs; R: pnorm(-10 / sqrt(6 * 5 * 17 / 18)).
  EXPECT_CELLS("correlate($x, test=2, p=2, data=1)",
               {{1, 0.030145, 0.030145}, {11. / 15, 1, any}, {-11. / 15, -1, 1}});
  EXPECT_CELLS("correlate($x, col=(2,3), test=1, data=1)", {{1, -1}, {-1, 1}});
}

// Constant columns give 1 for Pearson and Spearman but a missing Kendall's tau, and columns with
// no common row give 0. Two pairs always lie on a line, so they get no p-value, while three exact
// pairs get 0.
TEST_F(Correlate, DegeneratePairsHaveNoPValue) {
  set("$constant", {{1, 5}, {1, 5}, {1, 5}});
  set("$disjoint", {{1, missing}, {missing, 2}});
  EXPECT_EQ(text_of("correlate($constant, p=2, data=1)"), "1 *; 1 1");
  EXPECT_EQ(text_of("correlate($constant, p=2, data=1, test=1)"), "1 *; 1 1");
  EXPECT_EQ(text_of("correlate($constant, p=2, data=1, test=2)"), "1 *; * 1");
  EXPECT_EQ(text_of("correlate($disjoint, p=2, data=1, test=2)"), "1 *; 0 1");
  EXPECT_EQ(text_of("correlate((1,1;2,2), p=2, data=1, test=2)"), "1 *; 1 1");
  EXPECT_EQ(text_of("correlate((1,1;2,2;4,4), p=2, data=1)"), "1 0; 1 1");
  EXPECT_EQ(error_of("correlate($constant, test=0)"), 27);
}

TEST_F(Correlate, Groups) {
  set("$x", {{1, 3, 2}, {2, 1, 2}, {1, 1, 1}, {2, 2, 1}, {3, 9, missing}});
  // The groups follow in ascending order with a row of missing values between their matrices.
  // Group 1 has the pairs (1, 1) and (2, 2), group 2 has (1, 3) and (2, 1), and the row with a
  // missing group is left out.
  EXPECT_EQ(text_of("correlate($x, col=(1,2), by=3, data=1)"), "1 1; 1 1; * *; 1 -1; -1 1");
  EXPECT_THAT(squeezed(run("correlate($x, col=(1,2), by=3, test=2)")),
              HasSubstr("\nKendall's Tau Correlation, Column 3 = 2\nCol\xB3 1 2\n\xC5\n"
                        "1\xB3 1 -1\n2\xB3 -1 1\n"));
}

}  // namespace
}  // namespace durvomat
