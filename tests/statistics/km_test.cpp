/*
 * Checks km, which estimates survival curves by group and compares the groups. With data=1 each
 * group gives a row of its size, percentage censored, quartiles and the limits of the median, and
 * a last row holds the degrees of freedom, the logrank statistic and its p-value. With sc the
 * curves themselves come back, a row for each case. Small tables settle which statuses, weights
 * and ties count.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Km = engine_test;

// R: quantile(survfit(..., conf.type = "plain")), the range of the times at which its band holds
// 0.5, and survdiff.
TEST_F(Km, AgreesWithR) {
  load("lung");
  EXPECT_CELLS("km(lung, y=2, status=3, fail=2, group=5, data=1)",
               {{1, 138, 100 * 26 / 138.0, 144, 270, 457, 212, 303},
                {2, 90, 100 * 37 / 90.0, 226, 426, 687, 345, 520},
                {1, 10.326742, 0.001311165, missing, missing, missing, any, any}});
  EXPECT_CELLS("km(lung, y=2, status=3, censor=1, group=6, data=1)",
               {{0, 63, any, 285, 394, 655, 340, any},
                {1, 113, any, 181, 306, 550, 245, any},
                {2, 50, any, 105, 199, 351, 153, any},
                {3, 1, 0, 118, 118, 118, 118, 118},
                {3, 21.96213, 6.642535e-5, missing, missing, missing, any, any}});
}

TEST_F(Km, PrintsTheTableAndReturnsTheCurves) {
  load("gehan_arms");
  // Peto's figure was worked out apart from this code, from its definition.
  EXPECT_THAT(squeezed(run("%decimal 2\n$s := km(gehan_arms, group=3, title='Remission', sc=1)")),
              testing::AllOf(HasSubstr("\nRemission\nGroup size %Cen LQ Median UQ 0.95 Med CI\n"),
                             HasSubstr("1 21 57.14 13 23 13.00\n2 21 0.00 4 8 12 4.00 8\n"),
                             HasSubstr("df:1 Logrank: 16.79 p-value: 0 Peto: 14.01 p-value:0")));
  // R: summary(survfit(Surv(time, cens) ~ treat, gehan), censored = TRUE)
  EXPECT_CELLS("$s[1,4,5,21,22,42]",
               {{1, 6, 0.8571, 21, 0.0764},
                {1, 6, 0.8571, 21, 0.0764},
                {1, 7, 0.8067, 17, 0.0869},
                {1, 35, 0.4482, 1, 0.1346},
                {2, 1, 0.9048, 21, 0.0641},
                {2, 23, 0, 1, 0}},
               1e-4);
  // Failures over those at risk: 3 of 21 at the first time, 0 where a case is only censored, and 1
  // of the 2 left in row 41. The last row of the first group, a censored one, has none.
  EXPECT_CELLS("km(gehan_arms, group=3, sc=2)[1,6,21,41][?;3]",
               {{3 / 21.0}, {0}, {missing}, {0.5}});
}

TEST_F(Km, AQuartileMetExactlyIsAMidpoint) {
  // Survival is 0.75 from 1 to 2, so the lower quartile is 1.5. It is 0.5 from 2 on, and the
  // median is halfway to the next time, 4, although that one is censored.
  EXPECT_CELLS("km((1,1,7;2,1,7;4,0,7;8,1,7), group=3, data=1)", {{1, 4, 25, 1.5, 3, 8, 1, 4}});
  EXPECT_EQ(text_of("km((1,0;2,0), data=1)"), "1 2 100 * * * * *");
}

TEST_F(Km, StatusListsDecideWhichRowsCount) {
  set("$d", {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, missing}, {missing, 1}});
  // By default 1 is a failure and 0 is censored; rows with another status are left out.
  EXPECT_CELLS("km($d, data=1)[?;(2,3)]", {{2, 50}});
  EXPECT_CELLS("km($d, fail=1, data=1)[?;(2,3)]", {{4, 75}});
  EXPECT_CELLS("km($d, censor=0, data=1)[?;(2,3)]", {{4, 25}});
  // A status in both lists is a failure: the two 2s fail, the 1 is censored and the 0 is dropped.
  EXPECT_CELLS("km($d, fail=2, censor=(1,2), data=1)[?;(2,3)]", {{3, 100 / 3.0}});
}

TEST_F(Km, WeightsAreCounts) {
  // Weights are cut to whole numbers, but 2.9995 is near enough to 3. So 2.5 counts twice, and the
  // third group, with 0 and 0.5, disappears.
  run("$counts := (1,1,1,2.9995; 2,1,2,2.5; 3,0,1,1; 4,1,2,1; 9,1,2,0; 5,1,3,0.5)\n"
      "$cases := $counts[1,1,1,2,2,3,4]");
  EXPECT_EQ(text_of("km($counts, group=3, weight=4, data=1)[?;(1,2,3,4,5,6)]"),
            text_of("km($cases, group=3, data=1)[?;(1,2,3,4,5,6)]"));
  // One time and two groups: (N - 1) / N of Pearson's chi-square for 6000 : 4000, 4000 : 6000.
  EXPECT_CELLS("km((1,1,1,6000;1,0,1,4000;1,1,2,4000;1,0,2,6000), gr=3, we=4, data=1)[3;2]",
               {{799.96}});
}

TEST_F(Km, RefusesBadRequests) {
  EXPECT_EQ(error_of("km((1,2;3,2))"), 20);
  EXPECT_EQ(error_of("km((1;2))"), 27);
  EXPECT_EQ(error_of("km((1,1,-1;2,1,3), weight=3)"), 55);
  // Groups cannot be compared when nobody fails, though a single sample without failures is
  // accepted.
  EXPECT_EQ(error_of("km((1,0,1;2,0,2), group=3)"), 55);
}

}  // namespace
}  // namespace durvomat
