// The point at which a tail probability takes a given value: the search behind every quantile that
// has no closed form, a bracket widened from a start and closed by Brent's method.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "store/value.h"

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

// A point of a search, and the tail there.
struct prb_tail_point {
  double x, tail;
};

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
//
// This form is given the tails at the ends, where the caller has formed them already.
template <typename Tail>
std::optional<double> prb_root_search(const Tail& tail, double p, prb_tail_point lo,
                                      prb_tail_point hi, double relative_tolerance) {
  constexpr int max_steps = 2000;  // a guard only; bisection of a double takes fewer
  if (!(p > 0) || !(lo.x <= hi.x)) return std::nullopt;
  const double log_p = std::log(p);
  // Whether a tail is close enough to p, and the function of it whose root is sought.
  const auto close = [&](double t) { return std::abs(t - p) <= relative_tolerance * p; };
  const auto miss = [&](double t) { return t > 0 ? std::log(t) - log_p : -HUGE_VAL; };

  if (close(lo.tail)) return lo.x;
  if (close(hi.tail)) return hi.x;
  const double fa = miss(lo.tail), fb = miss(hi.tail);
  if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0) || std::isnan(fa) || std::isnan(fb)) {
    return std::nullopt;
  }
  prb_brent_points s{lo.x, fa, hi.x, fb, lo.x, fa, hi.x - lo.x, hi.x - lo.x};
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
    const double t = tail(s.b);
    if (close(t)) return s.b;
    s.fb = miss(t);
  }
  return s.b;
}

// The search above, from the ends alone.
template <typename Tail>
std::optional<double> prb_root_search(const Tail& tail, double p, double lo, double hi,
                                      double relative_tolerance) {
  const prb_tail_point at_lo{lo, tail(lo)};
  return prb_root_search(tail, p, at_lo, prb_tail_point{hi, tail(hi)}, relative_tolerance);
}

// From `start`, which lies short of a crossing, trial points at start + step, start + g step,
// start + g^2 step, ..., g the growth, above 1 (a negative step, never 0, goes down), each held
// within [least, most], until `past`(x) says that x lies at the crossing or past it: that point and
// the one tried before it (or the start) bracket the crossing, and `past` keeps of them what its
// caller needs. False when the crossing lies beyond the end of [least, most] that the steps reach.
template <typename Past>
bool prb_widen_bracket(const Past& past, double start, double step, double least, double most,
                       double growth = 2) {
  for (double distance = step;; distance *= growth) {
    const double far = std::clamp(start + distance, least, most);
    if (past(far)) return true;
    if (far == least || far == most) return false;
  }
}

// The x > 0 at which a tail, monotone in x, rising or falling, equals p > 0, given as
// `tail_of_log`(log x): a bracket in log x widened from `start` by steps of `first_step` and more,
// each `growth` times the one before, closed by prb_root_search to the relative tolerance. Missing
// where x lies above the largest ordinary number; 0 where it lies below the smallest normal double,
// as a tail formed of an x that has lost digits has lost them too.
template <typename Tail>
value prb_positive_root(const Tail& tail_of_log, double p, double start, double first_step,
                        bool rising, double relative_tolerance, double growth = 2) {
  const double largest_log = std::log(val_number_bound), smallest_log = std::log(DBL_MIN);
  const double u = std::clamp(start, smallest_log, largest_log);
  // The last point short of the crossing and the first at it or past it, for the search.
  prb_tail_point near{u, tail_of_log(u)}, far = near;
  if (near.tail == p) return std::exp(u);
  const bool above = near.tail > p;
  const auto past = [&](double v) {
    const prb_tail_point q{v, tail_of_log(v)};
    const bool crossed = above ? !(q.tail > p) : !(q.tail < p);
    (crossed ? far : near) = q;
    return crossed;
  };
  const double step = above == rising ? -first_step : first_step;
  if (!prb_widen_bracket(past, u, step, smallest_log, largest_log, growth)) {
    return step > 0 ? val_missing_value : 0;
  }
  const std::optional<double> root =
      step > 0 ? prb_root_search(tail_of_log, p, near, far, relative_tolerance)
               : prb_root_search(tail_of_log, p, far, near, relative_tolerance);
  return root ? val_number_or_missing(std::exp(*root)) : val_missing_value;
}

}  // namespace durvomat
