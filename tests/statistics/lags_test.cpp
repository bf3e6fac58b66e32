/*
 * Checks lags, which sets beside a column its own values from earlier rows, in the order the lags
 * are given, and missing where no row is that far back.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Lags = engine_test;

TEST_F(Lags, ShiftsAColumnOfAnyValues) {
  EXPECT_EQ(text_of("lags((1,'a';2,5;3,6), column=2, lags=(2,1,3))"), "a * * *; 5 * a *; 6 a 5 *");
  EXPECT_EQ(error_of("lags((1;2), lags=3)"), 27);
  load("Nile");
  EXPECT_EQ(labels_of("lags(Nile)"), "Nile Nile");
}

}  // namespace
}  // namespace durvomat
