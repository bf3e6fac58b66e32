/*
 * Checks the order sort() gives to mixed kinds of cells, to ties and to large arrays. Where two
 * routes exist, sort() and unique() must agree on both.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Sort = engine_test;

TEST_F(Sort, AgreesWithR) {
  load("mtcars");
  // R: mtcars[order(cyl, mpg), c(1, 2, 4)][c(1, 2, 3, 12, 32), ]
  EXPECT_CELLS("sort(mtcars, key=(2,1))[(1,2,3,12,32); (1,2,4,?,?)]",
               {{21.4, 4, 109}, {21.5, 4, 97}, {22.8, 4, 93}, {17.8, 6, 123}, {19.2, 8, 175}});
  EXPECT_EQ(labels_of("sort(mtcars)"), labels_of("mtcars"));
}

TEST_F(Sort, KeepsTiesInOrderAndReversesEverything) {
  run("$x := ('a';2;?;'B';2.0000002;-1), (1;;6)");
  // Numbers come before text, capitals before small letters, and missing last. 2 and 2.0000002
  // tie, so rows 2 and 5 keep their order; reverse=1 below mirrors even that.
  EXPECT_EQ(text_of("sort($x, key=1)"), "-1 6; 2 2; 2 5; B 4; a 1; * 3");
  EXPECT_EQ(text_of("sort($x, key=(1,1), reverse=1)"), "* 3; a 1; B 4; 2 5; 2 2; -1 6");
  EXPECT_EQ(text_of("sort(((2e-7;1e-7;-1), (1;2;3)), key=1)[?;2]"), "3; 1; 2");
  EXPECT_EQ(error_of("sort($x, key=3)"), 27);
}

// Many rows with few keys of plain numbers take a faster route, which a fifth key rules out.
TEST_F(Sort, OrdersManyRowsAlikeOnEitherRoute) {
  for (const std::string odd : {"-7e20", "?", "0 * -1", "1.0000002", "'a'", "'1/1/2000'"}) {
    run("$i := 1;;600");
    // The keys take 5 and 13 values, at most 65 pairs for 600 rows, so there are many ties. The $i
    // columns show whether these keep their order.
    run("$x := modula($i * 7, 5) - 2, (modula($i * 11, 13) - 6) / 4, $i, $i, $i");
    run("$x := (" + odd + ", 1, 0, 0, 0); $x; (1, " + odd + ", 0, 0, 0); (?, ?, 0, 0, 0)");
    // Repeating key 2 leaves the order alone but makes five keys, which forces the slower route.
    EXPECT_EQ(text_of("sort($x, key=(1,2))"), text_of("sort($x, key=(1,2,2,2,2))")) << odd;
    EXPECT_EQ(text_of("unique($x, key=(1,2), weight=1)"),
              text_of("unique($x, key=(1,2,2,2,2), weight=1)"))
        << odd;
  }
}

TEST_F(Sort, OrdersAFullColumnOfLargeIdentifiers) {
  // 7 and 32700 share no factor, so the products modulo 32700 are a permutation of 0 to 32699.
  EXPECT_EQ(eval("sort(9000000 + modula((1;;32700) * 7, 32700))"), eval("9000000 + (0;;32699)"));
}

}  // namespace
}  // namespace durvomat
