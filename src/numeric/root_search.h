// The point at which a tail probability takes a given value: the search behind every quantile that
// has no closed form.
#pragma once

#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

namespace durvomat {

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

  double a = lo, fa = miss(a);
  if (close_miss) return a;
  double b = hi, fb = miss(b);
  if (close_miss) return b;
  if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0) || std::isnan(fa) || std::isnan(fb)) {
    return std::nullopt;
  }
  // b is the best point so far, c the one on the far side of the root, a the one before b.
  double c = a, fc = fa, step = b - a, step_before = step;
  for (int n = 0; n < max_steps; ++n) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      step = step_before = b - a;
    }
    if (std::abs(fc) < std::abs(fb)) {
      a = std::exchange(b, c);
      c = a;
      fa = std::exchange(fb, fc);
      fc = fa;
    }
    const double tolerance = 2 * DBL_EPSILON * std::abs(b) + DBL_TRUE_MIN;
    const double half = (c - b) / 2;
    if (fb == 0 || std::abs(half) <= tolerance) return b;

    const bool finite = std::isfinite(fa) && std::isfinite(fb) && std::isfinite(fc);
    if (finite && std::abs(step_before) >= tolerance && std::abs(fa) > std::abs(fb)) {
      const double s = fb / fa;
      double numerator = 0, denominator = 0;
      if (a == c) {  // the secant
        numerator = 2 * half * s;
        denominator = 1 - s;
      } else {  // inverse quadratic interpolation through a, b and c
        const double q = fa / fc, r = fb / fc;
        numerator = s * (2 * half * q * (q - r) - (b - a) * (r - 1));
        denominator = (q - 1) * (r - 1) * (s - 1);
      }
      if (numerator > 0) {
        denominator = -denominator;
      } else {
        numerator = -numerator;
      }
      const bool shrinks =
          2 * numerator < 3 * half * denominator - std::abs(tolerance * denominator);
      if (shrinks && 2 * numerator < std::abs(step_before * denominator)) {
        step_before = step;
        step = numerator / denominator;
      } else {
        step = step_before = half;
      }
    } else {
      step = step_before = half;
    }
    a = b;
    fa = fb;
    b += std::abs(step) > tolerance ? step : std::copysign(tolerance, half);
    fb = miss(b);
    if (close_miss) return b;
  }
  return b;
}

}  // namespace durvomat
