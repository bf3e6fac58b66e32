#include "numeric/root_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace durvomat {
namespace {

// The expected roots are closed forms: exp(-x) = p at -log(p), exp(-x^2) = p at sqrt(-log(p)), and
// the logistic 1 / (1 + exp(-x)) = p at log(p / (1 - p)).
TEST(RootSearch, FindsFallingAndRisingTailsToTheLastDigitInFewSteps) {
  for (const double p : {0.5, 0.01, 1e-10, 1e-100, 1e-300}) {
    int calls = 0;
    const auto falling = [&](double x) { return ++calls, std::exp(-x); };
    EXPECT_NEAR(*prb_root_search(falling, p, 0, 1000, 1e-15), -std::log(p), 4e-15 * -std::log(p))
        << p;
    EXPECT_LE(calls, 30) << p;

    const auto rising = [](double x) { return 1 / (1 + std::exp(-x)); };
    const double logit = std::log(p / (1 - p));
    EXPECT_NEAR(*prb_root_search(rising, p, -1000, 0, 1e-15), logit, 4e-15 * std::abs(logit)) << p;
  }
}

TEST(RootSearch, BisectsWhereTheTailUnderflows) {
  // exp(-x^2) is 0 in doubles beyond 27.3, so most of the bracket gives no logarithm.
  const auto tail = [](double x) { return std::exp(-x * x); };
  for (const double p : {0.3, 1e-200}) {
    const double root = std::sqrt(-std::log(p));
    EXPECT_NEAR(*prb_root_search(tail, p, 0, 1e6, 1e-15), root, 1e-14 * root) << p;
  }
}

TEST(RootSearch, StopsAtAJumpAndRefusesWhatIsNotBracketed) {
  // A discrete tail never meets p: the search ends where no double lies between the two sides.
  const auto step = [](double x) { return x < 1.0 / 3 ? 0.5 : 0.25; };
  EXPECT_NEAR(*prb_root_search(step, 0.4, 0, 1, 1e-15), 1.0 / 3, 1e-15);

  const auto falling = [](double x) { return std::exp(-x); };
  EXPECT_EQ(*prb_root_search(falling, 1, 0, 5, 1e-15), 0);  // p at an end of the bracket
  EXPECT_FALSE(prb_root_search(falling, 1e-10, 0, 5, 1e-15));
  EXPECT_FALSE(prb_root_search(falling, 0, 0, 5, 1e-15));
  EXPECT_FALSE(prb_root_search(falling, 0.5, 5, 0, 1e-15));
  EXPECT_FALSE(prb_root_search([](double) { return NAN; }, 0.5, 0, 5, 1e-15));
}

TEST(RootSearch, ALooserToleranceStopsSooner) {
  int calls = 0;
  const auto tail = [&](double x) { return ++calls, std::exp(-x); };
  const double root = *prb_root_search(tail, 1e-5, 0, 100, 1e-3);
  EXPECT_NEAR(std::exp(-root), 1e-5, 1e-8);
  EXPECT_LE(calls, 10);
}

// Closed forms again: x = p of the rising tail x (below 1), x = 1 / p of the falling tail 1 / x
// (above 1), each from a start far on the other side, to the spacing of the doubles near log x
// (1.1e-13 at 1e-300). Past the largest ordinary number (3.17e29) the root is missing, below the
// smallest normal double it is 0.
TEST(RootSearch, APositiveRootFromAFarStartEndsWithinTheNumbers) {
  const auto rising = [](double log_x) { return std::min(1.0, std::exp(log_x)); };
  const auto falling = [](double log_x) { return std::min(1.0, std::exp(-log_x)); };
  for (const auto& [rising_p, falling_p] : {std::pair{0.5, 0.5}, {1e-10, 1e-10}, {1e-300, 1e-29}}) {
    EXPECT_NEAR(prb_positive_root(rising, rising_p, 50, 1, true, 1e-15), rising_p,
                2e-13 * rising_p);
    EXPECT_NEAR(prb_positive_root(falling, falling_p, -50, 1, false, 1e-15), 1 / falling_p,
                2e-13 / falling_p);
  }
  EXPECT_EQ(prb_positive_root(falling, 1e-30, 0, 1, false, 1e-15), val_missing_value);
  EXPECT_EQ(prb_positive_root(rising, 1e-310, 0, 1, true, 1e-15), 0);
}

}  // namespace
}  // namespace durvomat
