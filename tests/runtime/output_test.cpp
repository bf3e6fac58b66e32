/*
 * Exercises the text output layer, from single fields through printed matrices and a hand-built
 * table to results gathered by group. Direct calls such as out_int and print add to a text that
 * results() returns, while run() returns what its script lines printed. In the expected texts the
 * byte \xB3 is the column line and \xC5 its crossing with a rule.
 */
#include "runtime/output.h"

#include "platform/console.h"
#include "runtime/groups.h"
#include "runtime/table.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Output = engine_test;

TEST_F(Output, FieldsPadAndCutButKeepANumbersMagnitude) {
  EXPECT_EQ(field_text("ab", 4, justify::left), "ab  ");
  EXPECT_EQ(field_text("ab", 1, justify::right), "a");
  // Whole digits outlast the width, so 12345.678 in width 3 still gives 12345, while 1.375 is cut
  // to 1.3, not rounded.
  EXPECT_EQ(field_value(12345.678, {.width = 3}), "12345");
  EXPECT_EQ(field_value(1.375, {.width = 3}), "1.3");
  EXPECT_EQ(field_value(3.5e9, {.width = 3}), "3.5e9");
  out_int(-1234, 2);
  out_omitted_summary(3, 8, 40);
  EXPECT_EQ(results(), "-12343 [7.5 %] data values and 8 [20  %] missing values omitted.\n");
}

TEST_F(Output, ColumnsShareTheirDecimals) {
  EXPECT_EQ(run("(1.5;2;3.25), ('a';'bb';?), (?;'1/2/2003';?)"),
            " 1.50 a  *         \n"
            " 2.00 bb 01/02/2003\n"
            " 3.25    *         \n");
}

TEST_F(Output, WideTablesComeInPages) {
  EXPECT_EQ(run("%format width=9\n(10,,14);(20,,24)"),
            " 10 11\n 20 21\n 12 13\n 22 23\n 14\n 24\n");
  EXPECT_EQ(run("%format width=2 separ=0\n1234;5"), "1234\n   5\n");
}

TEST_F(Output, ATableHasSeparatorsAndSpecialRows) {
  table t({"Row", 1, "Sum"});
  t.add_row({"a", 1e-7, 0.25});
  // The 1e30 is expected as blanks, like the third cell that the last row leaves out.
  t.add_row({"b", 0.5, 1e30});
  t.add_row({labelled("n:", 2), 3});
  t.style.column_separators = {1};
  t.style.dash_near_zero = t.style.header_row = t.style.summary_row = true;
  t.print();
  EXPECT_EQ(results(),
            " Row\xB3         1  Sum\n"
            "    \xC5               \n"
            " a  \xB3         - 0.25\n"
            " b  \xB3 0.5000000     \n"
            " n:2\xB3         3     \n");
  EXPECT_EQ(t.body()->rows, 3);
}

TEST_F(Output, GroupsAreHeadedAndTheirResultsStacked) {
  set("$d", {{2, 10}, {missing, 20}, {1, 30}, {2.0000002, 40}});
  // Rows with a missing key form no group, and 2.0000002 joins 2. Groups come in ascending order,
  // and the shorter result is filled with missing values when they are stacked.
  arr_set_name(*for_each_group(*arr_find("$d"), 1,
                               [](const row_group& group) {
                                 out_group_header(group);
                                 return arr_from_values(1, group.rows.size(), group.column(2));
                               }),
               "$stacked");
  EXPECT_EQ(results(), "Column 1 = 1\nColumn 1 = 2\n");
  EXPECT_CELLS("$stacked", {{30, missing}, {10, 40}});
}

TEST_F(Output, ATerminalGetsGlyphsAndKeepsUtf8) {
  EXPECT_EQ(con_glyphs("\x10 \xDA\xC4\xBF é"), "► ┌─┐ é");
}

}  // namespace
}  // namespace durvomat
