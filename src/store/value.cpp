/*
 * Converts days to date codes and back, orders pairs that are not both plain numbers, and turns
 * nearly whole values into integers. val_compare hands such pairs to val_compare_codes, which
 * passes two strings on to the string table.
 */
#include "store/value.h"

#include "errors/error.h"
#include "store/strings.h"

namespace durvomat {

value val_make_date(double day) {
  if (!(day >= 1 && day < 0x1p24)) return val_missing_value;
  return val_date_base - day * val_code_step;
}

int val_date_day(value date) { return static_cast<int>((val_date_base - date) / val_code_step); }

int val_compare_codes(value a, value b) {
  const value_class class_a = val_class(a), class_b = val_class(b);
  if (class_a != class_b) return static_cast<int>(class_a) - static_cast<int>(class_b);
  if (class_a == value_class::string) return chs_compare_codes(a, b);
  if (class_a == value_class::date) return (a < b) - (a > b);  // later days lie lower
  return 0;
}

std::optional<int> val_to_int(value v, int limit) {
  const double magnitude = std::abs(v);
  for (const double whole : {std::floor(magnitude), std::ceil(magnitude)}) {
    if (std::abs(magnitude - whole) <= val_tolerance(magnitude, whole)) {
      // Tested before the cast, so a code such as 2^99 never reaches an int that cannot hold it.
      if (whole > limit) break;
      return static_cast<int>(std::copysign(whole, v));
    }
  }
  return std::nullopt;
}

int val_check_subscript(value v, int low, int high) {
  const std::optional<int> index = val_to_int(v, high);
  if (!index || *index < low) err_raise(error_code::bad_subscript, "non integer or out of range");
  return *index;
}

// 2.5 leaves a remainder of 0.5 and gives 2; 3.5 leaves -0.5 and gives 4.
double val_round_half_even(double x) {
  // Exact, and independent of the host's rounding mode.
  return without_negative_zero(x - std::remainder(x, 1.0));
}

}  // namespace durvomat
