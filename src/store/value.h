// The value of a cell: one double whose magnitude says what it is.
//
//   missing      dates            numbers          strings
//   ...  -2^126  ...  -2^98  ...     0     ...  2^98  ...
//
// Every code is exact in a 4-byte float, so a column needs no table of types.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace durvomat {

using value = double;

inline constexpr double val_code_step = 0x1p98;
inline constexpr value val_code_base = 0x1p98;
inline constexpr value val_date_base = -0x1p98;
inline constexpr value val_missing_value = -0x1p126;

enum class date_order { month_day_year = 0, day_month_year = 1, year_month_day = 2 };

struct value_settings {
  bool double_precision = false;  // new real columns hold doubles (nurel -p)
  durvomat::date_order date_order = date_order::day_month_year;
  int default_decimals = 8;
};

inline constinit value_settings val_settings;

// The comparison tolerance, and the small-number threshold of the numerical routines.
inline double val_tolerance_eps() { return val_settings.double_precision ? 1e-10 : 1e-6; }

// In sorting order.
enum class value_class : unsigned { number = 1, date = 2, string = 4, missing = 8 };

// A set of classes: value_class::number | value_class::missing.
struct class_mask {
  constexpr class_mask() = default;
  constexpr class_mask(value_class one) : bits(static_cast<unsigned>(one)) {}

  constexpr bool has(value_class one) const { return (bits & static_cast<unsigned>(one)) != 0; }
  constexpr class_mask& operator|=(class_mask other) {
    bits |= other.bits;
    return *this;
  }
  constexpr bool operator==(const class_mask&) const = default;

  unsigned bits = 0;
};

constexpr class_mask operator|(class_mask a, class_mask b) { return a |= b; }
constexpr class_mask operator|(value_class a, value_class b) { return class_mask(a) | b; }

inline constexpr class_mask present_classes =
    value_class::number | value_class::date | value_class::string;
inline constexpr class_mask all_classes = present_classes | value_class::missing;

// A value is classed by the float that it rounds to. The bounds below are the doubles half way
// between a class's first float and the float before it: every number is below this in magnitude.
inline constexpr double val_number_bound = 0x1p98 - 0x1p73;
inline bool val_is_number(value v) { return std::abs(v) < val_number_bound; }

inline value_class val_class(value v) {
  if (val_is_number(v)) return value_class::number;
  if (!std::signbit(v)) return value_class::string;
  return v > -(0x1p126 - 0x1p101) ? value_class::date : value_class::missing;
}

inline bool val_is_date(value v) { return val_class(v) == value_class::date; }
inline bool val_is_string(value v) { return val_class(v) == value_class::string; }
inline bool val_is_missing(value v) { return val_class(v) == value_class::missing; }

// Every computed figure passes through here on its way into a cell, where an overflow or a NaN
// would otherwise read as some text or date.
inline value val_number_or_missing(double x) { return val_is_number(x) ? x : val_missing_value; }

// Arithmetic leaves exact zeros of either sign, and one would print as "-0".
inline double without_negative_zero(double x) { return x + 0.0; }

// The value as a new real column would hold it.
inline value val_stored(value v) {
  return val_settings.double_precision ? v : static_cast<float>(v);
}

// Day 1 is 1 January 1800. Days below 1, and days whose code a float would not hold exactly, give
// the missing value.
value val_make_date(double day);
int val_date_day(value date);

// Absolute near zero, relative elsewhere.
inline double val_tolerance(double a, double b) {
  return val_tolerance_eps() * std::max({1.0, std::abs(a), std::abs(b)});
}

int val_compare_codes(value a, value b);

// The order of sorting, searching and grouping, as a sign: numbers, dates, strings, missing.
// Numbers within the tolerance are equal, but never two different whole numbers that a cell holds
// exactly. This equality is not transitive: keep it away from std::sort and std::map.
inline int val_compare(value a, value b) {
  if (a == b) return 0;
  if (!val_is_number(a) || !val_is_number(b)) return val_compare_codes(a, b);
  const auto is_exact_whole = [](double x) { return std::abs(x) <= 0x1p24 && x == std::trunc(x); };
  if (std::abs(a - b) <= val_tolerance(a, b) && !(is_exact_whole(a) && is_exact_whole(b))) return 0;
  return a < b ? -1 : 1;
}

// The integer within the tolerance of v, when there is one and its magnitude is at most `limit`.
std::optional<int> val_to_int(value v, int limit);

// v as an integer in low..high; else error 0.
int val_check_subscript(value v, int low, int high);

// The nearest whole number, a tie going to the even one.
double val_round_half_even(double x);

}  // namespace durvomat
