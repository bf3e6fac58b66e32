// Values as text. Nothing here depends on the host's locale.
#pragma once

#include <string>

#include "store/value.h"

namespace durvomat {

// Decimals: the `decimal` setting, with trailing zeros removed.
inline constexpr int automatic_decimals = -1;

// A number as val_format_number writes it, a date in the current order, a string's text, or "*".
std::string val_format(value v, int decimals = automatic_decimals, int width = 0);

// The fixed form, its decimals cut (not rounded again) to a width above 0 as long as the integer
// part fits; or, beyond a million, the 7-digit exponent form when that is shorter.
std::string val_format_number(double number, int decimals, int width = 0);

// Years of the 1900s have two digits, all others four.
std::string val_format_date(int day_number);

// Compacts an exponent form: 1.250000e+09 becomes 1.25e9. Any other text is left as it is.
std::string val_trim_exponent(std::string text);

// What C's "%.*f", "%.*e" and "%.*g" write.
std::string format_fixed(double x, int decimals);
std::string format_exponent(double x, int decimals = 6);
std::string format_general(double x, int digits = 6);

// The text with fill characters in front, or behind, up to the width; never cut.
std::string pad_left(std::string text, int width, char fill = ' ');
std::string pad_right(std::string text, int width, char fill = ' ');

}  // namespace durvomat
