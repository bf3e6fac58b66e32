/*
 * Builds fixed-width text at the end of a string, with both kinds of number going through one
 * right-aligning helper.
 */
#include "lp/output.h"

#include <charconv>
#include <iterator>
#include <limits>

namespace hobrantix {
namespace {

// Room for all the digits of the largest double, its sign and its decimals.
constexpr int longest_number = std::numeric_limits<double>::max_exponent10 + 32;

template <typename... Arguments>
void append_number(std::string& text, int width, Arguments... arguments) {
  // The largest double takes 309 digits, a sign and a point, which leaves 29 of the 340 characters
  // for decimals.
  char digits[longest_number];
  char* end = std::to_chars(digits, std::end(digits), arguments...).ptr;
  // 321 in a width of 5 gets two blanks; a number wider than its field makes the count negative,
  // which adds none.
  append(text, blanks{width - static_cast<int>(end - digits)});
  text.append(digits, end);
}

}  // namespace

void append(std::string& text, std::string_view part) { text += part; }

void append(std::string& text, whole part) { append_number(text, part.width, part.value); }

void append(std::string& text, real part) {
  append_number(text, part.width, part.value, std::chars_format::fixed, part.decimals);
}

void append(std::string& text, blanks part) {
  if (part.count > 0) text.append(part.count, ' ');
}

}  // namespace hobrantix
