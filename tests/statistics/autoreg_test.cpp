#include "support/engine_test.h"

namespace durvomat {
namespace {

using Autoreg = engine_test;

TEST_F(Autoreg, AgreesWithR) {
  load("Nile");
  // R: lm on lags 1 and 3, with three backcasts from a first such fit put in front.
  EXPECT_CELLS("autoreg(Nile, lags=(1,3), data=1)", {{0, 349.462814, 97.4423833, 5.27358e-4},
                                                     {1, 0.440435, 0.0940414, 9.18163e-6},
                                                     {3, 0.176594, 0.0953896, 0.06717},
                                                     {97, 2034590.129, 144.828, missing}});
  EXPECT_CELLS("autoreg(Nile, lags=(1,3), residual=1)[1,4,100]",
               {{967.251, 152.7492}, {971.386, 238.6135}, {826.223, -86.2229}});
}

TEST_F(Autoreg, DropsACollinearLag) {
  load("Nile");
  EXPECT_THAT(squeezed(run("%decimal 2\nautoreg(Nile, lags=(1,3,3))")),
              testing::StartsWith("Multicollinearity in lag 3, so ignored.\n\n"
                                  "Time series on Nile\nLag Coeff StErr p-value\n\n"
                                  "0 349.46 97.44 0.00\n1 0.44 0.09 0.00\n3 0.18 0.10 0.07\n\n"
                                  "df:97 RSS:"));
}

TEST_F(Autoreg, ThinData) {
  // Rows 3 to 5 obey x = 2 x[-1] exactly; nothing can be backcast from the first cell.
  set("$x", {{missing}, {1}, {2}, {4}, {8}, {missing}});
  EXPECT_CELLS("autoreg($x, data=1)",
               {{0, 0, missing, missing}, {1, 2, missing, missing}, {1, 0, 0, missing}});
  EXPECT_CELLS("autoreg($x, residual=1)",
               {{missing, missing}, {missing, missing}, {2, 0}, {4, 0}, {8, 0}, {16, missing}});
  EXPECT_EQ(run("autoreg((5;5;5), data=1)"), "Same values in the time series\n");
  EXPECT_EQ(error_of("autoreg((5;5;5;6))"), 17);
  EXPECT_EQ(error_of("autoreg($x, lags=4)"), 20);
}

}  // namespace
}  // namespace durvomat
