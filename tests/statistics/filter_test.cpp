/*
 * Checks filter, where a weighs earlier inputs and is subtracted, b weighs earlier outputs and is
 * added, and init supplies the inputs before the first.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Filter = engine_test;

TEST_F(Filter, AgreesWithR) {
  load("Nile");
  // R: filter(filter(c(7, 9, Nile), c(1, -.5, .2), sides = 1)[-(1:2)], c(.3, .1), "recursive")
  EXPECT_CELLS("filter(Nile, a=(0.5,-0.2), init=(9,7), b=(0.3,0.1))[1,2,3,100]",
               {{1116.9}, {936.87}, {999.751}, {881.192}});
}

TEST_F(Filter, AShortInitFillsTheOldestPlaces) {
  // The 10 stands two places before the first value, with 0 between: 1 - 0.2 * 0 - 0.3 * 10 = -2,
  // then 2 - 0.2 * 1 - 0.3 * 0 = 1.8.
  EXPECT_CELLS("filter((1;2;3), a=(0.2,0.3), init=10)", {{-2}, {1.8}, {2.3}});
  EXPECT_EQ(error_of("filter((1;2;3), init=1)"), 26);
}

TEST_F(Filter, OtherValuesCountAsZeroAndOverflowIsMissing) {
  EXPECT_EQ(text_of("filter((1,4;'a',5;2,6), b=1, columns=(2,1))"), "4 1; 9 1; 15 3");
  EXPECT_CELLS("filter(ones(100,1), b=2)[97,98,100]", {{0x1p97}, {missing}, {missing}});
}

}  // namespace
}  // namespace durvomat
