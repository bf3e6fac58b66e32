/*
 * Checks the area command, which sums trapezoids under a curve given as x and y columns. One case
 * compares it with R, one fixes how negative parts count, and the last fixes the error numbers of
 * bad requests.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Area = engine_test;

// The row with a missing y must drop out, so that the points at 2.02 and 3.82 are joined directly.
TEST_F(Area, AgreesWithR) {
  // R: sum(diff(Time) * (conc[-1] + conc[-11]) / 2) for subject 1 of Theoph; here out of order.
  set("$x", {{24.37, 3.28},
             {0, 0.74},
             {0.25, 2.84},
             {0.57, 6.57},
             {1.12, 10.5},
             {2.02, 9.66},
             {3, missing},
             {3.82, 8.58},
             {5.1, 8.36},
             {7.03, 7.47},
             {12.12, 5.94},
             {9.05, 6.89}});
  EXPECT_CELLS("area($x, data=1)", {{148.923}});
}

TEST_F(Area, TakesTheSizeOfEachTrapezoid) {
  // The trapezoids are 0 and -2, which add up to 2 by size; taking the size of each y first would
  // give 3.
  EXPECT_EQ(run("area((0,1; 1,-1; 2,-3))"), "Area =  2\n");
}

TEST_F(Area, RefusesBadRequests) {
  EXPECT_EQ(error_of("area(1;;3)"), 17);
  EXPECT_EQ(error_of("area((1,2; 2,?))"), 20);
  EXPECT_EQ(error_of("area((1,2; 2,3), x=2)"), 55);
  EXPECT_EQ(error_of("area((1,2; 2,3; 1,4))"), 55);
}

}  // namespace
}  // namespace durvomat
