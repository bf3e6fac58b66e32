/*
 * Runs the simplex solver on problems chosen to strain it and checks the end state, the objective,
 * the iteration log and the trace on the console. Expected optima come from hand calculation, or,
 * for random problems, from a duality proof computed out of the solver's own x and y. Runs in one
 * test share an lp_state, and options such as LOG and NOREDUCE stay in force on it for later runs.
 * The order of runs inside a test therefore matters.
 */
#include <algorithm>
#include <numeric>
#include <random>

#include "lp/solver_test.h"

namespace hobrantix {
namespace {

using Simplex = solver_test;

// The optima are worked out by hand.
TEST_F(Simplex, FindsTheOptimumOfAwkwardProblems) {
  const struct {
    const char* what;
    const char* input;
    double optimum;
  } cases[] = {
      {"two bound flips", "MAX 1 2 -1 / 1 1 2 1 / 1 L 5 / 1 1 1 2 1 /", 2},
      {"a lone equality that holds at the start",
       "MAX 2 2 / 1 1 / 1 E 0 2 L 3 / 1 1 1 2 -1 / 2 2 1 /", 3},
      {"a column that enters a rounding error above its bound",
       "MAX 2 2 2 / 1 7 2 3 / 1 1 2 2 / 1 L 1 2 E 5 / 1 1 3 2 -1 / 2 1 5 /", 13},
      {"only a small rate blocks",
       "MAX 2 2 / 1 30 / 1 L 5006 2 L -950 / 1 1 4 2 5000 / 2 1 -1000 2 50 /", 37545},
      {"only a small rate leads to feasibility", "MIN 1 1 / 1 1 / 1 G 1 / 1 1 1e-6 /", 1e6},
      {"a tiny step on the row in progress",
       "MAX 2 2 / 1 1 2 1 / 1 G 1 2 L 4 / 1 1 1e10 / 2 1 1 2 1 /", 4},
      {"rounding leaves the blocking slack below zero", "MAX 1 1 / 1 1 / 1 L 1e11 / 1 1 11 /",
       1e11 / 11},
  };
  // The plain pass must come first, because NOREDUCE stays on once it has been given. The inputs
  // start at MAX, so each option text supplies the slash before it.
  for (const std::string options : {"/ ", "NOREDUCE / "}) {
    for (const auto& [what, input, optimum] : cases) {
      EXPECT_EQ(run(options + input), end_state::optimum) << options << what;
      // The tolerance is relative, since the optima run from 2 to about 1e10. It needs positive
      // optima.
      EXPECT_NEAR(objective(), optimum, 1e-9 * optimum) << options << what;
    }
  }
}

// The inverse of this problem comes to hold elements below 1e-9. Column 4 only loosens the rows
// that it is in, so it can grow without end.
TEST_F(Simplex, SmallElementsOfTheInverseCount) {
  // Column 4 gains 20 per unit and has no bound; only columns 3 and 5 have one. A solver that
  // dropped the small elements could see a row block it and report an optimum.
  EXPECT_EQ(run("/ MAX 6 6 2 / 1 2000 2 3000 3 -5 4 20 5 30 6 40 / 3 20 5 2000 / "
                "1 L -1917 2 L -4039 3 G -2940 4 L 6046 5 G 15980 6 L 8970 / "
                "1 1 40 2 1 4 -1000 5 20 / 2 2 1000 3 -20 4 -5000 5 2000 6 5000 / "
                "3 1 -3000 2 50 4 5 / 4 1 -4 2 3000 3 -4 5 4 6 2 / 5 1 20 2 4000 3 4000 6 -20 / "
                "6 1 30 2 20 3 -50 5 4000 6 3 /"),
            end_state::unbounded);
}

TEST_F(Simplex, EndsWithoutAnOptimum) {
  const std::string infeasible = "****** INFEASIBLE ******";
  const std::string unbounded =
      "****** UNBOUNDED ******\n THE VARIABLE 2 CAN ENTER AT AN UNLIMITED LEVEL";
  const std::string full = "\n THE MAXIMUM SIZE OF INVERSE HAS EXCEEDED";
  // In order: x1 <= 1 against x1 >= 2, a negative right-hand side, a negative bound, x1 <= 1 + x2
  // with x2 free to grow, and an ITRMAX of 1. The last two need 101 active rows, one more than the
  // inverse holds.
  const std::pair<std::string, std::string> cases[] = {
      {"/ MAX 2 1 / 1 1 / 1 L 1 2 G 2 / 1 1 1 / 2 1 1 /", "\n" + std::string(24, ' ') + infeasible},
      {"/ MAX 1 1 / 1 1 / 1 L -2 / 1 1 1 /", infeasible},
      {"/ MAX 1 1 1 / 1 1 / 1 -2 / 1 L 4 / 1 1 1 /", infeasible},
      {"/ MAX 1 2 / 1 1 / 1 L 1 / 1 1 1 2 -1 /", "\n" + std::string(24, ' ') + unbounded},
      {"/ MAX 1 1 0 1 / 1 1 / 1 L 4 / 1 1 1 /", "\n THE MAXIMUM NO OF ITERATIONS HAS BEEN REACHED"},
      {diagonal_problem(101), full},
      {diagonal_problem(101, "MIN", "G"), full},
  };
  for (const auto& [input, banner] : cases) {
    run(input);
    EXPECT_THAT(report, HasSubstr(banner + "\n\n")) << input;
    // This drops the line break that some banners start with. From the others it takes a star, and
    // the rest still matches the end of the console.
    EXPECT_THAT(console, EndsWith(banner.substr(1))) << input;
    EXPECT_EQ(solution, "") << input;
  }
}

TEST_F(Simplex, TakesAHundredActiveRowsAndTracesIteration48) {
  EXPECT_EQ(run(diagonal_problem(100)), end_state::optimum);
  EXPECT_EQ(objective(), 100);
  std::string slots;
  // When row 48 is added, 47 rows are active, and the trace has a line for each of them.
  for (int l = 1; l <= 47; ++l) slots += "\n in first for " + std::to_string(l);
  EXPECT_THAT(console,
              HasSubstr("\n 47  47\n    48\n out chbsis\n out chbsis\n out reduce\n out chslck"
                        "\n out isopt\n 48  48\n out newvec\n out seeky\n before function60"
                        "\n in fun60 \n before addcon\n in addcon\n after size1 > mxsize"
                        "\n after i =" +
                        slots + "\n after 1st for\n out addcon\n    49\n 49  49\n"));
}

TEST_F(Simplex, TracesARowAddedInIteration321) {
  // 320 bound flips; then row 2 blocks the last column.
  run("/ MAX 2 321 -1 / " + for_each_number(321, [](auto j) { return j + " 1"; }) +
      "/ 1 L 1 2 L 0.5 / 1 / 2 321 1 /");
  // Columns 1 to 320 are in no row, so each goes to its bound of 1 in an iteration of its own.
  // Column 321 is stopped at 0.5, before its bound.
  EXPECT_THAT(console, HasSubstr("  321\n after 2nd for\n before slacki\n before iseffi\n   322"));
}

TEST_F(Simplex, NoreduceKeepsEveryRowActive) {
  run("NOREDUCE " + small_problem);
  // The row is EFF in spite of its slack of 6 and a multiplier of 0. Without the option, rows with
  // slack are listed as NEF.
  EXPECT_EQ(row(2), "LE 6.000 0.000 6.000 EFF 0.00 100000000006.00");

  // Row 101 finds no room, which matters only if it is violated.
  const auto tall_problem = [](const std::string& last_sign) {
    return "/ MAX 101 1 / 1 1 / " + for_each_number(100, [](auto i) { return i + " L 5"; }) +
           "101 " + last_sign + " / " + for_each_number(101, [](auto i) { return i + " 1 1 /"; });
  };
  // NOREDUCE is still on from the first run, so the hundred rows x1 <= 5 fill the inverse. The
  // optimum x1 = 5 satisfies x1 <= 6, and row 101 needs no place. The start x1 = 0 violates x1 >=
  // 1, and the row would have to be added.
  EXPECT_EQ(run(tall_problem("L 6")), end_state::optimum);
  EXPECT_EQ(run(tall_problem("G 1")), end_state::inverse_full);
}

// Min 2 x1 + 3 x2 with x1 <= 9, x1 + x2 >= 4 and the bound x1 <= 1, followed by hand: row 2 is
// added, the cheaper column goes to its bound, and the other makes up the rest.
TEST_F(Simplex, LogsEveryIterationFromThenOn) {
  const std::string input = "/ MIN 2 2 1 / 1 2 2 3 / 1 1 / 1 L 9 2 G 4 / 1 1 1 / 2 1 1 2 1 /";
  const std::string header =
      "\n Itr. IST. Xin Xout  row size negi negr Dr. XKP Objective     yA-c      Xnew\n";
  // The solver maximizes the negated cost, so the objective is logged as -2 at x = (1, 0) and as
  // -2 - 3 * 3 = -11 at x = (1, 3).
  const std::string lines[] = {
      "\n     1  0    3    0    0    1    0    2   0   0     0.000     0.000     0.000 ",
      "\n     2  0    1    1   -1    1    1    0  -1   1    -2.000     2.000     1.000 ",
      "\n     3  0    2    4    1    1    0    0   0   1   -11.000     3.000     3.000 "};
  const std::string log = header + lines[0] + "c" + lines[1] + "c" + lines[2] + "c\n";

  run("LOG " + input);
  EXPECT_THAT(report, HasSubstr(log));
  EXPECT_EQ(console, header + lines[0] + "\n     2" + lines[1] + "\n     3" + lines[2] +
                         "\n 1  0\n" + std::string(25, ' ') + "****** OPTIMUM ******");
  // The same input without LOG is logged again.
  run(input);
  EXPECT_THAT(report, HasSubstr(log));
  EXPECT_THAT(console, HasSubstr("\n 2  0\n"));  // the pricing passes are counted on
}

TEST_F(Simplex, EveryitrLastsUntilALargeProblem) {
  const auto reports = [&](const std::string& input) {
    run(input);
    int count = 0;
    for (auto at = report.find("PRIMAL"); at != report.npos; at = report.find("PRIMAL", at + 1)) {
      ++count;
    }
    return count;
  };
  // The counts are the steps plus two: 1 + 2 here, and 10 + 2 for the diagonal problem, which no
  // longer names the option. The problem with 20 columns turns it off even though it asks for it,
  // and it stays off for the next run.
  EXPECT_EQ(reports("EVERYITR LOG " + small_problem), 3);
  EXPECT_THAT(report, Not(HasSubstr(" c\n")));
  // The reports before the optimum have no Limit columns.
  EXPECT_GT(report.find("Limit"), report.find("OPTIMUM"));
  EXPECT_EQ(reports(diagonal_problem(10)), 12);
  EXPECT_EQ(reports("EVERYITR / MAX 1 20 / 1 1 / 1 L 1 / 1 1 1 /"), 1);
  EXPECT_EQ(reports(small_problem), 1);
}

// A problem with all three row types that is feasible, and bounded by the bounds of its columns.
std::string random_problem(std::mt19937& random) {
  // Both ends are included. Remainders of the raw engine give the same problems with every
  // standard library, which its distributions would not.
  const auto draw = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  const int m = draw(1, 12), n = draw(1, 12);
  std::ostringstream costs, bounds, sides, rows;
  std::vector<int> point(n + 1);
  for (int j = 1; j <= n; ++j) {
    // This point is kept feasible: no bound lies below it, and the right-hand sides are built
    // around its activity.
    point[j] = draw(0, 3);
    costs << j << " " << draw(-9, 9) << " ";
    bounds << j << " " << point[j] + draw(0, 4) << " ";
  }
  for (int i = 1; i <= m; ++i) {
    int activity = 0;
    rows << i << " ";
    for (int j = 1; j <= n; ++j) {
      const int a = draw(-4, 6);
      activity += a * point[j];
      rows << j << " " << a << " ";
    }
    rows << "/ ";
    const int type = draw(-1, 1);
    // With an activity of 7 and a draw of 3, the row becomes G 4, E 7 or L 10, so the point
    // satisfies it in each case.
    sides << i << " "
          << "GEL"[type + 1] << " " << activity + type * draw(0, 5) << " ";
  }
  return "/ MAX " + std::to_string(m) + " " + std::to_string(n) + " 1 500 / " + costs.str() + "/ " +
         bounds.str() + "/ " + sides.str() + "/ " + rows.str();
}

// By duality, a feasible x is optimal if a y of the right signs bounds the objective at c . x.
void expect_proof_of_optimality(const lp_problem& problem, const lp_basis& basis) {
  constexpr double tolerance = 1e-5;
  double primal = 0, dual = 0;
  // Starts as the costs and ends as c - yA, what a unit of each column gains after paying for the
  // rows it uses.
  per_column<double> gain = problem.cost;
  for (int i = 1; i <= problem.m; ++i) {
    double slack = problem.rhs[i];
    for (const auto& [j, a] : problem.elements(i)) {
      slack -= a * basis.x[j];
      gain[j] -= a * basis.y[i];
    }
    EXPECT_NEAR(basis.slack[i], slack, tolerance);
    EXPECT_GE(slack_margin(problem.rowtype[i], slack), -tolerance);
    // An L row may only have y >= 0 and a G row y <= 0, or y * rhs would not bound the objective.
    // For an equality, any sign will do.
    EXPECT_GE(problem.rowtype[i] * basis.y[i], -tolerance);
    dual += problem.rhs[i] * basis.y[i];
  }
  for (int j = 1; j <= problem.n; ++j) {
    EXPECT_TRUE(basis.x[j] >= 0 && basis.x[j] <= problem.bound[j]);
    EXPECT_NEAR(basis.dj[j], -gain[j], tolerance);
    primal += problem.cost[j] * basis.x[j];
    // A column with a positive gain can add at most that gain times its bound, and one with a
    // negative gain adds nothing at x = 0. With the rows' share this is an upper limit for every
    // feasible x, and meeting it proves the optimum.
    dual += std::max(gain[j], 0.0) * problem.bound[j];
  }
  EXPECT_NEAR(basis.objective, primal, tolerance);
  EXPECT_NEAR(basis.objective, dual, tolerance);
}

TEST_F(Simplex, RandomProblemsEndAtAProvenOptimum) {
  std::mt19937 random(1);
  for (int round = 0; round < 600; ++round) {
    // The NOREDUCE rounds come last because the option would carry over to any plain round after
    // them.
    const std::string input = (round < 400 ? "" : "NOREDUCE ") + random_problem(random);
    SCOPED_TRACE(input);
    ASSERT_EQ(run(input), end_state::optimum);
    expect_proof_of_optimality(problem, state->basis);
  }
}

}  // namespace
}  // namespace hobrantix
