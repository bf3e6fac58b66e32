/*
 * Turns a value into text by its class. Numbers start as fixed digits in val_format_number, which
 * may trade them for a compacted exponent form; dates become padded parts in the current order.
 * The format_ functions share one std::to_chars helper, with a faster integer path for common
 * fixed numbers. Nothing is cached, so a change in val_settings shows in the next text that
 * depends on it.
 */
#include "store/format.h"

#include <charconv>
#include <cstdint>
#include <iterator>

#include "store/calendar.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr double exponent_form_above = 1e6;

// A sign, 309 digits, a point and 256 decimals make 567 characters, which fit the buffer's 576, so
// std::to_chars cannot run out of room.
std::string format_with(double x, std::chars_format form, int precision) {
  constexpr int most_precision = 256;
  char text[320 + most_precision];  // the largest double has 309 digits
  precision = std::clamp(precision, 0, most_precision);
  return {text, std::to_chars(text, std::end(text), x, form, precision).ptr};
}

// Of a text that holds a point: trailing zeros go, and then the point if it is left bare.
void trim_fraction(std::string& text) {
  // Without this test, the zeros of a whole number such as 100 would go too.
  if (text.find('.') == std::string::npos) return;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string format_fixed(double x, int decimals) {
  // A float's 24 bits times 5^12 fit a double, so for most cells the scaling below is exact and
  // the digits come from one integer, several times faster than from the general routine.
  constexpr double scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  // Written as a negation, the range test also sends NaN to the general routine. It keeps the
  // scaled number within 1e18, which fits 64 bits.
  if (decimals < 0 || decimals >= std::ssize(scale) || !(std::abs(x) <= 1e6) ||
      static_cast<float>(x) != x) {
    return format_with(x, std::chars_format::fixed, decimals);
  }
  const double scaled = std::abs(x) * scale[decimals];
  auto digits = static_cast<std::int64_t>(scaled);
  const double rest = scaled - static_cast<double>(digits);
  // Exact halves go to the even digit: with two decimals, 0.125 scales to 12.5 and gives 0.12, but
  // 0.375 gives 0.38.
  if (rest > 0.5 || (rest == 0.5 && digits % 2 != 0)) ++digits;

  char text[32];
  char* start = std::end(text);
  // Works from the right and writes at least decimals + 1 digits, so 5 with two decimals becomes
  // 0.05.
  for (int place = 0; place <= decimals || digits > 0; ++place, digits /= 10) {
    if (place == decimals && place > 0) *--start = '.';
    *--start = static_cast<char>('0' + digits % 10);
  }
  if (std::signbit(x)) *--start = '-';
  return {start, std::end(text)};
}

std::string format_exponent(double x, int decimals) {
  return format_with(x, std::chars_format::scientific, decimals);
}

std::string format_general(double x, int digits) {
  return format_with(x, std::chars_format::general, digits);
}

std::string pad_left(std::string text, int width, char fill) {
  if (std::ssize(text) < width) text.insert(0, width - text.size(), fill);
  return text;
}

std::string pad_right(std::string text, int width, char fill) {
  if (std::ssize(text) < width) text.resize(width, fill);
  return text;
}

std::string val_trim_exponent(std::string text) {
  const std::size_t mark = text.find('e');
  if (mark == std::string::npos) return text;
  const bool negative = text[mark + 1] == '-';
  // Skips the sign and leading zeros; an exponent of zeros alone disappears, so 1.500000e+00
  // becomes 1.5.
  const std::size_t first_digit = text.find_first_not_of("+-0", mark + 1);
  const std::string exponent =
      first_digit == std::string::npos ? "" : (negative ? "e-" : "e") + text.substr(first_digit);
  text.erase(mark);
  trim_fraction(text);
  return text + exponent;
}

std::string val_format_number(double number, int decimals, int width) {
  std::string text = format_fixed(number, decimals);
  const auto integer_width = std::ssize(text) - (decimals > 0 ? decimals + 1 : 0);
  // A width of 5 cuts 123.456 to 123.4; a width of 3 or less leaves it whole.
  if (integer_width < width && width < std::ssize(text)) text.resize(width);
  if (std::abs(number) > exponent_form_above) {
    std::string exponent_form = val_trim_exponent(format_exponent(number));
    // 2000000000.00 gives way to 2e9, but 1234567 stays, since 1.234567e6 is longer.
    if (exponent_form.size() < text.size()) return exponent_form;
  }
  return text;
}

std::string val_format_date(int day_number) {
  const calendar_date date = val_day_to_dmy(day_number);
  const auto two_digits = [](int n) { return pad_left(std::to_string(n), 2, '0'); };
  const std::string day = two_digits(date.day), month = two_digits(date.month);
  const std::string year = two_digits(date.year / 100 == 19 ? date.year % 100 : date.year);
  switch (val_settings.date_order) {
    case date_order::month_day_year:
      return month + '/' + day + '/' + year;
    case date_order::year_month_day:
      return year + '/' + month + '/' + day;
    default:
      return day + '/' + month + '/' + year;
  }
}

std::string val_format(value v, int decimals, int width) {
  switch (val_class(v)) {
    case value_class::number: {
      if (decimals >= 0) return val_format_number(v, decimals, width);
      std::string text = val_format_number(v, val_settings.default_decimals, width);
      // An exponent form is trimmed already, and trimming it again would turn 1.5e10 into 1.5e1.
      if (text.find('e') == std::string::npos) trim_fraction(text);
      return text;
    }
    case value_class::date:
      return val_format_date(val_date_day(v));
    case value_class::string:
      return chs_text_of_code(v);
    default:
      return "*";
  }
}

}  // namespace durvomat
