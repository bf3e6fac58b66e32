/*
 * Runs gee and bgee command lines and compares the cells they return, the text they print and the
 * status they report with figures from R or worked out by hand. Data goes into the engine first,
 * through load, set or run, and later command lines refer to it by name, so a redefined $d changes
 * what the lines after it fit. The results() checks name no command and therefore directly follow
 * the one whose output they read. Expected cells are compared as ratios in most places, which lets
 * one tolerance serve figures of very different size.
 */
#include "regression/model_test.h"

namespace durvomat {
namespace {

using Gee = model_test;
// This may stand before the tests, because googletest pairs parameters with tests only once all of
// them have registered.
IN_BOTH_PRECISIONS(Gee);

// The bracket is left open: callers put the command name in front and append further qualifiers
// and the closing bracket.
const std::string trial = "(respiratory_coded, x=(3,4,5), link=1";

// R: geepack::geeglm. Where its moment estimators differ, it was given the correlation, computed in
// R from its own residuals, with corstr = "fixed" until nothing changed.
TEST_P(Gee, AgreesWithRForEveryStructure) {
  load("respiratory_coded");
  // The first three cases share one b and se, so only the printed text tells their structures
  // apart.
  const struct {
    const char* qualifiers;
    double b, se;  // of the treatment
    const char *name, *estimate;
  } cases[] = {
      {"corr=2", 1.2347588448, 0.3284809412, "Independence", "n:111 s:1.00295"},
      {"pool=1", 1.2347588448, 0.3284809412, "Exchangeable", "common correlation 0.352406"},
      {"corr=0", 1.2347588448, 0.3284809412, "Exchangeable", "common correlation 0.351341"},
      {"corr=1, mdep=2", 1.127233014, 0.3339054539, "2-Dependence",
       "common correlations 0.400865[0-9]*, 0.324774[0-9]*\n"},
      {"corr=3", 1.2231600334, 0.3282182324, "Unspecified",
       "common correlation\n1.0* 0.351069[0-9]* 0.243046"},
      {"corr=3, pool=1", 1.228752982, 0.328706693, "Unspecified",
       "common correlation\n1.0* 0.331143[0-9]* 0.214423"},
  };
  for (const auto& [qualifiers, b, se, name, estimate] : cases) {
    SCOPED_TRACE(qualifiers);
    const std::string line = "gee" + trial + ", " + qualifiers;
    // Row 5 follows the constant and three x columns and starts with the 111 groups. The limits
    // use 1.96 itself: the exact quantile, 1.959964, would move them by about 1.2e-5 of their
    // size, just over the default tolerance.
    EXPECT_FIGURES(part(line + ", data=1)", {2, 5}, {1, 2, 3, 5, 6, 7}),
                   {{3, b, se, std::exp(b), std::exp(b - 1.96 * se), std::exp(b + 1.96 * se)},
                    {111, any, missing, missing, missing, missing}});
    const std::string printed = squeezed(run(line + ")"));
    EXPECT_THAT(printed,
                HasSubstr("\nBinomial Generalised Estimating Equations\n"
                          "Response: outcome\nCorr: " +
                          std::string(name) + "\nColumn Name Coeff StErr p-value Odds 95% CI\n"));
    EXPECT_THAT(printed, testing::ContainsRegex(estimate));
  }
  // An mdep of 9 is cut to 4, and the last correlation listed is 0.
  EXPECT_THAT(run("gee" + trial + ", corr=1, mdep=9)"),
              testing::ContainsRegex("   Corr: 4-Dependence\n.*, 0\n"));
}

TEST_P(Gee, FitsMeasurementsAndCounts) {
  // R: geeglm, as above. The chicks' groups are of unequal sizes.
  load("chick_growth");
  const grid exchangeable{{0, 27.84519331, 1.982750582, any},
                          {3, 8.72604399, 0.521797034, any},
                          {50, 38.919525, missing, 10}};
  EXPECT_FIGURES(eval("gee(chick_growth, x=3, data=1)"), exchangeable);

  // In large units the score never gets below the tolerance.
  run("$d := chick_growth[?; 1] * 2^40, chick_growth[?; (2,3)]");
  // Multiplying the response by 2^40 multiplies the slope by the same factor, and a power of two
  // adds no rounding of its own.
  EXPECT_FIGURES(part("gee($d, x=3, data=1)", {2}, {2}), {{exchangeable[1][1] * 0x1p40}});

  // The correlation depends on the lag alone, cut off at 3: cells (2, 3), (2, 4) and (2, 9) get
  // 0.4, 0.1 and 0.
  grid pattern(13, std::vector<double>(13));
  for (int i = 0; i < 13; ++i) {
    for (int j = 0; j < 13; ++j)
      pattern[i][j] = std::array{1., .4, .1, 0.}[std::min(std::abs(i - j), 3)];
  }
  pattern[12][12] = missing;  // beyond the largest group
  set("$r", pattern);
  const grid given{{29.31340097, 1.855123641}, {8.67875293, 0.515022947}};
  EXPECT_FIGURES(part("gee(chick_growth, x=3, pattern=$r, data=1)", {1, 2}, {2, 3}), given);

  // The rows of a group need not be together, and a small variance is no singularity.
  run("$d := sort(chick_growth, key=3)\n$d := $d[?; (1,2)], $d[?; 3] * 1024");
  // Multiplying x by 1024 divides the slope and its error by 1024, to about 0.008475 and 0.000503,
  // and leaves the constant's row alone.
  EXPECT_FIGURES(part("gee($d, x=3, pattern=$r, data=1)", {1, 2}, {2, 3}),
                 {given[0], {given[1][0] / 1024, given[1][1] / 1024}});

  load("epil_coded");
  EXPECT_FIGURES(
      part("gee(epil_coded, x=(3,4), link=2, exposure=5, pool=1, data=1)", {1, 2, 4}, {2, 3}),
      {{-1.6223325662, 0.3955135863}, {-0.0615908588, 0.1949140103}, {2.18484415, missing}});
}

// Residuals are Pearson's: a fitted 0.210381 for an outcome of 0 gives -0.210381 / sqrt(0.210381 *
// 0.789619) = -0.516172.
TEST_P(Gee, ReturnsResidualsInfluenceAndSubsets) {
  load("respiratory_coded");
  // R: geeglm, exchangeable, with and without the first patient
  EXPECT_FIGURES(part("gee" + trial + ", pool=1, residual=1)", {1}, {1, 2}),
                 {{0.210380706, -0.516171567}});
  EXPECT_FIGURES(part("gee" + trial + ", pool=1, influence=9)", {1}, {1, 2, 3, 4, 5}),
                 {{0.0131702821, -0.0152743083, 0.0762730973, -0.0614500283, 0.0730661098}});
  // Swapping success and failure turns the sign of the coefficient and keeps its size.
  EXPECT_FIGURES(part("gee" + trial + ", fail=0, success=1, data=1)", {2}, {2}), {{-1.2347588448}});
  // The Wald statistic is the squared ratio of estimate to error: (1.234759 / 0.328481)^2 =
  // 14.1300.
  EXPECT_THAT(squeezed(run("gee" + trial + ", test=3)")), HasSubstr("\n3 14.1300"));
  // 111 - 5, plus the Wald statistic of age
  EXPECT_FIGURES(part("bgee" + trial + ", corr=2, type=4, data=1)", {2, 3}, {1, 2}),
                 {{3, 106.917021988}, {4, 106}});
  EXPECT_THAT(results(), HasSubstr("   Corr: Independance\n"));
}

TEST_P(Gee, CountsOnlyTheGroupsThatHaveRows) {
  // The mean is 3, the groups' residuals sum to -3 and 3, and so the variance is 18 / 4^2.
  set("$d", {{4, 9, 0}, {1, 5, 0}, {missing, 7, 0}, {5, 9, 0}, {2, 5, 0}, {8, missing, 0}});
  // Group 7 has only a missing response and the last row has no group, which leaves four rows in
  // groups 5 and 9.
  EXPECT_CELLS("gee($d, pool=1, data=2)", {{1.125}});
  EXPECT_CELLS("gee($d, pool=1, residual=1)",
               {{3, 1}, {3, -2}, {missing, missing}, {3, 2}, {3, -1}, {missing, missing}});
  // One row per group, in ascending order 5, 7, 9. Without group 5 the mean is 4.5, a change of 3
  // - 4.5 = -1.5; divided by sqrt(1.125) that is -sqrt(2), and its square is the 2 in front.
  EXPECT_CELLS("gee($d, corr=2, influence=1)",
               {{2, -std::sqrt(2)}, {missing, missing}, {2, std::sqrt(2)}});
  // The values in column 1 are all different, so no group has a pair of rows to estimate a
  // correlation from.
  EXPECT_THAT(run("gee($d, gcolumn=1)"), HasSubstr("common correlation 0\n"));

  load("iris");
  EXPECT_CELLS("gee(iris, gcolumn=5, corr=2, data=1)[2; 1]", {{3}});
  run("%trace");
  EXPECT_THAT(call("gee($d, corr=2, maxnit=1)"), HasSubstr("|WARN|301|"));
  // The first step from 0 towards the mean of 3 is damped: 0.1875 = 3 / 16, hence a lambda of 15.
  EXPECT_THAT(results(), testing::StartsWith("Estimated beta 0.1875 \n"));  // 3 / (1 + lambda)
}

TEST_P(Gee, RefusesWhatItCannotFit) {
  set("$d", {{1, 1, -1, 7, 9e4},
             {2, 1, 2, 7, 8e4},
             {4, 2, 1, 7, 9e4},
             {3, 2, 5, 7, 7e4},
             {7, 2, 3, 7, 9e4}});
  set("$long", grid(2000, {1, 1, 1}));
  // Column 2 makes groups of 2 and 3 rows, so a 2 by 2 pattern is too small for $d but fits its
  // first four rows. Column 4 is constant: as gcolumn it makes a single group, whose residuals sum
  // to 0 at the solution and leave no variance. $long is one group of 2000 rows.
  const std::pair<const char*, const char*> cases[] = {
      {"$long, corr=3", "|55|Block sizes too large, unable to estimate"},
      {"$long, corr=1, mdep=1000", "|55|Block sizes too large"},
      {"$d[?; (1,2)]", "|17|"},
      {"$d, noconstant=1", "|25|"},
      {"$d, nocons=1", "|58|"},
      {"$d, mdep=1", "|25|"},
      {"$d, pattern=1, corr=1", "|25|"},
      {"$d, corr=3", "|55|Unequal block sizes (2 3), unable to estimate"},
      {"$d, corr=3, gcolumn=1", "|55|Block sizes too small, unable to estimate"},
      {"$d, pattern=((1,0);(0,1))", "|55|User specified correlation pattern dimension less"},
      {"$d[1,,4], pattern=((1,\"a\");(0,1))", "|27|"},
      {"$d[1,,4], pattern=((1,1);(1,1))", "|56|"},
      {"$d, x=3, corr=1", "|20|"},
      {"$d, x=4, corr=2", "|56|"},
      {"$d, gcolumn=4, corr=2", "|55|ill conditioned variance matrix"},
      {"$d, y=3, link=2", "|47|"},
      {"$d, y=5, link=2", "|51|"},
  };
  for (const auto& [arguments, status] : cases) {
    // The bars belong to the expected text, so that a code cannot match as part of a longer
    // number.
    EXPECT_THAT(call("gee(" + std::string(arguments) + ")"), HasSubstr(status)) << arguments;
  }
}

}  // namespace
}  // namespace durvomat
