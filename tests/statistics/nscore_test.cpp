/*
 * Checks the normal scores of nscore, and the p-values of its pvalue option, against R.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Nscore = engine_test;

TEST_F(Nscore, ApproximatesNormalQuantiles) {
  // R: qnorm(ppoints(4, 3/8))
  EXPECT_CELLS("nscore((5; 2; ?; 5; 1))", {{0.2993}, {-0.2993}, {missing}, {1.0491}, {-1.0491}},
               0.005);
  // The text is not scored, and 7 as the only number gets the quantile of (1 - 3/8) / (1 + 1/4) =
  // 0.5, which is 0.
  EXPECT_EQ(text_of("nscore(('a'; 7))"), "a; 0");
}

TEST_F(Nscore, PValueIsSmallForAPoorFit) {
  load("PlantGrowth");
  load("trees");
  // R: shapiro.test gives 0.89 and 0.0036.
  EXPECT_CELLS("nscore(PlantGrowth, pvalue=1)", {{0.89, missing}}, 0.1);
  EXPECT_CELLS("nscore(trees, pvalue=1)", {{any, any, 0.0036}}, 0.001);
  EXPECT_EQ(text_of("nscore((1,4; 2,4; ?,4), pvalue=1)"), "* *");
}

}  // namespace
}  // namespace durvomat
