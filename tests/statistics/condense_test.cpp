/*
 * Checks the condense command, which groups rows by the levels of a y column and either lists
 * frequencies or summarises x columns by count, minimum, mean, median, maximum or sum. The same
 * request can print a table or, with data=1, return cells, and both forms are tested. Further
 * cases cover sorting, bars scaled to the line width, text among numbers, and separate results for
 * each value of a by column.
 */
#include <algorithm>

#include "support/engine_test.h"

namespace durvomat {
namespace {

using Condense = engine_test;

TEST_F(Condense, AgreesWithR) {
  load("airquality");
  // R: tapply(Ozone, Month, f) without the missing values; f = length, min, mean, median, max, sum
  const grid by_type = {{26, 9, 26, 26, 29},
                        {1, 12, 7, 9, 7},
                        {23.615385, 29.444444, 59.115385, 59.961538, 31.448276},
                        {18, 23, 60, 52, 23},
                        {115, 71, 135, 168, 96},
                        {614, 265, 1537, 1559, 912}};
  // The position of a row in by_type is its type number, from 0 for counts to 5 for sums, so the
  // rows must keep this order. The increment sits in the string built below.
  for (int type = 0; const auto& r : by_type) {
    const std::string line =
        "condense(airquality, ycolumn=5, xcolumns=1, data=1, type=" + std::to_string(type++) + ")";
    // The first row names the y and x columns. The last cell of each level counts its rows with
    // missing values included, so the totals are 116 values in 153 rows.
    EXPECT_CELLS(line, {{5, 1, missing},
                        {5, r[0], 31},
                        {6, r[1], 30},
                        {7, r[2], 31},
                        {8, r[3], 31},
                        {9, r[4], 30},
                        {missing, 116, 153}});
  }
}

TEST_F(Condense, PrintsTables) {
  set("$x", {{1, 5, 7}, {2, missing, 7}, {2, missing, 7}});
  // Level 2 has two rows but no value in column 2, so its count prints as a dash while y-cnts
  // still shows 2.
  EXPECT_EQ(run("condense($x, xcolumns=2, sort=1, by=3)"),
            "\n    Counts, Column 3 = 7\n\n"
            " Cols 1\xB3 2\xB3 y-cnts\n"
            "       \xC5  \xC5       \n"
            "      2\xB3 -\xB3      2\n"
            "      1\xB3 1\xB3      1\n"
            "       \xC5  \xC5       \n"
            " x-cnts\xB3 1\xB3      3\n");
  EXPECT_THAT(run("condense($x, xcolumns=2, type=2)"), HasSubstr("\n        Mean\n Cols 1"));
}

TEST_F(Condense, PrintsFrequencyLists) {
  set("$x", {{1}, {1}, {1}, {2}, {missing}});
  // Percentages are of the four values present, so 3 is 75, while the closing line takes the
  // missing one out of all five rows.
  EXPECT_EQ(run("condense($x)"),
            "\n\n$x  Freq  %\n"
            "1      3    75 \xB3 \xDC\xDC\xDC\n"
            "2      1    25 \xB3 \xDC\n"
            "1 [20  %] missing values omitted.\n");
  EXPECT_THAT(squeezed(run("condense((1;2;3), ylabel=(1,2))")), HasSubstr("2 1 33.33"));
  // With sort=1 the missing values become a level of their own and enter the percentages: 3 of 4
  // is 75.
  EXPECT_THAT(squeezed(run("condense((1;?;?;?), sort=1)")), HasSubstr("* 3 75"));
  EXPECT_EQ(run("condense((?;?))"), "\n2 [100 %] missing values omitted.\n");
}

TEST_F(Condense, ScalesBarsToTheLine) {
  grid column(150, {1});
  column.resize(155, {2});
  set("$x", column);
  const auto blocks = [](int width) {
    return std::ranges::count(run("condense($x, width=" + std::to_string(width) + ")"), '\xDC');
  };
  // 150 counts do not fit in 60 blocks one for one, nor two for one, so a block stands for 3: 150
  // / 3 = 50, and 5 / 3 rounds to 2.
  EXPECT_EQ(blocks(77), 50 + 2);  // room for 60
  EXPECT_EQ(blocks(17), 1);       // for none
}

TEST_F(Condense, ExtremesPreferNumbersAndCountOnlyRowsOfALevel) {
  run("$x := ((1;1;1;2;2;2;3), (9;'a';1;'b';'c';'a';4))");
  // Level 1 holds 9, 'a' and 1, and a number wins over text; level 2 holds only text, so 'c' is
  // its maximum. Level 3 is outside ylabel and must not enter the totals of 6.
  EXPECT_EQ(text_of("condense($x, ylabel=(1,2), xcolumns=2, type=4, data=1)"),
            "1 2 *; 1 9 3; 2 c 3; * 6 6");
  EXPECT_EQ(text_of("condense($x, ylabel=(1,2), xcolumns=2, type=1, data=1)"),
            "1 2 *; 1 1 3; 2 a 3; * 6 6");
  // A median uses numbers only: 9 and 1 give 5, level 2 has none, and the total counts 2 values in
  // 6 rows.
  EXPECT_EQ(text_of("condense($x, ylabel=(1,2), xcolumns=2, type=3, data=1)"),
            "1 2 *; 1 5 3; 2 * 3; * 2 6");
}

TEST_F(Condense, ReturnsListsAndGroups) {
  EXPECT_EQ(text_of("condense((1;2;3;3), sort=1, data=1)"), "3 2; 2 1; 1 1");
  EXPECT_EQ(text_of("condense((1;1;2;2;3), sort=2, data=1)"), "3 1; 2 2; 1 2");
  set("$x", {{1, 5, 7}, {2, 5, 8}, {2, 5, 8}});
  // Without by, only the list of the last y column is returned, here the value 5 three times. With
  // by=3 the lists of both columns are stacked, with the group in the third cell and 0 for levels
  // absent from a group.
  EXPECT_EQ(text_of("condense($x, ycolumn=(1,2), data=1)"), "5 3");
  EXPECT_EQ(text_of("condense($x, ycolumn=(1,2), by=3, data=1)"),
            "1 1 7; 2 0 7; 5 1 7; 1 0 8; 2 2 8; 5 2 8");
  EXPECT_EQ(text_of("condense($x, xcolumns=2, type=5, by=3, data=1)"),
            "1 2 7; 1 5 1; 2 * 0; * 1 1; 1 2 8; 1 * 0; 2 10 2; * 2 2");
  EXPECT_EQ(error_of("condense($x, type=1)"), 25);
}

}  // namespace
}  // namespace durvomat
