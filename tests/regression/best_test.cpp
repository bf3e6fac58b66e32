/*
 * Runs the best command, which selects regression subsets, on small data sets and compares its
 * table with reference sums of squares. A test loads or sets its data, builds the command as text,
 * and reads back whole tables or, through part, chosen rows and columns counted from 1. With
 * data=1 the result comes as numbers, and column 2 holds the residual sum of squares on which the
 * comparisons mainly rest.
 */
#include "regression/model_test.h"

namespace durvomat {
namespace {

using Best = model_test;
IN_BOTH_PRECISIONS(Best);

// The expected sums of squares are those of R's lm on every subset.

TEST_P(Best, ListsTheBestOfEachSize) {
  load("cement");
  const double m = missing;
  // A row holds the number of coefficients with the constant, the sum of squares, Cp, a
  // probability and the chosen columns, padded with missing. Cp is RSS / s^2 - n + 2p: s^2 =
  // 47.8636394 / 8 = 5.98295, so columns 1, 2 and 4 give 8.018 - 13 + 8 = 3.018.
  EXPECT_CELLS("best(cement, y=5, type=4, nbest=2, data=1)",
               {{2, 883.866917, 138.730833, 1.52851547e-06, 4, m, m, m},
                {2, 906.336344, 142.486407, 1.33607959e-06, 2, m, m, m},
                {3, 57.9044832, 2.6782416, 0.460376049, 1, 2, m, m},
                {3, 74.7621122, 5.49585082, 0.15623612, 1, 4, m, m},
                {4, 47.9727294, 3.01823347, 0.895558779, 1, 2, 4, m},
                {4, 48.1106141, 3.04127972, 0.843518169, 1, 2, 3, m},
                {5, 47.8636394, 5, 1, 1, 2, 3, 4}});
  EXPECT_CELLS("best(cement, y=5, weight=4, noconstant=1, type=4, data=1)",
               {{1, 130469.112, 25.6642217, 0.000893782485, 2, m, m},
                {2, 100856.672, 19.3425813, 0.00129259265, 1, 2, m},
                {3, 35584.8578, 3, 1, 1, 2, 3}});
}

TEST_P(Best, PruningLosesNoSubset) {
  load("mtcars");
  grid sums(1);
  // Three subsets for each size from 1 to 9 and the single full one make 28 sums, gathered into
  // one row for the comparison.
  for (const auto& row : eval("best(mtcars, type=4, size=10, nbest=3, data=1)")) {
    sums[0].push_back(row[1]);
  }
  EXPECT_FIGURES(
      sums, {{278.321938, 308.334235, 317.158689, 191.171966, 195.047755, 195.463632, 169.28593,
              176.62052,  177.399549, 160.06646,  161.249986, 166.00986,  153.437807, 156.751949,
              156.83927,  150.093255, 150.460412, 150.991113, 148.528285, 149.089856, 149.447769,
              147.842824, 148.094443, 148.113856, 147.574301, 147.654556, 147.901099, 147.49443}});
}

TEST_P(Best, EachSearchTakesItsOwnPath) {
  load("cement");
  // Backward drops x3, x4, x1; forward adds x4, x1, x2; stepwise then lets x4 go.
  const std::pair<const char*, grid> cases[] = {
      {"type=0", {{883.866917}, {57.9044832}, {47.9727294}}},
      {"type=1", {{883.866917}, {74.7621122}, {47.9727294}}},
      {"type=2", {{883.866917}, {57.9044832}, {47.9727294}}},
      {"type=3", {{883.866917}, {57.9044832}, {47.9727294}}},
      {"type=3, fin=6", {{883.866917}, {74.7621122}, {47.9727294}}},     // x2 has F = 5.03
      {"type=3, fout=1.8", {{883.866917}, {74.7621122}, {47.9727294}}},  // x4 has F = 1.86
      {"type=3, fin=22.7", {{883.866917}, {74.7621122}, {47.9727294}}},  // x4 has F = 22.80
      {"type=3, fin=22.9", {{883.866917}, {175.738005}, {73.8145510}}}};
  // By default stepwise drops x4 once x2 is in, as its F is (57.904 - 47.973) / (47.973 / 9) =
  // 1.86. That uncovers x1 with x2 at 57.90, which replaces the 74.76 of x1 with x4. Where fin
  // keeps x2 out or fout keeps x4 in, 74.76 stays.
  for (const auto& [search, sums] : cases) {
    const std::string line = "best(cement, y=5, x=(4,3,2,1), data=1, " + std::string(search) + ")";
    EXPECT_FIGURES(part(line, {1, 2, 3}, {2}), sums) << search;
  }
  EXPECT_FIGURES(part("best(cement, y=5, type=3, fin=22.7, data=1)", {3}, {2}), {{47.9727294}});
  // Only four subsets of one column exist, fewer than the five asked for.
  EXPECT_EQ(eval("best(cement, y=5, type=1, nbest=5, size=1, data=1)").size(), 4);

  load("attitude");
  EXPECT_FIGURES(part("best(attitude, type=2, data=1)", {2}, {2, 5, 6}), {{1254.64897, 2, 4}});
}

TEST_P(Best, KeepsInvariablesInAndOutOfTheTable) {
  load("cement");
  run("%decimal 2");
  // Column 4 is in each model and counts towards size and #vars, but the rows leave it out: 3 is
  // the constant, x4 and x1, with the 74.76 of columns 1 and 4 above.
  EXPECT_EQ(squeezed(run("best(cement, y=5, invariables=4, size=3, type=4)")),
            "\nExhaustive Search with constant and 13 observations\n"
            "#vars RSS Cp Prob 3 4\n\n"
            "3 74.76 5.50 0.16 1\n"
            "4 47.97 3.02 0.90 1 2\n");
}

TEST_P(Best, SurvivesDegenerateData) {
  load("cement");
  run("$c := cement\n$copy := $c[? ; 1], $c\n$exact := $c[? ; (1,2,3)], ($c[? ; 2] * 2)");
  for (const char* type : {"0", "1", "2", "3", "4"}) {
    const std::string search = std::string(", data=1, type=") + type + ")";
    // Column 1 of $copy repeats column 2, so the fifth covariate cannot lower the sum that four
    // already reach.
    EXPECT_FIGURES(part("best($copy, y=6" + search, {2, 4, 5}, {2}),
                   {{57.9044832}, {47.8636394}, {47.8636394}})
        << type;
    EXPECT_TRUE(
        cells_near(part("best($exact, y=4" + search, {3}, {2, 3, 4}), {{0, missing, missing}}));
    // Four observations allow at most three coefficients if a residual degree of freedom is to
    // remain.
    EXPECT_EQ(eval("best($c[(1,2,3,4) ; ?], y=5" + search).back()[0], 3) << type;
  }
}

TEST_P(Best, AddsAColumnThatGainsNothing) {
  // Only column 5 explains anything: 25 of the total of 26.
  set("$d", {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {5, 0, 0, 0, 1}, {1, 0, 0, 0, 0}});
  for (const char* type : {"0", "1", "2", "4"}) {
    const std::string line = "best($d, noconstant=1, data=1, type=" + std::string(type) + ")";
    EXPECT_FIGURES(part(line, {1, 2, 3, 4}, {2}), {{1}, {1}, {1}, {1}}) << type;
  }
}

// The row of weight -1 cancels the equal row of weight 1, which leaves (1, 1), (2, 2) and (3, 4)
// as x and y. Their residuals 1/6, -1/3 and 1/6 have squares that sum to 1/6.
TEST_P(Best, TakesANegativeWeightAsARemoval) {
  set("$d", {{9, 1, -1}, {1, 1, 1}, {9, 1, 1}, {2, 2, 1}, {4, 3, 1}});
  // R: deviance(lm(c(1, 2, 4) ~ I(1:3)))
  EXPECT_FIGURES(part("best($d, weight=3, data=1)", {1}, {2}), {{1.0 / 6}});
}

TEST_P(Best, RefusesBadRequests) {
  load("cement");
  const std::pair<const char*, int> cases[] = {{"x=(2,3), invar=4", 53},
                                               {"x=2, invar=(2,3)", 26},
                                               {"x=(2,3), invar=(3,2)", 27},
                                               {"size=5", 27},
                                               {"fin=4", 25},
                                               {"type=3, fin=2", 27}};
  for (const auto& [qualifiers, code] : cases) {
    EXPECT_EQ(error_of("best(cement, " + std::string(qualifiers) + ")"), code) << qualifiers;
  }
  EXPECT_EQ(error_of("best(((1,'a');(2,'b')))"), 20);
  EXPECT_EQ(run("best(1;;5)"), "");
}

}  // namespace
}  // namespace durvomat
