// The point at which a tail probability takes a given value: the search behind every quantile that
// has no closed form.
#pragma once

#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

namespace durvomat {

// The points of Brent's method: b the best so far, c on the far side of the root, a the one
// before b, their values, and the last two steps.
struct prb_brent_points {
  double a, fa, b, fb, c, fc, step, step_before;
};

// The next step from b, within `half` = (c - b) / 2 of it: inverse quadratic interpolation through
// a, b and c, or the secant through a and b, where that shrinks the bracket fast enough and the
// step before did not stall; else bisection.
inline void prb_brent_step(prb_brent_points& s, double half, double tolerance) {
  const bool finite = std::isfinite(s.fa) && std::isfinite(s.fb) && std::isfinite(s.fc);
  if (!(finite && std::abs(s.step_before) >= tolerance && std::abs(s.fa) > std::abs(s.fb))) {
    s.step = s.step_before = half;
    return;
  }
  const double r_b = s.fb / s.fa;
  double numerator = 0, denominator = 0;
  if (s.a == s.c) {  // the secant
    numerator = 2 * half * r_b;
    denominator = 1 - r_b;
  } else {  // inverse quadratic interpolation through a, b and c
    const double q = s.fa / s.fc, r = s.fb / s.fc;
    numerator = r_b * (2 * half * q * (q - r) - (s.b - s.a) * (r - 1));
    denominator = (q - 1) * (r - 1) * (r_b - 1);
  }
  if (numerator > 0) {
    denominator = -denominator;
  } else {
    numerator = -numerator;
  }
  const bool shrinks = 2 * numerator < 3 * half * denominator - std::abs(tolerance * denominator);
  if (shrinks && 2 * numerator < std::abs(s.step_before * denominator)) {
    s.step_before = s.step;
    s.step = numerator / denominator;
  } else {
    s.step = s.step_before = half;
  }
}

// The x in [lo, hi] at which `tail`, a monotone function of x (rising or falling) with values in
// [0, 1], equals p > 0. Give it the smaller of the two tails, so that p is at most about 1/2: the
// stop test is then on the relative error of a figure that holds its own digits. The search stops
// when |tail(x) - p| <= relative_tolerance * p, or when no double lies between x and the far end of
// the bracket. Nothing when tail(lo) and tail(hi) do not lie on either side of p.
//
// Brent's method (Algorithms for Minimization without Derivatives, 1973, chapter 4): inverse
// quadratic interpolation through the last three points, or the secant through two, and bisection
// whenever the interpolated step would not shrink the bracket fast enough; so it never takes more
// than about the square of the steps that bisection would. It works on log(tail(x) / p), which is
// nearly linear in x far out in a tail; where the tail underflows to 0 it bisects.
template <typename Tail>
std::optional<double> prb_root_search(const Tail& tail, double p, double lo, double hi,
                                      double relative_tolerance) {
  constexpr int max_steps = 2000;  // a guard only; bisection of a double takes fewer
  if (!(p > 0) || !(lo <= hi)) return std::nullopt;
  const double log_p = std::log(p);
  bool close_miss = false;
  // The function whose root is sought, and whether tail(x) is close enough to p.
  const auto miss = [&](double at) {
    const double t = tail(at);
    close_miss = std::abs(t - p) <= relative_tolerance * p;
    return t > 0 ? std::log(t) - log_p : -HUGE_VAL;
  };

  const double fa = miss(lo);
  if (close_miss) return lo;
  const double fb = miss(hi);
  if (close_miss) return hi;
  if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0) || std::isnan(fa) || std::isnan(fb)) {
    return std::nullopt;
  }
  prb_brent_points s{lo, fa, hi, fb, lo, fa, hi - lo, hi - lo};
  for (int n = 0; n < max_steps; ++n) {
    if ((s.fb > 0) == (s.fc > 0)) {
      s.c = s.a;
      s.fc = s.fa;
      s.step = s.step_before = s.b - s.a;
    }
    if (std::abs(s.fc) < std::abs(s.fb)) {
      s.a = std::exchange(s.b, s.c);
      s.c = s.a;
      s.fa = std::exchange(s.fb, s.fc);
      s.fc = s.fa;
    }
    const double tolerance = 2 * DBL_EPSILON * std::abs(s.b) + DBL_TRUE_MIN;
    const double half = (s.c - s.b) / 2;
    if (s.fb == 0 || std::abs(half) <= tolerance) return s.b;
    prb_brent_step(s, half, tolerance);
    s.a = s.b;
    s.fa = s.fb;
    s.b += std::abs(s.step) > tolerance ? s.step : std::copysign(tolerance, half);
    s.fb = miss(s.b);
    if (close_miss) return s.b;
  }
  return s.b;
}

}  // namespace durvomat
