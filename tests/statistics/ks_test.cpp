#include "support/engine_test.h"

namespace durvomat {
namespace {

using Ks = engine_test;

TEST_F(Ks, OneSampleAgreesWithR) {
  // R: u <- pnorm(scale(women$weight)); ks.test(u, "punif"), and of u^3
  run("$u := (0.08041752; 0.101469; 0.1401466; 0.1877829; 0.2443018; 0.3089014; 0.38003)\n"
      "$u := ($u; 0.4554762; 0.5581375; 0.6330015; 0.7250466; 0.8039973; 0.8673759)\n"
      "$u := ($u; 0.9245956; 0.9607357)");
  EXPECT_CELLS("ks($u, data=1)", {{0.0910986}, {0.9984372}});
  EXPECT_CELLS("ks($u * $u * $u, data=1)", {{0.4388409}, {0.003798095}}, 1e-6);
  load("precip");
  // R: ks.test(precip / 70, "punif", exact = FALSE)
  EXPECT_CELLS("ks(precip / 70, data=1)", {{0.2114286}, {0.00382905}}, 1e-6);
}

TEST_F(Ks, TwoSamplesWithTies) {
  load("sprays_wide");
  // R: ks.test(exact = FALSE) of the sprays C and D of InsectSprays
  EXPECT_CELLS("ks(sprays_wide, y=3, x=4, data=1)", {{0.5833333}, {0.03370224}});
  EXPECT_EQ(text_of("ks((1,1;1,1;2,1;2,1;?,2;?,2;?,2;?,2), data=1)"), "0; 1");
}

TEST_F(Ks, Extremes) {
  EXPECT_EQ(run("ks(0.25)"), "Kolmogorov-Smirnov Test\n D: 0.75\n P: 0.50\n");
  EXPECT_EQ(text_of("ks('a', data=1)"), "0; 1");
  EXPECT_CELLS("ks((1e20;0.5), data=1)", {{1e20}, {0}});
  EXPECT_EQ(text_of("ks((1,?;2,?), data=1)"), "*; *");
  EXPECT_EQ(error_of("ks((1,2), prob=1, x=2)"), 25);
  EXPECT_EQ(error_of("ks(1;;3, prob=?)"), 17);
}

}  // namespace
}  // namespace durvomat
