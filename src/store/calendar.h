// Day numbers (1 is 1 January 1800) and the Gregorian calendar.
#pragma once

#include "store/value.h"

namespace durvomat {

struct calendar_date {
  int day, month, year;
};

calendar_date val_day_to_dmy(int day_number);
int val_dmy_to_day(calendar_date date);

// The date value of a day of 1800 to 2199; the missing value when there is no such day.
value val_date_from_dmy(calendar_date date);

// The same from three numbers in the current date order. A year below 100 is 19yy.
value val_date_from_parts(int a, int b, int c);

// The same from the digits of one number, with a year of four and of two (19yy) digits.
value val_date_from_8digits(int digits);
value val_date_from_6digits(int digits);

}  // namespace durvomat
