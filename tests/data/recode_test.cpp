/*
 * Checks the ways recode() replaces a value: by pairs (table), by intervals (group), by
 * interpolation (linter) and by a fallback (otherwise). The expected texts show which rule wins
 * when several apply, and what stays as it was.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Recode = engine_test;

TEST_F(Recode, AgreesWithR) {
  load("swiss");
  load("trees");
  // R: table(cut(swiss$Fertility, c(0, 60, 80, 100)))
  EXPECT_CELLS("unique(recode(swiss[?;1], group=((0,60,1);(60,80,2);(80,100,3))), weight=1)",
               {{1, 8}, {2, 29}, {3, 10}});
  // R: approx(Girth[1:6], Volume[1:6], c(8.3, 8.5, 10, 10.8, 11))
  EXPECT_CELLS("recode((8.3,8.5,10,10.8,11), linter=trees[(1,,6); (1,3,?,?,?,?)])",
               {{10.3, 10.3, 14.5764706, 19.7, missing}});
  EXPECT_EQ(labels_of("recode(trees, table=(1,2), columns=2)"), labels_of("trees"));
}

TEST_F(Recode, TriesPairsThenIntervalsThenOtherwise) {
  run("$x := 5, 7, 11, ?, 'a'");
  // 5 also lies in the interval from 0 to 10, but its pair comes first and gives 50; 7 gets 1, and
  // 11 fits neither.
  EXPECT_EQ(text_of("recode($x, table=(5,50), group=(0,10,1))"), "50 1 11 * a");
  EXPECT_EQ(text_of("recode($x, table=((?,0);('a','b')), otherwise=?)"), "* * * 0 b");
  EXPECT_EQ(text_of("recode($x, table=(5,50), otherwise='z', columns=(1,4))"), "50 7 11 z a");
  // With no rule to fail, otherwise changes nothing.
  EXPECT_EQ(text_of("recode($x, otherwise=0)"), "5 7 11 * a");
}

TEST_F(Recode, TakesTheEarliestOfTheEqualPairs) {
  // 1.0000005 passes for 1 and stands first, while 9000002 does not pass for 9000001, whose first
  // pair is the fourth.
  EXPECT_EQ(text_of("recode((1,9000001), table=((1.0000005;1;9000002;9000001;9000001), (1;;5)))"),
            "1 4");
  EXPECT_EQ(eval("recode((1;;32700), table=((32700;;1), (1;;32700)))"), eval("32700;;1"));
}

TEST_F(Recode, InterpolatesOnTheFirstSegmentThatFits) {
  // Two knots share x = 1. The segment ending there comes first, so 1 gives 10 and not 20.
  EXPECT_EQ(text_of("recode((1,1.5,?,-1), linter=((0;1;1;2), (0;10;20;30)), otherwise=9)"),
            "10 25 9 9");
  // The segment from 6 down to 2 takes no value, so 3 is found between 2 and 4, and 5 nowhere.
  EXPECT_EQ(text_of("recode((1,3,5), linter=((6;2;4), (0;10;20)))"), "* 15 *");
  // Adding the whole difference to 1e20 would give 0 in floating point; the end of a segment must
  // come out as 1.
  EXPECT_EQ(text_of("recode(2, linter=((1,1e20); (2,1)))"), "1");
  EXPECT_EQ(error_of("recode(1, linter=(0,0))"), 27);
  EXPECT_EQ(error_of("recode(1, linter=((0,0);(1,?)))"), 27);
  EXPECT_EQ(error_of("recode(1, table=(1,2,3))"), 26);
}

}  // namespace
}  // namespace durvomat
