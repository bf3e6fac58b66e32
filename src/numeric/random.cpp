#include "numeric/random.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/normal.h"

namespace durvomat {
namespace {

// The median of 2a - 1 uniforms, a beta(a, a) deviate, from a normal one: Phi(y) stretched and
// shifted. Phi is taken with y / sqrt 2 as rounded: a seed's numbers are fixed to the last bit
// (random.h), and the correction of that rounding would move some of them.
double rnd_order_stat_approx(rnd_state& state, int a) {
  constexpr double stretch = 1.023326, shift = 0.011663;
  const double y = rnd_normal(state) / std::sqrt((4.0 * a - 1) / 3);
  return (1 - prb_normal_tail_of_rounded(y)) * stretch - shift;
}

}  // namespace

double rnd_uniform(rnd_state& state) {
  state = rnd_lcg_next(state);
  return state / (rnd_largest_state + 1.0);
}

// Kinderman and Monahan's ratio of uniforms: x = v / u is accepted when x^2 / 4 <= -log u. Most
// pairs pass the cheaper test against 1 - u.
double rnd_normal(rnd_state& state) {
  constexpr double v_range = 1.7155274;  // sqrt(8 / e)
  while (true) {
    const double u = rnd_uniform(state);
    const double v = (rnd_uniform(state) - 0.5) * v_range;
    if (u == 0) continue;
    const double x = v / u, bound = x * x / 4;
    if (bound <= 1 - u || bound <= -std::log(u)) return x;
  }
}

// Relles' method: the median of an odd number of uniforms settles half of the trials at once, and
// the rest are uniform on its other side.
int rnd_binomial(rnd_state& state, int n, double p) {
  constexpr int fewest_to_halve = 15;
  int successes = 0;
  while (n >= fewest_to_halve) {
    if (n % 2 == 0) {
      --n;
      successes += rnd_uniform(state) <= p;
    }
    n /= 2;
    const double median = rnd_order_stat_approx(state, n + 1);
    if (median <= p) {
      successes += n + 1;
      p = (p - median) / (1 - median);
    } else {
      p /= median;
    }
  }
  for (; n > 0; --n) successes += rnd_uniform(state) <= p;
  return successes;
}

rnd_poisson::rnd_poisson(double lambda) : lambda_(lambda), last_term_(std::exp(-lambda)) {
  cumulative_[0] = val_stored(last_term_);
}

// By inversion: the smallest k with P(X <= k) >= u. For a large mean, a rounded normal deviate.
double rnd_poisson::operator()(rnd_state& state) {
  constexpr double largest_inverted = 50;
  if (lambda_ > largest_inverted) {
    return std::max(0.0, std::floor(lambda_ + std::sqrt(lambda_) * rnd_normal(state) + 0.5));
  }
  const double u = rnd_uniform(state);
  const std::span known = std::span(cumulative_).first(filled_);
  if (u > known.back()) return invert_beyond_table(u);
  return static_cast<double>(std::ranges::lower_bound(known, u) - known.begin());
}

// Rounding may leave the whole sum just short of u; the search then ends where the terms die out.
int rnd_poisson::invert_beyond_table(double u) {
  constexpr double negligible = 1e-12;
  double sum = cumulative_[filled_ - 1], term = last_term_;
  for (int k = filled_;; ++k) {
    term = term * lambda_ / k;
    sum += term;
    if (k < std::ssize(cumulative_)) {
      cumulative_[filled_++] = val_stored(sum);
      last_term_ = term;
    }
    if (u <= sum || term < negligible * sum) return k;
  }
}

// Fisher and Yates: each value in turn changes places with one of those up to it.
void rnd_shuffle(rnd_state& state, std::span<value> values) {
  for (rnd_state count = 2; count <= values.size(); ++count) {
    state = rnd_lcg_next(state);
    const rnd_state other = std::min(state / (rnd_largest_state / count), count - 1);
    std::swap(values[count - 1], values[other]);
  }
}

}  // namespace durvomat
