/*
 * Checks ttest against R in its three forms: pooled by default, paired with test=1 and Welch's
 * with test=2. A returned row holds the degrees of freedom, the difference, its standard error, t,
 * the p-value and the two confidence limits. Further tests cover data without spread, printing by
 * group and refused column choices.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Ttest = engine_test;

TEST_F(Ttest, AgreesWithR) {
  load("sleep_wide");
  load("tooth_wide");
  // R: t.test; Welch's p and limits from pt and qt at 55 df, where R takes 55.3.
  const grid pooled{{18, -1.58, 0.849091, -1.860813, 0.07918671, -3.363874, 0.203874}};
  EXPECT_CELLS("ttest(sleep_wide, data=1)", pooled);
  // 1.5 is no confidence level, and the result is that of the default.
  EXPECT_CELLS("ttest(sleep_wide, data=1, conf=1.5)", pooled);
  EXPECT_CELLS("ttest(sleep_wide, test=1, conf=0.99, data=1)",
               {{9, -1.58, 0.3889587, -4.062128, 0.00283289, -2.844052, -0.3159481}});
  EXPECT_CELLS("ttest(tooth_wide, test=2, data=1)",
               {{55, 3.7, 1.931844, 1.915268, 0.06066376, -0.1715024, 7.571502}});
}

TEST_F(Ttest, NoSpreadAndTooFewNumbers) {
  set("$x", grid(23, {0.1, 0, missing}));
  // A standard error of 0 leaves no t or p-value, and both limits equal the difference. The sum of
  // 23 copies of 0.1 is rounded, which must not pass for spread. Column 3 is empty, so the second
  // pair is all missing.
  EXPECT_EQ(text_of("ttest($x, x=(1,3), test=1, data=1)"), "22 0.1 0 * * 0.1 0.1; * * * * * * *");
  EXPECT_EQ(text_of("ttest($x, x=(1,3), test=2, data=1)"), "44 0.1 0 * * 0.1 0.1; * * * * * * *");
}

TEST_F(Ttest, PrintsEachGroup) {
  load("tooth_wide");
  // R: t.test(len ~ supp, ToothGrowth, subset = dose == 2, var.equal = TRUE)
  EXPECT_THAT(squeezed(run("ttest(tooth_wide, by=3, conf=0.95, title='Teeth')")),
              HasSubstr("\ndose = 2\nTeeth\n\nTwo sample t-test (pooled st.dev.)\n"
                        "Name DF Diff StErr t p-value 0.95 CI\n\nOJ - VC 18 -0.0"));
  EXPECT_THAT(results(), HasSubstr(" 0.9637"));
}

TEST_F(Ttest, RefusesBadRequests) {
  set("$x", {{1, 2, 1}, {3, 5, 1}});
  EXPECT_EQ(error_of("ttest($x, by=3, data=1)"), 55);
  EXPECT_THAT(call("ttest($x, by=1)"), HasSubstr("also in the xcols"));
  EXPECT_THAT(call("ttest($x, by=2)"), HasSubstr("also in the ycols"));
  EXPECT_EQ(error_of("ttest($x, x=(1,2,3), y=(1,2))"), 26);
  EXPECT_EQ(error_of("ttest(1;;5)"), 17);
}

}  // namespace
}  // namespace durvomat
