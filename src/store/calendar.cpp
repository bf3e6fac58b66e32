/*
 * Converts between day numbers and calendar dates in integer arithmetic, and makes date values
 * from separate numbers or from the digits of one. These inputs are put in the order set in
 * val_settings, given a century where needed, and checked by val_date_from_dmy before
 * val_dmy_to_day counts the days.
 */
#include "store/calendar.h"

namespace durvomat {
namespace {

constexpr int first_year = 1800, last_year = 2199;
constexpr int two_digit_century = 1900;
constexpr int julian_day_of_day_0 = 2378496;

// The month must be 1 to 12, as it indexes the table. 1900 has no leap day, 2000 has one.
int month_length(int month, int year) {
  constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return lengths[month - 1] + (month == 2 && leap);
}

calendar_date in_date_order(int a, int b, int c) {
  switch (val_settings.date_order) {
    case date_order::month_day_year:
      return {.day = b, .month = a, .year = c};
    case date_order::year_month_day:
      return {.day = c, .month = b, .year = a};
    default:
      return {.day = a, .month = b, .year = c};
  }
}

// `year_divisor` is 10 to the number of the year's digits.
calendar_date val_split_digit_date(int digits, int year_divisor) {
  // In day order 25122023 splits at 10000 into 2512 and 2023, then 25 and 12. With the year first,
  // 20231225 splits at 100 and the year is what remains in front.
  const int last = val_settings.date_order == date_order::year_month_day ? 100 : year_divisor;
  return in_date_order(digits / last / 100, digits / last % 100, digits % last);
}

}  // namespace

// Both conversions count years from March, so that the leap day comes last, and from 4801 BC.
calendar_date val_day_to_dmy(int day_number) {
  // Day 1 gives 65 centuries, 99 years, day of year 306 and 10 months from March: 1 January, where
  // months / 10 adds the 1 that makes 1799 into 1800.
  const int days = day_number + julian_day_of_day_0 + 32044;
  const int centuries = (4 * days + 3) / 146097;
  const int day_of_century = days - 146097 * centuries / 4;
  const int years = (4 * day_of_century + 3) / 1461;
  const int day_of_year = day_of_century - 1461 * years / 4;
  const int months = (5 * day_of_year + 2) / 153;
  return {.day = day_of_year - (153 * months + 2) / 5 + 1,
          .month = (months + 2) % 12 + 1,
          .year = 100 * centuries + years - 4800 + months / 10};
}

int val_dmy_to_day(calendar_date date) {
  // January and February belong to the year before. Nothing is checked here: 31 April gives the
  // same number as 1 May.
  const int years = date.year + 4800 - (date.month < 3);
  const int months = (date.month + 9) % 12;
  const int leap_days = years / 4 - years / 100 + years / 400;
  return date.day + (153 * months + 2) / 5 + 365 * years + leap_days - 32045 - julian_day_of_day_0;
}

value val_date_from_dmy(calendar_date date) {
  // The month is tested before month_length uses it as an index.
  const bool exists = date.year >= first_year && date.year <= last_year && date.month >= 1 &&
                      date.month <= 12 && date.day >= 1 &&
                      date.day <= month_length(date.month, date.year);
  return exists ? val_make_date(val_dmy_to_day(date)) : val_missing_value;
}

value val_date_from_parts(int a, int b, int c) {
  calendar_date date = in_date_order(a, b, c);
  if (date.year >= 0 && date.year < 100) date.year += two_digit_century;
  return val_date_from_dmy(date);
}

value val_date_from_8digits(int digits) {
  // No century is added, so a year written 0095 is out of range and gives the missing value.
  return val_date_from_dmy(val_split_digit_date(digits, 10000));
}

value val_date_from_6digits(int digits) {
  calendar_date date = val_split_digit_date(digits, 100);
  date.year += two_digit_century;
  return val_date_from_dmy(date);
}

}  // namespace durvomat
