// The operators on two cells. None fails: what cannot be computed is the missing value.
//
// There is no truth type. Every value but the missing one is true, so a comparison that holds gives
// its left operand, and x > 1 & x < 5 is x where that is so.
#pragma once

#include <functional>

#include "store/value.h"

namespace durvomat::scalar {

inline bool are_numbers(value a, value b) { return val_is_number(a) && val_is_number(b); }
inline bool are_present(value a, value b) { return !val_is_missing(a) && !val_is_missing(b); }

// ---- Arithmetic.

// A date and a number of days; two strings, joined by a blank.
value add_codes(value a, value b);
// Two dates; a date and a number of days.
value subtract_codes(value a, value b);

inline value add(value a, value b) {
  return are_numbers(a, b) ? val_number_or_missing(a + b) : add_codes(a, b);
}
inline value subtract(value a, value b) {
  return are_numbers(a, b) ? val_number_or_missing(a - b) : subtract_codes(a, b);
}
inline value multiply(value a, value b) {
  return are_numbers(a, b) ? val_number_or_missing(a * b) : val_missing_value;
}
inline value divide(value a, value b) {
  return are_numbers(a, b) && b != 0 ? val_number_or_missing(a / b) : val_missing_value;
}

value power(value a, value b);
value log_to_base(value a, value base);
value modulo(value a, value b);

// To a multiple of the unit's leading digit times its power of ten: 25 rounds to twenties.
value round_to_unit(value a, value unit);

// ---- Comparisons. Values of different classes are neither equal nor unequal.

template <class Relation>
value let_compare(value a, value b) {
  if (are_numbers(a, b)) {
    const double order = std::abs(a - b) <= val_tolerance(a, b) ? 0 : a - b;
    return Relation()(order, 0) ? a : val_missing_value;
  }
  return val_class(a) == val_class(b) && Relation()(val_compare(a, b), 0) ? a : val_missing_value;
}

inline constexpr auto less = let_compare<std::less<>>;
inline constexpr auto greater = let_compare<std::greater<>>;
inline constexpr auto at_most = let_compare<std::less_equal<>>;
inline constexpr auto at_least = let_compare<std::greater_equal<>>;
inline constexpr auto equal = let_compare<std::equal_to<>>;
inline constexpr auto unequal = let_compare<std::not_equal_to<>>;

// ---- Connectives.

inline value left_if_both(value a, value b) { return are_present(a, b) ? a : val_missing_value; }
inline value right_if_both(value a, value b) { return left_if_both(b, a); }
inline value first_present(value a, value b) { return val_is_missing(a) ? b : a; }

}  // namespace durvomat::scalar
