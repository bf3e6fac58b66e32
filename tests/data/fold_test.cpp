/*
 * Checks the fold function in its three uses: spreading a value column over groups, unfolding
 * columns back into rows, and repeating rows by a count. Each test evaluates expressions in the
 * engine and compares the cells, first with results from R, then on small arrays that show
 * padding, order and missing values. The last test covers refused requests and the size limits.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Fold = engine_test;

TEST_F(Fold, AgreesWithR) {
  load("PlantGrowth");
  load("ToothGrowth");
  // R: unstack(PlantGrowth)[c(1, 10), ]
  EXPECT_CELLS("fold(PlantGrowth)[1,10]", {{4.17, 4.81, 6.31}, {5.14, 4.69, 5.26}});
  EXPECT_EQ(labels_of("fold(PlantGrowth)"), "* * *");
  // R: tapply(len, list(dose, supp), function(x) tail(x, 1))
  EXPECT_CELLS("fold(ToothGrowth, type=1)", {{9.7, 7}, {27.3, 15.5}, {23, 29.5}});
  // R: sapply(split(len, list(dose, supp)), c)[c(1, 10), ]
  EXPECT_CELLS("fold(ToothGrowth, type=2)[1,10]",
               {{15.2, 19.7, 25.5, 4.2, 16.5, 23.6}, {9.7, 27.3, 23, 7, 15.5, 29.5}});
}

TEST_F(Fold, PadsShortGroupsAndLeavesOutRowsWithoutOne) {
  // 1;;5 is the run 1 to 5. The group 'a' holds rows 1, 4 and 5, the group 2 only row 2, and row 3
  // has no group. The number sorts before the text, and its column is padded.
  EXPECT_EQ(text_of("fold((('a';2;?;'a';'a'), (1;;5)), column=2, by=1)"), "2 1; * 4; * 5");
  EXPECT_EQ(text_of("fold(((1;;3), (1;2;2), (1;2;1), (1;2;?)), type=3)"), "1 * * *; * * * 2");
  EXPECT_TRUE(eval("fold(((1;2), ?))").empty());
  EXPECT_TRUE(eval("fold(((1;2), 1, ?), type=1)").empty());
}

TEST_F(Fold, Unfolds) {
  run("$x := (1,2,?,4); (5,6,7,8)");
  EXPECT_EQ(text_of("fold($x, unfold=1, columns=(3,1))"), "* 1; 7 1; 1 2; 5 2");
  // The added columns give the position in the selection and the row: 7 comes from the first
  // selected column, row 2. With missing=1 the missing cell gets no row.
  EXPECT_EQ(text_of("fold($x, unfold=1, columns=(3,1), type=1, missing=1)"), "7 1 2; 1 2 1; 5 2 2");
  EXPECT_EQ(text_of("fold($x[2], unfold=1, type=2, ngroups=2)"), "5 1 1; 6 1 2; 7 2 1; 8 2 2");
  // Folding with the same type undoes the unfolding, including the missing cell.
  EXPECT_EQ(text_of("fold(fold($x, unfold=1, type=3, ngroups=2), type=3)"), text_of("$x"));
  EXPECT_TRUE(eval("fold((?,?), unfold=1, missing=1)").empty());
}

TEST_F(Fold, ExpandsByPositiveWholeCounts) {
  // Counts 2 and 3 repeat the values 1 and 4; the counts 0, 1.5, -1 and missing drop their rows.
  // The count column itself is left out of the result.
  EXPECT_EQ(text_of("fold(((1;;6), (2;0;1.5;3;-1;?), 9), expand=2)"), "1 9; 1 9; 4 9; 4 9; 4 9");
  EXPECT_EQ(eval("fold((7,32700), expand=2)").size(), 32700u);
  EXPECT_TRUE(eval("fold(3, expand=1)").empty());
  EXPECT_TRUE(eval("fold((7,0), expand=2)").empty());
}

TEST_F(Fold, RefusesBadRequests) {
  // Each size is just past a limit: 32700 + 1 rows, 128 times 128 = 16384 columns, and 2 times
  // 16351 = 32702 rows. The count 1e20 must be refused before it is taken for an integer.
  const std::pair<const char*, const char*> cases[] = {
      {"fold((7,(32700;1)), expand=2)", "too many rows"},
      {"fold((7,1e20), expand=2)", "too many rows"},
      {"fold((1, (1;;128), (1;;128)), type=2)", "too many column"},
      {"fold(ones(16351,2), unfold=1)", "|39|"},
      {"fold(1)", "Insufficient columns for type = 0"},
      {"fold((1,2), type=1, by=2)", "2 indicator columns must be specified for type = 1"},
      {"fold((1,2), unfold=1, type=2)", "You must specify ngroups if type = 2 or 3"},
      {"fold((1,2,3), unfold=1, type=3, ngroups=2)", "exact divisor"},
      {"fold((1,2), expand=1, type=1)", "|25|"},
  };
  for (const auto& [line, message] : cases) EXPECT_THAT(call(line), HasSubstr(message)) << line;
}

}  // namespace
}  // namespace durvomat
