/*
 * Checks that unique() keeps the first row for each key in key order, and what weight=1 and
 * index=1 tell about the rows that were merged.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Unique = engine_test;

TEST_F(Unique, AgreesWithR) {
  // The expected weights add up to 32, the number of rows in mtcars: each row is counted once.
  load("mtcars");
  // R: mtcars[!duplicated(cbind(cyl, gear)), ] in key order, and table(cyl, gear)
  EXPECT_CELLS("unique(mtcars, key=(2,10), weight=1)[?; (1,2,10,12)]", {{21.5, 4, 3, 1},
                                                                        {22.8, 4, 4, 8},
                                                                        {26, 4, 5, 2},
                                                                        {21.4, 6, 3, 2},
                                                                        {21, 6, 4, 4},
                                                                        {19.7, 6, 5, 1},
                                                                        {18.7, 8, 3, 12},
                                                                        {15.8, 8, 5, 2}});
  EXPECT_EQ(labels_of("unique(mtcars, weight=1)"), labels_of("mtcars") + " *");
}

TEST_F(Unique, MarksFirstOccurrences) {
  // A first occurrence gets its own row number and a repeat gets missing. Missing cells equal each
  // other, so row 4 is marked and row 5 is not.
  EXPECT_EQ(text_of("unique((5;3;5;?;?), index=1)"), "1; 2; *; 4; *");
  EXPECT_EQ(error_of("unique(1, index=1, weight=1)"), 25);
}

TEST_F(Unique, MergesNearNumbersButNotIdentifiers) {
  EXPECT_EQ(text_of("unique((1;1.0000001), weight=1)"), "1 2");
  // Neighbours differ by about 1.1e-7 of their size, about as little as the two numbers merged
  // above, yet all 32700 must survive.
  EXPECT_EQ(eval("unique(9000000 + (32700;;1))"), eval("9000000 + (1;;32700)"));
}

}  // namespace
}  // namespace durvomat
