/*
 * Runs principal on loaded data sets and small matrices and compares the components with R's.
 * SetUp loads USArrests before each test, so the command lines can name it. Loadings and scores
 * taken from R are compared through near_but_for_signs, because a component's direction is
 * arbitrary; variances, percentages and p-values have no such freedom and go to cells_near.
 */
#include "multivariate_test.h"

namespace durvomat {
namespace {

class Principal : public multivariate_test {
  void SetUp() override { load("USArrests"); }
};

// The expected figures are those of R's prcomp, and pchisq of Bartlett's statistic.

TEST_F(Principal, CorrelationsAgreeWithRInAnyUnits) {
  // Scaling columns by 1e-9 and 1e9 leaves their correlations unchanged, so both inputs must give
  // the same figures.
  for (const std::string data : {"USArrests", "USArrests*(1e-9,1,1e9,1)"}) {
    const std::string line = "principal(" + data + ", p=1, data=1)";
    EXPECT_TRUE(
        near_but_for_signs(part_of(line, 2, 4), {{.5358995, .4181809, .3412327, .6492278},
                                                 {.5831836, .1879856, .2681484, -.7434075},
                                                 {.2781909, -.8728062, .3780158, .1338777},
                                                 {.5434321, -.1673186, -.8177779, .0890243}}));
    EXPECT_TRUE(cells_near(part_of(line, 6, 4), {{2.4802416, 0.9897652, 0.3565632, 0.1734301},
                                                 {62.006039, 24.744129, 8.914080, 4.335752},
                                                 {62.006039, 86.750168, 95.664248, 100},
                                                 {0, 6.23447e-7, 0.04437266, 1}}));
  }
}

TEST_F(Principal, CovariancesAgreeWithR) {
  // The first component explains 96.55 percent, short of var=98, and the second brings the sum to
  // 99.34, so two are kept.
  EXPECT_TRUE(cells_near(part_of("principal(USArrests, method=1, var=98, data=1)", 6, 2),
                         {{7011.114851, 201.992366}, {96.553422, 2.781734}}));
  load("swiss");
  for (const std::string data : {"swiss", "swiss/1e6"}) {
    // With three columns the p-values stand in row 8, after a first row, three rows of loadings
    // and three of variances and percentages.
    EXPECT_TRUE(cells_near(part_of("principal(" + data + ", col=(1,3,4), m=1, p=1, data=1)", 8, 1),
                           {{0, 0.1201475, 1}}));
  }
}

TEST_F(Principal, ScoresLeaveTheDataAlone) {
  run("$x := USArrests");
  EXPECT_TRUE(near_but_for_signs(first_row("principal($x, score=1)"),
                                 {{0.9756604, 1.1220012, 0.4398037, 0.1546966}}));
  EXPECT_TRUE(near_but_for_signs(first_row("principal($x, method=1, standard=1, score=1, ncomp=2)"),
                                 {{0.7739198, 0.8054942}}));
  EXPECT_EQ(cells_of("$x"), eval("USArrests"));
  // The added row holds text, so it gets no scores and the 50 rows of $x remain.
  EXPECT_EQ(eval("principal(($x; (1,2,3,'a')), score=1)").size(), 50);
}

TEST_F(Principal, PrintsAGivenMatrix) {
  set("$r", {{1, 0.5}, {0.5, 1}});
  EXPECT_EQ(squeezed(run("principal($r, type=1, ncomp=1, score=1)")),
            squeezed("\n Component 1\n\n 1 0.70710677\n 2 0.70710677\n\n"
                     " Variance 1.50000000\n % Var 75.00000000\n Cum. % 75.00000000\n"));
  // A given matrix does not tell the number of observations, which the test needs, so p-values
  // appear only with size.
  EXPECT_THAT(run("principal($r, type=1, p=1)"), Not(HasSubstr("p-value")));
  EXPECT_THAT(run("principal($r, type=1, p=1, size=20)"), HasSubstr("p-value"));
}

TEST_F(Principal, SingularDataGiveMissingValues) {
  // Column 1 taken twice makes the correlation matrix singular: its determinant is 0, which has no
  // logarithm for Bartlett's test, and the third component has no variance to standardize its
  // scores by.
  EXPECT_THAT(run("principal(USArrests, col=(1,2,1), p=1)"), Not(HasSubstr("p-value")));
  EXPECT_TRUE(cells_near(first_row("principal(USArrests, col=(1,2,1), standard=1, score=1)"),
                         {{any, any, missing}}));
}

TEST_F(Principal, RefusesBadRequests) {
  EXPECT_EQ(error_of("principal(USArrests, col=1)"), 17);
  EXPECT_EQ(error_of("principal(((1,2);(3,'a')))"), 20);
  EXPECT_EQ(error_of("principal(USArrests, type=1)"), 34);
  EXPECT_EQ(error_of("principal(((1,2);(2,'a')), type=1)"), 38);
  EXPECT_EQ(error_of("principal(USArrests, data=1, score=1)"), 25);
  EXPECT_THAT(call("principal(((1,2,5);(3,4,5)), col=(3,1))"),
              HasSubstr("Same values in column 3"));
}

}  // namespace
}  // namespace durvomat
