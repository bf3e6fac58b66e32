/*
 * Runs the plreg command on stored and hand-made data and compares its matrices, printed tables
 * and warnings with known figures. With data=1 each fitted category has a block of rows: column
 * number (0 for the constant), coefficient, standard error, p-value, odds and their limits. Shared
 * coefficients follow, and the last row holds the degrees of freedom, -2LogL, percentage omitted
 * and number of iterations. Data that a test loads or sets stay there for its later commands.
 */
#include "regression/model_test.h"

namespace durvomat {
namespace {

using Plreg = model_test;
IN_BOTH_PRECISIONS(Plreg);

// The iteration stops a little short of the maximum.
constexpr double close = 2e-3;

TEST_P(Plreg, AgreesWithR) {
  load("iris");
  // R: nnet::multinom(Species ~ Sepal.Length), against virginica and against versicolor
  EXPECT_FIGURES(eval("plreg(iris, y=5, x=1, data=1)"),
                 {{0, 38.7590009, 5.690674956, any, missing, missing, missing},
                  {1, -6.84639851, 1.022222622, any, std::exp(-6.84639851), any, any},
                  {0, 12.6770664, 2.906337191, any, missing, missing, missing},
                  {1, -2.03070769, 0.465669517, 1.2956e-5, 0.131242609, 0.0526862, 0.326929},
                  {146, missing, 182.067933, missing, 100.0 / 3, missing, any}},
                 close);
  const std::string line = "plreg(iris, y=5, x=1, omit=\"versicolor\"";
  // Another omitted category only recombines the first fit: setosa against versicolor is
  // -6.84639851 + 2.03070769 = -4.81569082, and virginica against versicolor is the old slope with
  // its sign turned.
  EXPECT_FIGURES(part(line + ", data=1)", {2, 4}, {2, 3}),
                 {{-4.8156914, 0.906838034}, {2.03070779, 0.465669537}}, close);
  EXPECT_FIGURES(part(line + ", data=2)", {2}, {2}), {{0.906838034 * 0.906838034}}, close);
  EXPECT_THAT(results(), HasSubstr("Species  Omitted: versicolor  Fitted: setosa, virginica\n"));

  // The first row stands for 21 cases in the first category. Cells 1 to 3 are fitted counts that
  // add up to 21; cells 4 to 6 are observed minus fitted, here 21, 0 and 0 minus those counts.
  load("housing_codes");
  // R: 21 * fitted(multinom(Sat ~ Infl, weights = Freq))[1, ]
  EXPECT_FIGURES(
      part("plreg(housing_codes, y=2, x=3, weight=1, residual=1)", {1}, {1, 2, 3, 4, 5, 6}),
      {{9.41988333, 5.87596088, 5.70415579, 21 - 9.41988333, -5.87596088, -5.70415579}}, close);
}

TEST_P(Plreg, SharesCoefficients) {
  load("mtcars");
  // R: survival::clogit on one row for each car and number of gears
  EXPECT_FIGURES(part("plreg(mtcars, y=10, x=6, equal=6, data=1)", {1, 2, 3, 4}, {1, 2, 3}),
                 {{0, -1.585656282, 1.810553449},
                  {0, -1.808799833, 1.815150258},
                  {6, 0.906884894, 0.630266701},
                  {29, missing, 62.3800939}},
                 close);
  // Sharing the constant too leaves the slope as it was, since that depends only on the total odds
  // of gears 3 and 4: exp(-1.5857) + exp(-1.8088) = 2 exp(-1.6910) = 0.3687. With two coefficients
  // the degrees of freedom are 32 - 2 = 30.
  EXPECT_FIGURES(
      part("plreg(mtcars, y=10, x=6, equal=(0,6), data=1)", {1, 2, 3}, {1, 2, 3}),
      {{0, -1.691016797, 1.802352397}, {6, 0.906884894, 0.630266701}, {30, missing, 62.7141165}},
      close);
  EXPECT_EQ(eval("plreg(mtcars, y=10, x=6, equal=0, data=1)"),
            eval("plreg(mtcars, y=10, x=6, data=1)"));
  // Each category's own coefficients come first, and the shared one stands once at the end.
  EXPECT_EQ(part("plreg(mtcars, y=10, x=(6,4), equal=6, data=1)", {1, 2, 3, 4, 5}, {1}),
            (grid{{0}, {4}, {0}, {4}, {6}}));
}

TEST_P(Plreg, ReachesTheMaximumOnAwkwardData) {
  // R: multinom. A calendar year, a fit with rejected steps, and one with indicators.
  load("rotterdam_sizes");
  EXPECT_CELLS("plreg(rotterdam_sizes, y=2, x=1, weight=3, data=1)[(2,4,5); (2,3)]",
               {{0.0619237789, any}, {-0.0106937493, any}, {missing, 5639.5278}}, 2e-4);
  load("fgl_potassium");
  EXPECT_CELLS("plreg(fgl_potassium, x=2, lambda=0.1, data=1)[11; 3]", {{585.738236}});
  load("airquality");
  // Four fitted categories take five coefficients each, the two indicators included, hence 151 -
  // 20. Indicators have no rows, so 4 * 3 rows come before the footer in row 13.
  EXPECT_CELLS("plreg(airquality, y=5, x=(1,2), missing=2, data=1)[(11,,13); (1,,3)]",
               {{1, 0.0354458619, 0.0113479216},
                {2, -0.00420811974, 0.00345548057},
                {151 - 20, missing, 394.110426}},
               1e-4);
  // Five categories on a column that is as far from 0 as a year.
  run("$d := airquality[?; 5], airquality[?; 4] + 4000");
  EXPECT_FIGURES(part("plreg($d, x=2, data=1)", {2, 9}, {2, 3}),
                 {{-0.2312178, 0.0522955}, {missing, 389.4508781}}, 5 * close);
}

// A fit that maxnit ends must still take its errors from the plain information. A damping term
// left in it would raise it above 1 and press the standard error below 1.
TEST_P(Plreg, DoesNotDampItsErrorsWhenItRunsOut) {
  set("$d", {{1}, {2}, {1}, {2}, {missing}});
  run("%trace");
  EXPECT_THAT(call("$t := plreg($d, maxnit=1, data=1)"), HasSubstr("|WARN|301|"));
  EXPECT_THAT(squeezed(results()),
              testing::StartsWith("Likelihood -2.77258872 Estimated beta\n0\n"));
  // The information is n p (1 - p) = 1.
  EXPECT_CELLS("$t", {{0, 0, 1, 1, missing, missing, missing},
                      {3, missing, 8 * std::log(2), missing, 50, missing, 2}});
}

TEST_P(Plreg, PrintsItsTable) {
  load("mtcars");
  EXPECT_THAT(squeezed(run("plreg(mtcars, y=10, x=6, equal=6)")),
              testing::ContainsRegex(
                  "Polytomous Logistic Regression Analysis\n"
                  "Response: gear Omitted: 5 Fitted: 3, 4\n"
                  "Column Name Coeff StErr p-value Odds 0.95 CI\n\n(0 Constant [^\n]*\n\n){2}"
                  "6 wt [^\n]*\n\ndf: 29 -2LogL: 62.38[0-9]* %Omit: 15.625 #iter: [0-9]+\n"));
  set("$d", {{1, 0}, {2, 0}, {1, 0}, {2, 0}});
  EXPECT_THAT(call("plreg($d, omit=3)"),
              HasSubstr("|WARN|300|value specified in omit does not exist in the y column"));
  EXPECT_THAT(squeezed(results()), HasSubstr("Response: Column 1 Omitted: 2 Fitted: 1\n"));
  EXPECT_THAT(squeezed(results()), HasSubstr("\ndf:3 -2LogL: 5.545"));
}

TEST_P(Plreg, RefusesAMeasurementAsItsResponse) {
  run("$d := (1,,5000)`\n$d := $d, $d");
  EXPECT_THAT(call("plreg($d, x=2, equal=(0,2))"),
              HasSubstr("|55|Too many response categories (5000), at most 256"));
  set("$wide", grid(150, std::vector<double>(19)));
  // The limit depends on the model: with 19 columns and nothing shared it falls from 256 to 101.
  run("$d := (1,,150)`, $wide");
  EXPECT_THAT(call("plreg($d, x=(2,,20))"), HasSubstr("(150), at most 101"));
}

TEST_P(Plreg, RefusesWhatItCannotFit) {
  set("$d", {{1, 1, missing, 0, missing},
             {2, 2, 1, 0, missing},
             {3, 4, 1, 0, missing},
             {1, 3, 1, 0, missing}});
  // The column in a 56 message is a place in the model, not in the data: the constant is 1, column
  // 2 is 2 and column 4 is 3. A shared coefficient is counted first, so equal=4 turns 3 into 1.
  // With weight=3 the missing cell is what counts as negative.
  const std::pair<const char*, const char*> cases[] = {
      {"weight=3", "|55|Invalid negative weight values"},
      {"y=4", "|55|At least 2 group required"},
      {"x=5", "|20|"},
      {"x=2, equal=2, missing=2", "|27|"},
      {"data=1, residual=1", "|55|You must specify only 1 of residual and data"},
      {"x=(2,4)", "|56|Variable in column 3 "},
      {"x=(2,4), equal=4", "|56|Variable in column 1 "},
  };
  for (const auto& [qualifiers, status] : cases) {
    EXPECT_THAT(call("plreg($d, " + std::string(qualifiers) + ")"), HasSubstr(status));
  }
}

}  // namespace
}  // namespace durvomat
