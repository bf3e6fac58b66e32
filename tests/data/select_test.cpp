/*
 * Checks which rows and columns select() keeps under a condition, what else= puts in place of the
 * others, and how columns of unequal length are filled up.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Select = engine_test;

TEST_F(Select, AgreesWithR) {
  load("swiss");
  // R: subset(swiss, Education > 20)[, c(1, 4)]
  run("$s := select(swiss, condition=swiss[?;4] > 20)");
  EXPECT_CELLS("$s[?; (1,4)]", {{55.7, 28}, {64.4, 32}, {35, 53}, {44.7, 29}, {42.8, 29}});
  EXPECT_EQ(labels_of("$s"), labels_of("swiss"));
  EXPECT_EQ(labels_of("select(0, condition=1, else=swiss)"), labels_of("swiss"));
}

TEST_F(Select, DropsOrReplaces) {
  run("$x := (1;2;3), (4;5;6)");
  // Only a missing condition drops a row; 0 keeps it as 1 does.
  EXPECT_EQ(text_of("select($x, condition=(0;?;1))"), "1 4; 3 6");
  EXPECT_EQ(text_of("select($x, condition=(1;?;1), else=(8,9))"), "1 4; 8 9; 3 6");
  // A condition of one row chooses columns, and one that is too short, as below, ends the result
  // at its last row.
  EXPECT_EQ(text_of("select($x, condition=(?,1))"), "4; 5; 6");
  EXPECT_EQ(text_of("select($x, condition=(1;1))"), "1 4; 2 5");
  EXPECT_TRUE(eval("select($x, condition=?)").empty());
  EXPECT_TRUE(eval("select($x, condition=(?;?))").empty());
  EXPECT_EQ(error_of("select($x)"), 58);
}

TEST_F(Select, PadsToTheLongestColumn) {
  run("$x := (1;2;3), (4;5;6)");
  // Each column closes its own gaps: 1 and 3 remain in the first, 5 in the second, and the shorter
  // one is padded at the end.
  EXPECT_EQ(text_of("select($x, condition=((1;?;1), (?;1;?)))"), "1 5; 3 *");
  // A column with nothing left keeps its place as long as another has cells.
  EXPECT_EQ(text_of("select($x, condition=((?;?;?), (?;1;1)))"), "* 5; * 6");
}

}  // namespace
}  // namespace durvomat
