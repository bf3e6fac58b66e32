/*
 * Feeds typed lines to %data and checks the array or file that results. type_in must come before
 * the command that reads the lines.
 */
#include "data/text_file_test.h"

namespace durvomat {
namespace {

using InlineData = text_file_test;

TEST_F(InlineData, CellsFillTheRows) {
  // Rows fill across line ends, a final ~ joins two lines, and %data or a short form ends the
  // input. The lines % and %date do not end it: the 3 after them is still read.
  const file_case cases[] = {
      {"1 2\n3 4 5 6\n%data\n7\n", "1 2 3; 4 5 6"},
      {"1 2 3 4 %D 5\n", "1 2 3; 4 * *"},
      {"1,,,2\n", "1 * *; 2 * *"},
      {"1,\n\n,'a b'", "1 * a b"},
      {"1~\n2 * '1/2/95'\n", "12 * 01/02/95"},
      {"1 x 2\n%\n%date\n3\n", "1 3 *"},
      {"%dat\n1\n", ""},
  };
  for (const file_case& c : cases) {
    type_in(c.content);
    run("%data $a columns=3");
    EXPECT_EQ(text_of("$a"), c.expected) << c.content;
  }
}

TEST_F(InlineData, ASyntaxErrorIsShownOnTheConsole) {
  type_in("1 x 2\n");
  // The caret follows 17 blanks, 14 for the prefix and 3 for "1 x", so it stands just past the x.
  EXPECT_THAT(console_of("%data $a"),
              HasSubstr("Syntax Error: 1 x 2\n" + std::string(17, ' ') + "^\n"));
}

TEST_F(InlineData, AFileNameIsWrittenAndRemembered) {
  write_file("x.dat", "old\n");
  type_in("1 2\n");
  run("%data x");
  EXPECT_EQ(read_file("x.dat"), "/nr=2\n/field=(n2)\n 1\n 2\n");
  EXPECT_EQ(read_file("x.bkd"), "old\n");
  EXPECT_TRUE(cells_near(cells_of("x.dat"), {{1}, {2}}));
}

TEST_F(InlineData, TakesAsManyRowsAsAnArrayHolds) {
  const std::string full = repeated("1 2\n", max_rows);
  type_in(full);
  run("%data $a c=2");
  EXPECT_EQ(scalar("rdimen($a)"), max_rows);
  type_in(full + "3\n");
  // One row too many fails the whole command, and $a keeps the rows of the run before.
  EXPECT_EQ(error_of("%data $a c=2"), 39);
  EXPECT_EQ(scalar("rdimen($a)"), max_rows);
}

}  // namespace
}  // namespace durvomat
