/*
 * Checks the canonical command, which finds the linear combinations of two sets of columns that
 * correlate most. The swiss data serve for the comparisons with R, and a small matrix passed with
 * type=1 stands for correlations already computed. Results are read as a table with a heading row,
 * one row for each variable with the x set first, then the correlations and, where the sample size
 * is known, the p-values. The sign of a variate is arbitrary, so coefficients, loadings and scores
 * are compared but for signs.
 */
#include "multivariate_test.h"

namespace durvomat {
namespace {

class Canonical : public multivariate_test {
  void SetUp() override { load("swiss"); }
};

// R: cancor of scale(swiss), the coefficients times sqrt(n - 1); pchisq of Bartlett's statistic.

TEST_F(Canonical, AgreesWithRInAnyUnits) {
  // The second form rescales columns by up to 18 powers of ten against each other. The
  // coefficients belong to standardized data, so the same figures must come out.
  for (const std::string data : {"swiss", "swiss*(1e-9,1,1e9,1,1e-9,1)"}) {
    const std::string line = "canonical(" + data + ", x=(1,6), y=(2,,5), data=1)";
    EXPECT_TRUE(near_but_for_signs(part_of(line, 2, 6), {{1.0563559, 0.3066942},
                                                         {-0.1612126, -1.0880991},
                                                         {-0.4508841, 1.1664792},
                                                         {-0.2146150, -0.1975931},
                                                         {-0.9052810, 0.3391713},
                                                         {0.4854660, -0.7481771}}));
    // Six variables fill rows 2 to 7 below the heading, which puts the correlations in row 8 and
    // the p-values in row 9.
    EXPECT_TRUE(cells_near(part_of(line, 8, 2), {{0.8142291, 0.2222637}, {8.4e-8, 0.5412286}}));
  }
}

TEST_F(Canonical, EitherSetMayBeTheSmaller) {
  EXPECT_TRUE(near_but_for_signs(
      part_of("canonical(swiss, y=(1,6), x=(2,,5), nvar=1, corr=1, data=1)", 2, 6),
      {{0.4701237}, {-0.8153728}, {-0.8415141}, {0.5668231}, {0.9892018}, {0.2788188}}));
}

TEST_F(Canonical, ScoresLeaveTheDataAlone) {
  run("$x := swiss");
  EXPECT_TRUE(near_but_for_signs(first_row("canonical($x, x=(1,6), y=(2,,5), score=1)"),
                                 {{0.7255587, -0.5963878, 0.2491586, -1.0964576}}));
  EXPECT_THAT(results(), HasSubstr("\nCanonical variable loadings\n Variates"));
  // The scores need scaled data, and this exact comparison shows that the scaling did not reach
  // the caller's variable.
  EXPECT_EQ(cells_of("$x"), eval("swiss"));
}

// Without a size there is no p-value row. In the last case 1 - r^2 is 0 and has no finite
// logarithm; the expected figure puts 20 in its place, so the statistic is 20 * 0.5 = 10.
TEST_F(Canonical, TakesAGivenMatrix) {
  set("$r", {{1, 0.6, 0}, {0.6, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(text_of("canonical($r, type=1, x=1, y=2, data=1)"),
            "Variates 1; 1 1; 2 1; CanCorr 0.6");
  EXPECT_EQ(text_of("canonical($r, type=1, x=1, y=3, size=9, data=1)"),
            "Variates 1; 1 *; 3 1; CanCorr 0; p-value 1");
  // A perfect correlation: R's pchisq(20 * (3 - 2.5), 1, lower.tail = FALSE).
  EXPECT_TRUE(cells_near(part_of("canonical($r, type=1, x=1, y=1, size=3, data=1)", 4, 2),
                         {{1}, {0.001565402}}));
}

TEST_F(Canonical, RefusesBadRequests) {
  EXPECT_EQ(error_of("canonical(swiss, x=1)"), 18);
  // A repeated column makes its set singular. The error is 45 when that is the smaller set, as
  // here, and 56 when it is the larger, as in the next line.
  EXPECT_EQ(error_of("canonical(swiss, x=(1,2,3), y=(4,4))"), 45);
  EXPECT_EQ(error_of("canonical(swiss, x=(1,2,2), y=4)"), 56);
  EXPECT_EQ(error_of("canonical((swiss, 0*swiss), x=1, y=7)"), 44);
  EXPECT_EQ(error_of("canonical(swiss, type=1, x=(1,2), y=(3,4))"), 34);
  EXPECT_EQ(error_of("canonical(((1,2);(2,1)), type=1, x=1, y=2)"), 45);
  EXPECT_EQ(error_of("canonical((1,2), type=1, x=1, y=2)"), 27);
  EXPECT_EQ(error_of("canonical(((1,'a');(0,1)), type=1, x=1, y=2)"), 38);
}

}  // namespace
}  // namespace durvomat
