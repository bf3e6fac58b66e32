/*
 * Checks the printed report of solved problems, first its exact text and then the numbers in it.
 * The layout tests compare whole stretches of output, including the ^C^ marks and the blanks. The
 * ranging tests use column() and row() of the fixture, which drop the marks and squeeze the
 * blanks, so they depend on values and not on spacing. Expected ranges say how far a cost or a
 * right-hand side can move before the solution changes its structure, with 1e11 standing for no
 * limit.
 */
#include "lp/solver_test.h"

namespace hobrantix {
namespace {

using Report = solver_test;
using Ranging = solver_test;

std::string gap(int count) { return std::string(count, ' '); }

// Max 3 x1 + 5 x2 with x1 + x2 <= 4, x1 >= -6 and the bound x1 <= 2, with the given ITRMAX.
std::string layout_problem(const std::string& limit) {
  // The limit is the fourth number after MAX. "0" asks for the default and "1" stops the solver
  // after one iteration.
  return "/ MAX 2 2 1 " + limit + " / 1 3 2 5 / 1 2 / 1 L 4 2 G -6 / 1 1 1 2 1 / 2 1 1 /";
}

TEST_F(Report, LayoutAtAnOptimum) {
  run(layout_problem("0"));
  // The search skips the listing of sizes, which ends with IRMAX = 1. At x = (0, 4) row 1 has y =
  // 5, so column 1 has yA-c = 5 - 3 = 2 and its cost may rise to 5. An unlimited rise is added to
  // the value, as in 100000000004.00 for a right-hand side of 4, but an unlimited fall prints as
  // -1e11 itself.
  EXPECT_EQ(
      report.substr(report.find("1.\n\n") + 3),
      "\n" + gap(23) + "****** OPTIMUM ******\n\n\n" + gap(16) +
          "Value of maximand = ^C^           20.00000000\n\n" + gap(31) + "PRIMAL SOLUTION\n" +
          gap(62) + "^C^^C^^C^^C^^C^^C^^C^Lower^C^     Upper^C^\nVariable^C^" + gap(53) +
          "^C^^C^^C^^C^^C^^C^Limit^C^     Limit^C^\n"
          "j^C^    Name^C^      C[J])^C^       X[J]^C^    Bound[J]^C^   yA-C^C^  Status ^C^"
          " of C^C^      of C^C^\n^C^\n"
          "\n  1 ^C^          ^C^      3.000 ^C^       0.000 ^C^     2.0 ^C^      2.000 ^C^ Dn ^C^"
          " -100000000000.000 ^C^     5.000 ^C^"
          "\n  2 ^C^          ^C^      5.000 ^C^       4.000 ^C^      0.000 ^C^ Bs ^C^"
          "     3.000 ^C^ 100000000005.000 ^C^ \n\n\n" +
          gap(30) + "Dual Solution^C^\nConstraints.^C^" + gap(53) +
          "^C^^C^^C^^C^^C^^C^Limit^C^      Limit^C^\n"
          "i^C^   Name^C^   Sign^C^        Yi^C^    Slack^C^\n"
          "\n  1 ^C^          ^C^ LE ^C^      4.000 ^C^      5.000 ^C^      0.000 ^C^ EFF ^C^"
          "       0.00 ^C^ 100000000004.00 ^C^"
          "\n  2 ^C^          ^C^ GE ^C^     -6.000 ^C^      0.000 ^C^     -6.000 ^C^ NEF ^C^"
          " -100000000000.00 ^C^       0.00 ^C^"
          "\n\n   2 ^C^ Simplex Iterations ^C^\n");
  EXPECT_EQ(solution, "       0.000       4.000");
}

TEST_F(Report, LayoutWithoutAnOptimum) {
  // One iteration already reaches x = (0, 4), so the values equal those above. Optimality is not
  // yet established, and the Limit columns are left out.
  run("INVERSE " + layout_problem("1"));
  EXPECT_EQ(
      report.substr(report.find("20.00000000")),
      "20.00000000\n\n\n" + gap(28) +
          "PRIMAL SOLUTION\n\nVariable\n"
          "j^C^     Name^C^      C[J]^C^       X[J]^C^    Bound[J]^C^   yA-C^C^  Status ^C^\n^C^\n"
          "\n  1 ^C^          ^C^     3.000 ^C^       0.000 ^C^     2.0 ^C^      2.000 ^C^ Dn ^C^"
          "\n  2 ^C^          ^C^      5.000 ^C^       4.000 ^C^      0.000 ^C^ Bs ^C^\n\n\n" +
          gap(28) +
          "Dual Solution^C^\nConstraints.^C^\n"
          "i^C^   Name^C^   Sign^C^        Yi^C^    Slack^C^\n\n"
          "\n  1 ^C^          ^C^ LE ^C^      4.000 ^C^      5.000 ^C^      0.000 ^C^ EFF ^C^"
          "\n  2 ^C^          ^C^ GE ^C^     -6.000 ^C^      0.000 ^C^     -6.000 ^C^ NEF ^C^");
}

TEST_F(Report, ListsTheMatrixInBlocks) {
  run("A " + small_problem);
  // Elements are numbered through all rows, with their columns beneath. Row 1 has elements 1 and
  // 2, so row 2 starts at element 3.
  EXPECT_THAT(
      report,
      HasSubstr("\n The nonzero elements of the a matrix followed by their column labels ...^C^\n"
                "      1 ^C^         2 ^C^         3 ^C^   ^C^\n"
                "   1.00 ^C^      1.00 ^C^      1.00 ^C^   \n"
                "      1 ^C^         2 ^C^         1 ^C^   \n"
                "In the above list Row number ...^C^\n"
                "      1 ^C^         2 ^C^   ^C^\n Starts at element number^C^\n"
                "      1 ^C^         3 ^C^   \n"));
  // Fifteen elements and fifteen rows need a second block each: the elements after the tenth, the
  // row starts after the fourteenth.
  run("A " + diagonal_problem(15));
  EXPECT_THAT(report, HasSubstr("     10 ^C^   \n\n     11 ^C^   "));
  EXPECT_THAT(report, HasSubstr("     14 ^C^   \n row starting points continued.^C^\n"
                                "     15 ^C^        15 ^C^   \n"));
}

// Values, marginals and ranges of the active rows from glpsol 5.0 --ranges.
TEST_F(Ranging, MinimumWithEveryKindOfRowAndColumn) {
  // At x = (3, 3, 0, 2) the cost is 12 + 9 - 2 = 19. The multipliers agree: 7 * 1 + 8 * 2 is 23,
  // less yA-c = 2 times the bound 2 of column 4.
  run("/ MIN 4 4 1 / 1 4 2 3 3 9 4 -1 / 4 2 / 1 G 7 2 G 9 3 E 8 4 L 20 / "
      "1 1 2 2 1 3 1 4 -1 / 2 1 1 2 3 3 2 / 3 1 1 2 1 4 1 / 4 1 1 4 1 /");
  EXPECT_THAT(report, HasSubstr("\n\t\t   Value of minimand = ^C^           19.00000000\n"));
  EXPECT_EQ(column(1), "4.000 3.000 -0.000 Bs 3.000 5.000");
  EXPECT_EQ(column(2), "3.000 3.000 -0.000 Bs 2.333 4.000");
  EXPECT_EQ(column(3), "9.000 0.000 -8.000 Dn 1.000 100000000000.000");
  // Only a column with a bound has a cell for it, so this line has one cell more than the others.
  EXPECT_EQ(column(4), "-1.000 2.000 2.0 2.000 Up -100000000000.000 1.000");
  EXPECT_EQ(row(1), "GE 7.000 1.000 0.000 EFF 4.00 8.50");
  EXPECT_EQ(row(2), "GE 9.000 -0.000 -3.000 NEF -100000000000.00 12.00");
  EXPECT_EQ(row(3), "EQ 8.000 2.000 0.000 EFF 7.40 11.00");
  EXPECT_EQ(row(4), "LE 20.000 -0.000 15.000 NEF 5.00 100000000000.00");
}

TEST_F(Ranging, ColumnFixedAtZeroAndRedundantEquality) {
  // Column 1 can't leave 0 whatever its cost, so its range has no ends. Row 2 demands x1 = 0,
  // which no other right-hand side allows, so its range is a single point.
  run("/ MAX 2 2 1 / 1 9 2 1 / 1 0 / 1 L 4 2 E 0 / 1 1 1 2 1 / 2 1 1 /");
  EXPECT_THAT(column(1), EndsWith("Dn -100000000000.000 100000000000.000"));
  EXPECT_EQ(row(2), "EQ 0.000 0.000 0.000 NEF 0.00 0.00");
}

TEST_F(Ranging, SmallRatesLimitARange) {
  // x1 = b / 1e6 reaches its bound 2 at b = 2e6, and x2 takes over when c1 / 1e6 < c2.
  run("/ MAX 1 2 1 / 1 3e6 2 1 / 1 2 / 1 L 1e6 / 1 1 1e6 2 1 /");
  EXPECT_THAT(row(1), EndsWith("EFF 0.00 2000000.00"));
  EXPECT_THAT(column(1), HasSubstr("Bs 1000000.000 "));
}

TEST_F(Ranging, NonconstrainingRowShowsItsActivityAndLimitsNothingNearby) {
  // Max x1 with a free row 2 x1, x1 <= 4 and x1 <= 50.
  run("/ MAX 3 1 / 1 1 / 1 L 1e11 2 L 4 3 L 50 / 1 1 2 / 2 1 1 / 3 1 1 /");
  EXPECT_EQ(row(1), "NC 8.000 0.000 8.000 NEF 0.00 100000000000.00");
  EXPECT_THAT(row(2), EndsWith("EFF 0.00 50.00"));
  EXPECT_THAT(report, HasSubstr("^C^\n NC rows are nonconstraining and both the b & t slack elemets"
                                " - the sum of Ax for the row ^C^\n\n"));
}

}  // namespace
}  // namespace hobrantix
