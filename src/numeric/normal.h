// The standard normal distribution: its density and its tails, on plain doubles, for the routines
// that build on them (numeric/distributions.h gives prb_normal_upper to the rest of the engine).
#pragma once

#include <cmath>
#include <numbers>

#include "numeric/polynomial.h"

namespace durvomat {

// log sqrt(2 pi), the constant of the normal density and of Stirling's formula.
inline constexpr double prb_log_root_two_pi = 0.918938533204672741780;

// log phi(z).
inline double prb_log_normal_density(double z) { return -z * z / 2 - prb_log_root_two_pi; }

inline double prb_normal_density(double z) { return std::exp(prb_log_normal_density(z)); }

// erfc(z / sqrt 2) / 2, with z / sqrt 2 as rounded: P(Z > z) to a unit or two of its last place
// for z <= 0, and for z > 0 but for 2 (z / sqrt 2)^2 parts of a rounding of the argument, which
// far out amount to many units of its last place (about 1600 near 1e-300). The random deviates
// are made of it, as a seed's numbers are fixed to the last bit, and so are the integrands of the
// studentized range, which need far fewer digits than that.
inline double prb_normal_tail_of_rounded(double z) {
  return std::erfc(z / std::numbers::sqrt2) / 2;
}

// P(Z > z), to a unit or two of its last place wherever it is a normal double, and 0 where it
// underflows (z above about 38.5). erfc keeps its relative accuracy out to where it underflows,
// so the rest e of z / sqrt 2 beside its rounding y, from a fused multiply-add and the rounding of
// sqrt 2 itself, is put back: erfc(y + e) = erfc(y) (1 - e h), h = 2 exp(-y^2) / (sqrt(pi)
// erfc(y)), which lies between y + sqrt(y^2 + 4/pi) and y + sqrt(y^2 + 2) (Abramowitz and
// Stegun 7.1.13), and the latter is near enough: e h is at most 2 y^2 of a part in 1e16, and the
// bound within a quarter of h. A tail that underflows needs no correction, which far out (from
// about 1e154, and at infinity) would be 0 times an overflow.
inline double prb_normal_tail(double z) {
  constexpr double root_two = std::numbers::sqrt2;
  constexpr double root_two_excess = 9.6672933134529130e-17;  // root_two - sqrt 2
  const double y = z / root_two, q = prb_normal_tail_of_rounded(z);
  if (!(y > 0 && q > 0)) return q;
  const double e = (std::fma(-y, root_two, z) + y * root_two_excess) / root_two;
  return q - q * (e * (y + std::sqrt(y * y + 2)));
}

// From this z on, P(Z > z) nears the smallest doubles, below 6e-300.
inline constexpr double prb_normal_far_out = 37;

// log P(Z > z), to a few units of its last place for every z. From prb_normal_far_out on, the
// asymptotic series P(Z > z) = phi(z) / z (1 - 1/z^2 + 3/z^4 - 15/z^6 + 105/z^8), whose first term
// left out, 945/z^10, is 2e-13 of the tail there: a unit or two of the last place of its logarithm.
inline double prb_log_normal_tail(double z) {
  if (z < 0) return std::log1p(-prb_normal_tail(-z));
  if (z < prb_normal_far_out) return std::log(prb_normal_tail(z));
  const double y = 1 / (z * z);
  return prb_log_normal_density(z) - std::log(z) + std::log1p(y * polynomial(y, {-1, 3, -15, 105}));
}

}  // namespace durvomat
