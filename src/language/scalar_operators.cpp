/*
 * Computes the longer operators on two cells. The header's add and subtract come to add_codes and
 * subtract_codes only when the operands are not both numbers; the others test their domain first
 * and return the missing value outside it.
 */
#include "language/scalar_operators.h"

#include <cmath>

#include "language/scalar_functions.h"
#include "store/strings.h"

namespace durvomat::scalar {
namespace {

// Half a day counts as a whole one, in either direction.
value moved(value date, double days) {
  return val_make_date(val_date_day(date) + std::round(days));
}

}  // namespace

value add_codes(value a, value b) {
  if (val_is_date(a) && val_is_number(b)) return moved(a, b);
  if (val_is_number(a) && val_is_date(b)) return moved(b, a);
  if (!val_is_string(a) || !val_is_string(b)) return val_missing_value;
  return chs_code_of_text(chs_text_of_code(a) + ' ' + chs_text_of_code(b));
}

value subtract_codes(value a, value b) {
  if (val_is_date(a) && val_is_number(b)) return moved(a, -b);
  return val_is_date(a) && val_is_date(b) ? val_date_day(a) - val_date_day(b) : val_missing_value;
}

value power(value a, value b) {
  // Zero to the power zero is missing too, not 1.
  if (!are_numbers(a, b) || (a == 0 && b <= 0)) return val_missing_value;
  if (a >= 0) return val_number_or_missing(std::pow(a, b));
  // A negative base needs a whole exponent, within the tolerance, and its parity gives the sign:
  // for (-2)^3 the magnitude is 8 and fmod(3, 2) is 1, so the result is -8.
  const double whole = std::trunc(b);
  if (std::abs(b - whole) > val_tolerance(b, whole)) return val_missing_value;
  const double magnitude = std::pow(-a, b);
  return val_number_or_missing(std::fmod(whole, 2) == 0 ? magnitude : -magnitude);
}

value log_to_base(value a, value base) {
  if (!are_numbers(a, base) || a <= 0 || base <= 0 || base == 1) return val_missing_value;
  return val_number_or_missing(std::log10(a) / std::log10(base));
}

value modulo(value a, value b) {
  // A negative b is accepted only when a is 0.
  return are_numbers(a, b) && a >= 0 && b != 0 && (a == 0 || b > 0) ? std::fmod(a, b)
                                                                    : val_missing_value;
}

value round_to_unit(value a, value unit) {
  if (!are_present(a, unit)) return val_missing_value;
  if (!are_numbers(a, unit) || unit == 0) return a;
  // The loops bring the unit's leading part above 1 and to at most 10. For unit 25 it becomes 2.5,
  // which rounds to 2, and units_in_one is 0.1 / 2 = 0.05; 47 is then 2.35 units, rounded to 2,
  // which gives 40.
  double leading = std::abs(unit), units_in_one = 1;
  for (; leading > 10; leading /= 10) units_in_one /= 10;
  for (; leading <= 1; leading *= 10) units_in_one *= 10;
  units_in_one /= val_round_half_even(leading);
  const double units = a * units_in_one;
  // Written as a negated "less than" so that a NaN also returns a unchanged.
  if (!(std::abs(units) < largest_rounded)) return a;
  return val_number_or_missing(val_round_half_even(units) / units_in_one);
}

}  // namespace durvomat::scalar
