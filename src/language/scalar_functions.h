// The functions of one cell. None fails: outside its domain a function gives the missing value.
#pragma once

#include <cmath>

#include "numeric/distributions.h"
#include "store/format.h"
#include "store/strings.h"

namespace durvomat::scalar {

// From this magnitude on, `round` leaves a number as it is.
inline constexpr double largest_rounded = 2147483646;

// ---- Functions that leave every other cell as it is.

inline value negate(value x) { return val_is_number(x) ? -x : x; }
inline value absolute(value x) { return val_is_number(x) ? std::abs(x) : x; }
inline value floor(value x) { return val_is_number(x) ? std::floor(x) : x; }
inline value round(value x) { return std::abs(x) < largest_rounded ? val_round_half_even(x) : x; }

inline value character(value x) {
  return val_is_number(x) || val_is_date(x) ? chs_code_of_text(val_format(x)) : x;
}

// ---- Functions that make every other cell missing.

inline value logical_not(value x) { return val_is_missing(x) ? 1 : val_missing_value; }

// f of a number that is `in_domain`. Where f itself gives NaN or overflows, that too is missing.
inline value of_number(value x, double (*f)(double), bool in_domain = true) {
  return val_is_number(x) && in_domain ? val_number_or_missing(f(x)) : val_missing_value;
}

// Within the tolerance a number counts as zero.
inline bool is_zero(value x) { return std::abs(x) <= val_tolerance_eps(); }

inline value sine(value x) { return of_number(x, std::sin); }
inline value cosine(value x) { return of_number(x, std::cos); }
inline value tangent(value x) { return of_number(x, std::tan); }
inline value arc_sine(value x) { return of_number(x, std::asin); }
inline value arc_cosine(value x) { return of_number(x, std::acos); }
inline value arc_tangent(value x) { return of_number(x, std::atan); }
inline value exponential(value x) { return of_number(x, std::exp); }
inline value natural_log(value x) { return of_number(x, std::log, !is_zero(x)); }
inline value common_log(value x) { return of_number(x, std::log10, !is_zero(x)); }
inline value square_root(value x) { return of_number(x, std::sqrt, x >= 0); }
inline value cube_root(value x) { return is_zero(x) ? 0 : of_number(x, std::cbrt); }
inline value gamma(value x) { return of_number(x, prb_gamma); }
inline value log_gamma(value x) { return of_number(x, prb_lgamma); }

inline value reciprocal(value x) {
  return of_number(
      x, [](double number) { return 1 / number; }, !is_zero(x));
}

// The date of a day count in which 1 is 1 January 1900.
inline value date(value x) {
  constexpr int day_0 = 36524, last_count = 73048;
  return x >= -day_0 && x <= last_count ? val_make_date(std::trunc(x) + day_0) : val_missing_value;
}

}  // namespace durvomat::scalar
