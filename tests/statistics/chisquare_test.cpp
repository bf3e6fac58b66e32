/*
 * Checks the chisquare command in its four uses: goodness of fit for a single column, independence
 * for a table, Fisher's exact test with fisher=1, and the Mantel-Haenszel analysis with mh=1,
 * where each row is one 2 by 2 table. Figures come from R or from short sums. A statistic that
 * cannot be formed is expected as a missing value, printed as *, while invalid counts and
 * probabilities must raise an error.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Chisquare = engine_test;

TEST_F(Chisquare, GoodnessOfFit) {
  // Mendel's peas. R: chisq.test(c(315, 108, 101, 32), p = c(9, 3, 3, 1) / 16)
  EXPECT_CELLS("chisquare((315;108;101;32), prob=(9,3,3,1)/16, data=1)",
               {{0.47002398, 3, 0.9254259}});
  EXPECT_EQ(run("chisquare((10;20;30))"),  // p = exp(-5)
            "\nGoodness-of-fit test -\nChi-squared:10 df:2 p-value:0.00673795\n");
  // The text cell adds no term but still counts as a class: 30 / 3 = 10 is expected in each, the
  // terms are 0 and 100 / 10, and df is 2.
  EXPECT_CELLS("chisquare((10;'a';20), data=1)", {{10, 2, any}});
  // A class with probability 0 and no counts adds nothing: with 20 expected in the others the sum
  // is 5 + 5. A single count in such a class, as in the next line, leaves no finite statistic.
  EXPECT_CELLS("chisquare((10;0;30), prob=(0.5,0,0.5), data=1)", {{10, 2, any}});
  EXPECT_EQ(text_of("chisquare((10;1;30), prob=(0.5,0,0.5), data=1)"), "* 2 *");
  EXPECT_EQ(text_of("chisquare((0;0), data=1)"), "* 1 *");
}

TEST_F(Chisquare, Independence) {
  // R: chisq.test and fisher.test of table(mtcars$cyl, mtcars$gear)
  set("$t", {{1, 8, 2}, {2, 4, 1}, {12, 0, 2}});
  EXPECT_CELLS("chisquare($t, data=1)", {{18.036363636, 4, 0.001214066}});
  EXPECT_EQ(run("chisquare($t, fisher=1)"), "Fisher's Exact test:0.0000826\n");
  EXPECT_THAT(run("chisquare($t, column=(3,1))"), HasSubstr("Independence test -\nChi-squared:"));
  // The empty row has expected counts of 0, so the statistic is missing although df is still 2.
  EXPECT_EQ(text_of("chisquare(((1,2);(0,0);(3,4)), data=1)"), "* 2 *");
  EXPECT_EQ(run("chisquare((1,2,3))"), "");
}

TEST_F(Chisquare, MantelHaenszelAgreesWithR) {
  // Titanic, sex by survival within class. R: mantelhaen.test(correct = FALSE), with 1.96 in the
  // limits; Woolf's statistic is the deviance of lm(log(or) ~ 1, weights = 1 / se^2).
  set("$t", {{118, 62, 4, 141}, {154, 25, 13, 93}, {422, 88, 106, 90}, {670, 192, 3, 20}});
  // After the heading come four strata, the crude and the Mantel-Haenszel odds ratio, and the two
  // tests. For stratum 1 the events are 118 + 62 = 180, the odds ratio is 118 * 141 / (62 * 4) =
  // 67.09, and the error is the root of the summed reciprocals of the cells.
  EXPECT_CELLS("chisquare($t, mh=1)", {{any, any, any, any, any, any},
                                       {1, 180, 67.0887097, 0.53075023, 23.7064062, 189.85986},
                                       {2, 179, 44.0676923, 0.36629124, 21.4944784, 90.346994},
                                       {3, 510, 4.0716123, 0.18514421, 2.8324907, 5.852809},
                                       {4, 862, 23.2638889, 0.62452718, 6.8402826, 79.120785},
                                       {any, 1731, 10.146966, 0.11958854, 8.026762, 12.827205},
                                       {any, 1731, 10.80653, 0.13880114, 8.23258769, 14.185224},
                                       {any, 3, any, 53.72787, any, 0},
                                       {any, 1, any, 362.67298, any, 0}});
  EXPECT_EQ(results(), "Mantel-Haenszel Analysis of 2 by 2 Tables \n");
}

// The divisor 448 is n^2 * (n - 1) for n = 8. With n = 1 it would be 0, so that stratum must be
// left out of the sum.
TEST_F(Chisquare, MantelHaenszelWithZeroCells) {
  // The stratum of one observation must not spoil the test: 2^2 / (4 * 4 * 4 * 4 / 448) = 7.
  EXPECT_EQ(text_of("chisquare(((4,0,0,4);(1,0,0,0)), mh=1)"),
            "Strata Events OddsRatio SE(lnOR) 95% C Int; 1 4 * * * *; 2 1 * * * *; "
            "Crude OddsR: 5 * * * *; M-H OddsR: 5 * * * *; Homog test: 1 df, Chisq: * p-value: *; "
            "M-H test: 1 df, ChiSq: 7 p-value: 0.00815097");
  // An odds ratio of 0 is still reported, but it has no logarithm, so its error and limits are
  // missing.
  EXPECT_THAT(text_of("chisquare(((0,1,2,3);(0,2,2,2)), mh=1)"), HasSubstr("OddsR: 3 0 * * *"));
  EXPECT_CELLS("chisquare((1,2,0,0), mh=1)[3;4]", {{missing}});
}

TEST_F(Chisquare, RefusesBadRequests) {
  // Probabilities must add up to 1, unlike the 0.9 in the first case, and 1.5 with -0.5 is refused
  // although it does add up.
  const std::pair<const char*, int> cases[] = {
      {"chisquare((1;2;3), prob=(0.2,0.3,0.4))", 27},
      {"chisquare((1;2;3), prob=(0.5,0.5))", 26},
      {"chisquare((1;2), prob=(1.5,-0.5))", 27},
      {"chisquare((1;-2))", 47},
      {"chisquare(((1,2);(3,4)), prob=0.5)", 25},
      {"chisquare(((1,2);(3,'a')), fisher=1)", 38},
      {"chisquare((1,2,3,4), mh=1, fisher=1)", 25},
      {"chisquare((1,2,3), mh=1)", 55},
      {"chisquare((0,0,0,0), mh=1)", 55},
      {"chisquare((1,2,3,'a'), mh=1)", 38},
      {"chisquare((1,2,3,-4), mh=1)", 47},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(line), error) << line;
}

}  // namespace
}  // namespace durvomat
