/*
 * Cuts input text into tokens and turns tokens into numbers, ignoring whatever follows the
 * numeral. The stream holds a view of the unread text and advances it past each token, so tokens
 * point into the caller's text, which must outlive them. A real loses its sign first; its
 * magnitude is then parsed, and a range error is sorted into overflow, which throws, or underflow,
 * which gives 0.
 */
#include "lp/tokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace hobrantix {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// std::from_chars takes a minus sign but no plus sign.
std::string_view without_plus(std::string_view token) {
  // "+-5" keeps its plus, so that it parses as no number, not as -5.
  if (token.starts_with('+') && !token.starts_with("+-")) token.remove_prefix(1);
  return token;
}

// Whether an unsigned numeral that no double can hold is too large rather than too small.
bool is_huge(std::string_view numeral, bool hexadecimal) {
  const std::size_t mark = numeral.find_first_of(hexadecimal ? "pP" : "eE");
  const int exponent = mark == numeral.npos ? 0 : to_integer(numeral.substr(mark + 1));
  const std::string_view digits = numeral.substr(0, mark);
  const auto point = static_cast<long long>(std::min(digits.find('.'), digits.size()));
  const auto first_digit = static_cast<long long>(digits.find_first_not_of("0."));
  constexpr int bits_per_hex_digit = 4;
  // For 1e400 this is (1 - 0) + 400 = 401, huge; for 0.001e-400 it is (1 - 4) - 400 = -403, tiny.
  return (point - first_digit) * (hexadecimal ? bits_per_hex_digit : 1) + exponent > 0;
}

double to_magnitude(std::string_view text) {
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  if (hexadecimal) text.remove_prefix(2);
  // The caller has already taken one sign; from_chars would accept a second, reading "--5" as 5.
  if (text.starts_with('-')) return 0.0;

  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value,
                      hexadecimal ? std::chars_format::hex : std::chars_format::general);
  // On a range error from_chars leaves value untouched, so an underflow keeps the 0.
  if (error == std::errc::result_out_of_range &&
      is_huge(text.substr(0, end - text.data()), hexadecimal)) {
    reject_field();
  }
  // from_chars also accepts "inf" and "nan".
  if (!std::isfinite(value)) reject_field();
  return value;
}

}  // namespace

void reject_field() { throw input_error("Field entry error. Program terminated.\n\n"); }

std::optional<std::string_view> token_stream::next() {
  const auto first = std::find_if_not(rest_.begin(), rest_.end(), is_space);
  const auto last = std::find_if(first, rest_.end(), is_space);
  if (first == last) return std::nullopt;
  rest_ = {last, rest_.end()};
  return std::string_view(first, last);
}

std::string_view token_stream::required() {
  const std::optional<std::string_view> token = next();
  if (!token) reject_field();
  return *token;
}

std::optional<std::string_view> token_stream::list_item() {
  const std::string_view token = required();
  // The token is consumed, and anything after its slash is dropped.
  if (token.starts_with('/')) return std::nullopt;
  return token;
}

int to_integer(std::string_view token) {
  token = without_plus(token);
  int value = 0;
  const std::errc error = std::from_chars(token.data(), token.data() + token.size(), value).ec;
  if (error != std::errc::result_out_of_range) return value;
  return token.starts_with('-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

double to_real(std::string_view token) {
  return token.starts_with('-') ? -to_magnitude(token.substr(1))
                                : to_magnitude(without_plus(token));
}

}  // namespace hobrantix
