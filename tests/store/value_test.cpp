/*
 * Checks single values: how a double is classed as number, date, text or missing, and how it is
 * compared, rounded, formatted and parsed. Dates and fixed decimals are compared with the standard
 * library over many cases; the other tests use tables of chosen edge cases. Texts are values too,
 * codes that refer to entries of a shared text table. That table and val_settings are global
 * state, which the tests of date order and of texts change.
 */
#include "store/value.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "errors/error.h"
#include "store/calendar.h"
#include "store/format.h"
#include "store/parse.h"
#include "store/strings.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(Value, IsClassedByItsFloatImage) {
  using enum value_class;
  // The bounds are set by rounding to float. Just below 2^98 floats lie 2^74 apart, so 2^98 - 2^74
  // is itself a float and a number, while 2^98 - 2^73 is a tie that rounds up to 2^98, the first
  // text code. In the same way -2^126 + 2^101 rounds to -2^126, where missing begins.
  const std::pair<double, value_class> cases[] = {{1e29, number},
                                                  {-1e29, number},
                                                  {0x1p98 - 0x1p74, number},
                                                  {0x1p98 - 0x1p73, string},
                                                  {infinity, string},
                                                  {-0x1p98, date},
                                                  {-0x1p126 + 0x1p102, date},
                                                  {-0x1p126 + 0x1p101, value_class::missing},
                                                  {-infinity, value_class::missing}};
  for (const auto& [v, expected] : cases) {
    EXPECT_EQ(val_class(v), expected) << v;
    EXPECT_EQ(val_class(static_cast<float>(v)), expected) << v;
  }
  for (const double x : {0x1p98 - 0x1p73, -1e30, infinity, std::nan("")}) {
    EXPECT_EQ(val_number_or_missing(x), val_missing_value) << x;
  }
}

TEST(Value, ComparesWithinTheToleranceButKeepsWholeNumbersApart) {
  const value ascending[] = {-2,
                             0,
                             9000001,
                             9000002,
                             val_make_date(10),
                             val_make_date(11),
                             chs_code_of_text("Z"),
                             chs_code_of_text("a"),
                             missing};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(val_compare(ascending[i - 1], ascending[i]), 0) << i;
    EXPECT_GT(val_compare(ascending[i], ascending[i - 1]), 0) << i;
  }
  // A relative difference of 5e-7 counts as equal, yet 9000001 and 9000002 above differ by less
  // than that and stay apart because both are whole. At 2e7 that exception no longer holds.
  EXPECT_EQ(val_compare(1, 1.0000005), 0);
  EXPECT_EQ(val_compare(1e6, 1e6 + 0.5), 0);
  EXPECT_EQ(val_compare(2e7, 2e7 + 2), 0);
}

TEST(Value, BecomesAnInteger) {
  EXPECT_EQ(val_to_int(2.9999999, 10), 3);
  EXPECT_EQ(val_to_int(-4.0000001, 10), -4);
  // 10 bounds the size in both directions, so -11 fails like 11; 2.5 is too far from a whole
  // number.
  for (const double v : {2.5, 11.0, -11.0, missing}) EXPECT_FALSE(val_to_int(v, 10)) << v;
  EXPECT_THROW(val_check_subscript(0.995, 1, 5), failure);
  EXPECT_EQ(val_round_half_even(2.5), 2);
  EXPECT_EQ(val_round_half_even(-1.5), -2);
}

TEST(Calendar, AgreesWithTheStandardLibrary) {
  using namespace std::chrono;
  // 146097 days are one full 400-year cycle of the Gregorian calendar, here 1800 to 2199. Day 1 is
  // 1 January 1800, hence n - 1.
  for (int n = 1; n <= 146097; ++n) {
    const year_month_day expected = sys_days(1800y / 1 / 1) + days(n - 1);
    const calendar_date date = val_day_to_dmy(n);
    ASSERT_EQ(year(date.year) / date.month / date.day, expected) << n;
    ASSERT_EQ(val_date_day(val_date_from_dmy(date)), n);
  }
}

TEST(Format, CutsDecimalsAndPrefersAShorterExponentForm) {
  const struct {
    double x;
    // Decimals of -1 leave the form to the formatter, and width 0 sets no limit. A width cuts
    // digits without rounding again: 123.46 in 5 places becomes 123.4, not 123.5. When the whole
    // part does not fit, as with 123456.70 in 3 places, the width is ignored.
    int decimals, width;
    const char* text;
  } cases[] = {{3.25, -1, 0, "3.25"},
               {30, -1, 0, "30"},
               {2.5, 3, 0, "2.500"},
               {123.456789, 2, 5, "123.4"},
               {123456.7, 2, 3, "123456.70"},
               {1234567, -1, 0, "1.234567e6"},
               {3e20, -1, 0, "3e20"},
               {1234567, 0, 0, "1234567"},
               {-1e-12, -1, 0, "-0"},
               {100, -1, 4, "100"},
               {missing, 2, 0, "*"},
               {val_make_date(36525), -1, 0, "01/01/00"},
               {val_make_date(146097), -1, 0, "31/12/2199"}};
  for (const auto& c : cases) EXPECT_EQ(val_format(c.x, c.decimals, c.width), c.text);
  EXPECT_EQ(val_trim_exponent("1.50000e-05"), "1.5e-5");
  EXPECT_EQ(val_trim_exponent("1.00e+00"), "1");
}

