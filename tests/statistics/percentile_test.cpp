/*
 * Checks percentile against R's type 2 quantiles, in returned and printed form, and at its limits.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Percentile = engine_test;

TEST_F(Percentile, AgreesWithR) {
  load("airquality");
  // R: quantile(x, c(0, .1, .25, .5, .75, 1), type = 2, na.rm = TRUE)
  EXPECT_CELLS("percentile(airquality, col=(1,2,3), perc=(0,10,25,50,75,100), data=1)",
               {{1, 11, 18, 31.5, 63.5, 168},
                {7, 47, 115, 205, 259, 334},
                {1.7, 5.7, 7.4, 9.7, 11.5, 20.7}});
  EXPECT_EQ(run("percentile(airquality, col=(1,2), perc=50)"),
            " Ozone    31.5\n"
            " Solar.R 205.0\n");
}

// Among three values p percent has the position 3p/100. 32 and 34 lie within 0.04 of position 1
// and give the mean of 10 and 20, while 31 and 35, at least 0.05 off, give 10 and 20 themselves.
TEST_F(Percentile, AveragesOnlyNearAWholePosition) {
  // The positions are 0.93, 0.96, 1.02 and 1.05.
  EXPECT_EQ(text_of("percentile((10;20;40), perc=(31,32,34,35))"), "10 15 15 20");
}

TEST_F(Percentile, NeedsThreeNumbers) {
  EXPECT_EQ(text_of("percentile((1;2;'a'), perc=(25,50))"), "* *");
}

TEST_F(Percentile, RefusesBadRequests) {
  EXPECT_EQ(error_of("percentile(1;;9)"), 58);
  EXPECT_EQ(error_of("percentile(1;;9, perc=101)"), 55);
  EXPECT_EQ(error_of("percentile(1;;9, perc=50, col=2)"), 27);
}

}  // namespace
}  // namespace durvomat
