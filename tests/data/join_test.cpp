/*
 * Checks join() and the operators ?= and ?-, which all match rows by key. The fixture sets $a and
 * $b anew for each test, with key 2 twice in both, so that the types differ visibly. Other tests
 * bring their own arrays for missing keys, tolerance, key lists and size limits.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

struct Join : engine_test {
  void SetUp() override {
    set("$a", {{3, 30}, {2, 20}, {1, 10}, {2, 21}});
    set("$b", {{2, 7}, {4, 8}, {2, 9}});
  }
};

TEST_F(Join, GivesEachTypesRowsInKeyOrder) {
  // Type 3 is R's merge(a, b, all.x = TRUE).
  EXPECT_EQ(text_of("join($a, $b, type=3)"), "1 10 *; 2 20 7; 2 20 9; 2 21 7; 2 21 9; 3 30 *");
  // Key 2 has two rows on either side, hence 2 * 2 = 4 rows. Type 1 keeps the first pair, type 2
  // the rows of $a without a match, and type 4 puts all matches beside the first row.
  EXPECT_EQ(text_of("join($a, $b)"), "2 20 7; 2 20 9; 2 21 7; 2 21 9");
  EXPECT_EQ(text_of("join($a, $b, type=1)"), "2 20 7");
  EXPECT_EQ(text_of("join($a, $b, type=2)"), "1 10; 3 30");
  EXPECT_EQ(text_of("join($a, $b, type=4)"), "2 20 7 9");
}

TEST_F(Join, SpreadsOverBlocksThatUnmatchedRowsAlsoCount) {
  // Key 5 matches nothing, but its two rows make room for two blocks of two columns, so key 1 gets
  // 6 2 and then a missing block.
  EXPECT_EQ(text_of("join(1, ((1;5;5), (6;7;8), (2;3;4)), type=4)"), "1 6 2 * *");
  run("$c := (1;1;2;2;9), ('b';'a';'b';'b';?), (11;12;13;14;15)");
  // The blocks stand for a, b and missing, in that order. Key 2 has both 13 and 14 in group b, and
  // the later one stays.
  EXPECT_EQ(text_of("join((2;1), $c, type=4, group=2)"), "1 12 11 *; 2 * 14 *");
}

TEST_F(Join, MissingKeysTakePartOnlyOnRequest) {
  run("$x := (?;1;2), (5;6;7)\n$y := (?;1), (8;9)");
  EXPECT_EQ(text_of("join($x, $y, type=3)"), "1 6 9; 2 7 *");
  EXPECT_EQ(text_of("join($x, $y, missing=1)"), "1 6 9; * 5 8");
  // Type 4 matches missing keys without being asked to.
  EXPECT_EQ(text_of("join($x, $y, type=4)"), "1 6 9; * 5 8");
}

TEST_F(Join, ComparesKeysWithinTheToleranceButKeepsIdentifiersApart) {
  EXPECT_EQ(text_of("join((1;'a';'b'), ((1.0000001;'b'), (5;6)))"), "1 5; b 6");
  // The two identifiers differ by about 1.1e-7 of their size, no more than 1 and 1.0000001 roughly
  // do, yet must not match. The value 1 shows that the second row was taken.
  EXPECT_CELLS("join(9000001, ((9000002;9000001), (2;1)))", {{9000001, 1}}, 0);
}

TEST_F(Join, SettlesItsKeyLists) {
  EXPECT_EQ(text_of("join($a, (21,2,5), from=(2,1))"), "2 21 5");
  EXPECT_EQ(text_of("join($a, (21,2,5), to=(2,1))"), "2 21 5");
  // Column 1 of $b serves as both keys, so only the row (2,2) matches.
  EXPECT_EQ(text_of("join(((2;2), (2;3)), $b, to=(1,1))"), "2 2 7; 2 2 9");
  EXPECT_EQ(error_of("join($a, $b, from=(1,2), to=1)"), 55);
  EXPECT_THAT(call("join($a, 1, from=(1,2))"), HasSubstr("values in from"));
  EXPECT_THAT(call("join(1, $b, to=(1,2))"), HasSubstr("values in to"));
  EXPECT_THAT(call("join($a, $b, type=4, group=1)"), HasSubstr("values in group"));
  EXPECT_EQ(error_of("join($a, $b, group=2)"), 25);
  EXPECT_EQ(error_of("join($a)"), 20);
  EXPECT_EQ(error_of("join($a, $b, $b)"), 49);
}

TEST_F(Join, FillsAnArrayToItsLimits) {
  // Key 1 matches 300 times and the other 300 keys stay unmatched, which makes 600 rows. Below,
  // 327 * 100 = 32700 rows still fit, and one unmatched row more is refused.
  EXPECT_EQ(eval("join((1;;301), ones(300,2), type=3)").size(), 600u);
  EXPECT_EQ(eval("join(ones(327,1), ones(100,2))").size(), 32700u);
  EXPECT_EQ(error_of("join((ones(327,1);2), ones(100,2), type=3)"), 39);
  EXPECT_THAT(call("join(1, ones(16378,2), type=4)"), HasSubstr("too many column"));
}

TEST_F(Join, ServesTheKeyOperators) {
  EXPECT_EQ(text_of("(5;1;?;3) ?= (3;?;5;7)"), "3; 5");
  EXPECT_EQ(text_of("(5;4;?;3;1) ?- (3;7)"), "1; 4; 5");
  run("$none := 1 ?= 2");
  EXPECT_EQ(text_of("(2;?;1) ?- $none"), "1; 2");
  for (const char* empty : {"$a ?= $none", "$none ?= $a", "$none ?- $a"}) {
    EXPECT_TRUE(eval(empty).empty()) << empty;
  }
}

}  // namespace
}  // namespace durvomat
