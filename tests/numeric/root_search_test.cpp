#include "numeric/root_search.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace durvomat
