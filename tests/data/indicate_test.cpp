/*
 * Checks both uses of indicate(): turning values into 0/1 columns and, with level=1, listing the
 * combinations of a factorial table. Expressions go to the engine as text, and the cells, labels
 * or failure that come back are compared.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Indicate = engine_test;

TEST_F(Indicate, AgreesWithR) {
  load("mtcars");
  // R: colSums(model.matrix(~ 0 + factor(gear):factor(cyl), mtcars))
  EXPECT_CELLS("ones(1,32) # indicate(mtcars, column=(2,10))", {{1, 8, 2, 2, 4, 1, 12, 0, 2}});
  EXPECT_EQ(labels_of("indicate(mtcars, column=2)"), "cyl=4 cyl=6 cyl=8");
  EXPECT_EQ(labels_of("indicate(mtcars, column=(8,9))"), "* * * *");
}

TEST_F(Indicate, AMissingValueBlanksItsRow) {
  EXPECT_EQ(text_of("indicate(3;1;3;?)"), "0 1; 1 0; 0 1; * *");
  // The 1 in the second column still counts as a value although its row is blanked, so (1,2) gives
  // 0 1 and not a single 1.
  EXPECT_EQ(text_of("indicate(((?;1;1), (1;2;?)), column=(1,2))"), "* *; 0 1; * *");
}

TEST_F(Indicate, CountsItsColumnsWithoutOverflow) {
  // Four columns of 256 values ask for 256^4 = 2^32 combinations, which 32 bits would turn into 0.
  // The fifth column holds no value, so the true product is 0 and the result empty.
  run("$x := ((1;;256) # ones(1,4)), ?");
  EXPECT_THAT(call("indicate($x, column=(1,,4))"), HasSubstr("too many column"));
  EXPECT_TRUE(eval("indicate($x, column=(1,,5))").empty());
}

TEST_F(Indicate, WritesFactorialTables) {
  EXPECT_EQ(text_of("indicate((2;3), level=1)"), "1 1; 1 2; 1 3; 2 1; 2 2; 2 3");
  EXPECT_EQ(text_of("indicate((2,1,2), level=1)"), "1 1 1; 1 1 2; 2 1 1; 2 1 2");
  EXPECT_EQ(eval("indicate(16350, level=1)").size(), 16350u);
  EXPECT_THAT(call("indicate(16351, level=1)"), HasSubstr("dimension out of range"));
  EXPECT_THAT(call("indicate(2.5, level=1)"), HasSubstr("non integer or out of range"));
  EXPECT_EQ(error_of("indicate(ones(2,2), level=1)"), 55);
  EXPECT_EQ(error_of("indicate(2, level=1, column=1)"), 25);
}

}  // namespace
}  // namespace durvomat
