// Pseudo-random deviates. Users rely on a seed giving the same numbers on every machine and in
// every release, so the order and number of the draws are part of each routine's contract.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "store/value.h"

namespace durvomat {

// Belongs to one command, which starts it from its seed. Every draw advances it.
using rnd_state = std::uint32_t;

inline constexpr rnd_state rnd_largest_state = 0x7fffffff;

// The linear congruential step, modulo 2^31.
constexpr rnd_state rnd_lcg_next(rnd_state state) {
  constexpr rnd_state multiplier = 452807053, increment = 453816691;
  return (multiplier * state + increment) & rnd_largest_state;
}

// In [0, 1).
double rnd_uniform(rnd_state& state);

// Standard normal.
double rnd_normal(rnd_state& state);

// The successes in n trials, none when n < 1; an approximation from n = 15.
int rnd_binomial(rnd_state& state, int n, double p);

// Poisson counts of one mean; an approximation when that is above 50.
class rnd_poisson {
 public:
  explicit rnd_poisson(double lambda);

  double lambda() const { return lambda_; }
  double operator()(rnd_state& state);

 private:
  int invert_beyond_table(double u);

  double lambda_;
  // P(X <= 0), P(X <= 1), ... as far as the draws have needed them, at the precision of a cell.
  std::array<double, 85> cumulative_{};
  int filled_ = 1;
  double last_term_;  // P(X = filled_ - 1)
};

// Puts the values in random order.
void rnd_shuffle(rnd_state& state, std::span<value> values);

}  // namespace durvomat
