/*
 * Reads numbers, quoted texts and dates from a position in a text, and returns each result with
 * the position just after it, where a caller can go on. val_parse branches on a leading quote:
 * quoted content is tried as a date, then, if asked, as a number, and else becomes a string's
 * code. An empty result means that nothing fitted, unlike a missing value, which was read.
 */
#include "store/parse.h"

#include <charconv>
#include <string>

#include "errors/error.h"
#include "store/calendar.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int largest_exponent = 40;

bool is_quote(char c) { return c == '\'' || c == '"'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

std::optional<parsed<value>> parse_number(std::string_view text, std::size_t i) {
  const bool negative = char_at(text, i) == '-';
  if (is_sign(char_at(text, i))) ++i;

  double number = 0;
  int digits = 0;
  for (; is_digit(char_at(text, i)); ++i, ++digits) number = number * 10 + (text[i] - '0');
  if (char_at(text, i) == '.') {
    double divisor = 1;
    for (++i; is_digit(char_at(text, i)); ++i, ++digits) {
      divisor *= 10;
      number += (text[i] - '0') / divisor;
    }
  }
  // Digits on either side of the point will do: "5." and ".5" are numbers, a lone sign or point is
  // not.
  if (digits == 0) return std::nullopt;
  if (negative) number = -number;

  if (to_lower(char_at(text, i)) == 'e') {
    const char next = char_at(text, ++i);
    if (!is_sign(next) && !is_digit(next)) return std::nullopt;
    if (is_sign(next)) ++i;
    int exponent = 0;
    for (; is_digit(char_at(text, i)); ++i) {
      // Holding at 41 keeps the int from overflowing while the loop still passes the remaining
      // digits. An exponent beyond 40 of either sign gives a missing value, so 1e-50 does not
      // become zero.
      exponent = std::min(exponent * 10 + (text[i] - '0'), largest_exponent + 1);
    }
    if (exponent > largest_exponent) return parsed{val_missing_value, i};
    number *= std::pow(10.0, next == '-' ? -exponent : exponent);
  }
  return parsed{val_number_or_missing(number), i};
}

std::optional<parsed<value>> parse_unquoted(std::string_view text, std::size_t position) {
  if (char_at(text, position) == '*') return parsed{val_missing_value, position + 1};
  return parse_number(text, position);
}

value quoted_value(std::string_view content, quoted_numbers quoted) {
  // The date comes first, so digits that form a valid date are not taken for a number. A number
  // must fill the content: "12 kg" becomes a string.
  if (const auto date = val_parse_date(content, val_skip_blanks(content))) return date->result;
  if (quoted == quoted_numbers::are_numbers) {
    const auto number = parse_unquoted(content, 0);
    if (number && number->end == content.size()) return number->result;
  }
  return chs_code_of_text(content);
}

// An impossible date counts as no date, which lets quoted_value go on to try the content as
// something else.
std::optional<parsed<value>> if_date(value date, std::size_t end) {
  return val_is_missing(date) ? std::nullopt : std::optional(parsed{date, end});
}

}  // namespace

bool val_is_bad_quote(std::string_view text, std::size_t position) {
  if (!is_quote(char_at(text, position))) return false;
  // Searches one character more than the longest text, so that 239 characters and their closing
  // quote still pass. The other kind of quote is plain content.
  return text.substr(position + 1, max_text_length + 1).find(text[position]) == text.npos;
}

std::optional<parsed<value>> val_parse(std::string_view text, std::size_t position,
                                       quoted_numbers quoted) {
  if (!is_quote(char_at(text, position))) return parse_unquoted(text, position);
  if (val_is_bad_quote(text, position)) {
    err_raise(error_code::general, "Character data too long or missing quote");
  }
  const std::size_t start = position + 1, close = text.find(text[position], start);
  return parsed{quoted_value(text.substr(start, close - start), quoted), close + 1};
}

std::optional<parsed<int>> val_parse_uint(std::string_view text, std::size_t position) {
  const std::size_t start = val_skip_blanks(text, position);
  const std::size_t end = skip_while(text, start, is_digit);
  int number = 0;
  // Fails when there are no digits and when the number is too large for an int.
  if (std::from_chars(text.data() + start, text.data() + end, number).ec != std::errc{}) {
    return std::nullopt;
  }
  return parsed{number, end};
}

std::optional<parsed<value>> val_parse_date(std::string_view text, std::size_t position) {
  const auto first = val_parse_uint(text, position);
  if (!first) return std::nullopt;
  if (skip_while(text, position, is_digit) == text.size()) {
    // The length decides, not the number, because leading zeros are lost in it: 010203 is read as
    // 10203 but has six digits.
    const bool has_century = text.size() - position > 6;
    return if_date((has_century ? val_date_from_8digits : val_date_from_6digits)(first->result),
                   text.size());
  }

  // Blanks may precede a number but not a separator, and both separators must match: "1/ 2/1990"
  // has the right form, "1/2-1990" does not.
  const char separator = char_at(text, first->end);
  if (separator != '.' && separator != '/' && separator != '-') return std::nullopt;
  const auto second = val_parse_uint(text, first->end + 1);
  if (!second || char_at(text, second->end) != separator) return std::nullopt;
  const auto third = val_parse_uint(text, second->end + 1);
  if (!third || val_skip_blanks(text, third->end) != text.size()) return std::nullopt;
  return if_date(val_date_from_parts(first->result, second->result, third->result), third->end);
}

value val_char_to_number(value v) {
  if (!val_is_string(v)) return v;
  const std::string text = chs_text_of_code(v);
  const std::size_t start = val_skip_blanks(text);
  // Tested beforehand because val_parse would raise an error, while here such a string is returned
  // unchanged.
  if (val_is_bad_quote(text, start)) return v;
  const auto read = val_parse(text, start);
  return read && val_skip_blanks(text, read->end) == text.size() ? read->result : v;
}

}  // namespace durvomat