TEST(Format, FixedFormIsThatOfPrintf) {
  // The fixed seed repeats the same cases in each run.
  std::mt19937 random(1);
  for (int k = 0; k < 50000; ++k) {
    // Few bits make exact ties common.
    const float x = std::ldexp(float(int(random()) >> (random() % 30)), int(random() % 50) - 45);
    const int decimals = random() % 14;
    // The largest size is 2^31 * 2^4, about 3.4e10, so 11 digits, a sign, a point and 13 decimals
    // fit easily.
    char expected[100];
    std::snprintf(expected, sizeof expected, "%.*f", decimals, x);
    ASSERT_EQ(format_fixed(x, decimals), expected);
  }
}

TEST(Parse, ReadsNumbersDatesAndTexts) {
  // end is the offset just after what was read. Two cases guard against 32-bit overflow: the
  // exponent 4294967297 would wrap to 1, and 4326089295 to 31121999, which reads as a date.
  // '29.02.00' stays a text because two digits mean 1900, not a leap year.
  const struct {
    const char *text, *read;
    std::size_t end;
  } cases[] = {{"-.5x", "-0.5", 3},
               {"1e+", "1", 3},
               {"25E-1", "2.5", 5},
               {"1e41", "*", 4},
               {"1e-41", "*", 5},
               {"1e4294967297", "*", 12},
               {"*", "*", 1},
               {"'31/12/1999'", "31/12/99", 12},
               {"'311299'", "31/12/99", 8},
               {"'31121999'", "31/12/99", 10},
               {"' 1. 2.3 '", "01/02/03", 10},
               {"'29-02-2000'", "29/02/2000", 12},
               {"'29.02.00'", "29.02.00", 10},
               {"'4326089295'", "4326089295", 12},
               {"\" it's \"", "it's", 8}};
  for (const auto& c : cases) {
    const auto read = val_parse(c.text);
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(val_format(read->result), c.read);
    EXPECT_EQ(read->end, c.end) << c.text;
  }
  for (const char* text : {"", "-x", ".", "1e", " 1"}) EXPECT_FALSE(val_parse(text)) << text;
  // 2147483648 is 2^31, one more than an int holds.
  EXPECT_FALSE(val_parse_uint("2147483648"));

  EXPECT_EQ(val_parse("'12'", 0, quoted_numbers::are_numbers)->result, 12);
  EXPECT_TRUE(val_is_string(val_parse("'12'")->result));
  EXPECT_TRUE(val_parse('"' + std::string(239, 'x') + '"'));
  EXPECT_THROW(val_parse('"' + std::string(240, 'x') + '"'), failure);
  EXPECT_THROW(val_parse("'open"), failure);
}

TEST(Parse, FollowsTheDateOrder) {
  val_settings.date_order = date_order::year_month_day;
  EXPECT_EQ(val_format(val_parse("'18000102'")->result), "1800/01/02");
  val_settings.date_order = date_order::month_day_year;
  // Month first makes this 2 January 1800, day 2; day first would give 1 February, day 32.
  EXPECT_EQ(val_date_day(val_parse("'01021800'")->result), 2);
}

TEST(Strings, AreTrimmedCutAndEnteredOnce) {
  // Needs an empty text table, since b must become entry 1. Blanks around a text are trimmed but a
  // tab is kept, so "b\t" becomes entry 3.
  EXPECT_EQ(chs_code_of_text("b"), chs_code_of_index(1));
  EXPECT_EQ(chs_code_of_text("a"), chs_code_of_index(2));
  EXPECT_EQ(chs_code_of_text("  b "), chs_code_of_index(1));
  EXPECT_EQ(chs_code_of_text("b\t"), chs_code_of_index(3));
  EXPECT_EQ(chs_code_of_text("  "), missing);
  EXPECT_EQ(chs_text_of_code(chs_code_of_text(std::string(300, 'x'))).size(), 239u);
  for (const value v : {1.0, missing, chs_code_of_index(9), infinity}) {
    EXPECT_EQ(chs_text_of_code(v), "");
  }
  chs_clear_all();
  for (int i = 1; i <= max_texts; ++i)
    ASSERT_EQ(chs_code_of_text(std::to_string(i)), chs_code_of_index(i));
  EXPECT_THROW(chs_code_of_text("one too many"), failure);
  // A full table still finds the texts it holds.
  EXPECT_EQ(chs_code_of_text("7"), chs_code_of_index(7));
}

}  // namespace
}  // namespace durvomat
