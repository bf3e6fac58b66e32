#include "regression/model_test.h"

namespace durvomat {
namespace {

using Odreg = model_test;
IN_BOTH_PRECISIONS(Odreg);

// The iteration stops a little short of the maximum.
constexpr double close = 2e-3;

const std::string satisfaction = "(housing_codes, y=2, x=(3,4,5), weights=1";

// The estimates are those of R's MASS::polr, with the signs of the slopes turned. The standard
// errors are from the expected information, by numerical derivatives of the probabilities in R.
TEST_P(Odreg, AgreesWithR) {
  load("housing_codes");
  const auto row = [](double column, double b, double se) -> std::vector<double> {
    const double margin = 1.644853627 * se;
    return {column, b, se, any, std::exp(b), std::exp(b - margin), std::exp(b + margin)};
  };
  EXPECT_FIGURES(eval("odreg" + satisfaction + ", confidence=0.9, data=1)"),
                 {row(0, 0.333443666, 0.2189987026),
                  row(0, 1.510798306, 0.2220851072),
                  row(3, -0.627392288, 0.0619276210),
                  row(4, 0.296380545, 0.0472574799),
                  row(5, -0.354431575, 0.0948395837),
                  {1676, missing, 3495.52032, missing, any, missing, missing}},
                 close);
  EXPECT_FIGURES(part("odreg" + satisfaction + ", residual=1)", {1}, {1, 2, 3}),
                 {{0.412897595, 0.282474277, 0.304628128}}, close);
  EXPECT_FIGURES(part("odreg" + satisfaction + ", data=2)", {5}, {5}),
                 {{0.0948395837 * 0.0948395837}}, close);
  EXPECT_EQ(part("odreg" + satisfaction + ", prob=1, data=1)", {6}, {1}), grid{{3}});
  EXPECT_THAT(squeezed(run("odreg" + satisfaction + ", test=(4,5))")), HasSubstr("\n4 5 47.40"));
}

TEST_P(Odreg, ReachesTheMaximumOnAwkwardData) {
  // R: polr. The constants of a fit on a calendar year are too large to have odds.
  load("rotterdam_sizes");
  run("$d := rotterdam_sizes, -rotterdam_sizes");
  EXPECT_FIGURES(part("odreg($d, y=2, x=4, weights=3, data=1)", {1, 3, 4}, {2, 3}),
                 {{-124.336991, 23.1166681}, {-0.062468823, 0.0116270269}, {missing, 5644.32474}},
                 close);
  EXPECT_FIGURES(part("odreg($d, y=5, x=4, weights=3, data=1)", {2}, {2, 5, 6, 7}),
                 {{124.336991, missing, missing, missing}}, close);

  // One row, the rotary engine, has a tiny probability. Undamped steps are rejected on the way.
  load("cylinders93");
  for (const std::string lambda : {"15", "0"}) {
    const grid fit = eval("odreg(cylinders93, y=1, x=2, data=1, lambda=" + lambda + ")");
    EXPECT_NEAR(fit[5][1], -3.60, 0.01);
    EXPECT_NEAR(fit[6][2], 107.01, 0.01);
  }
  // Cumulative probabilities that all but round to 0 and 1.
  load("mtcars");
  EXPECT_FIGURES(part("odreg(mtcars, y=2, x=1, data=1)", {4}, {3}), {{17.1250457}});
}

TEST_P(Odreg, FitsManyLevelsButNotThousands) {
  load("airquality");
  // R: polr(factor(Temp) ~ Wind), 40 levels. Damped steps from the crowded start values crawl.
  EXPECT_THAT(call("odreg(airquality, y=4, x=3)"), HasSubstr("|WARN|301|"));
  EXPECT_FIGURES(part("odreg(airquality, y=4, x=3, lambda=0, data=1)", {40, 41}, {2, 3}),
                 {{0.2546244, any}, {missing, 1041.30025}}, close);
  run("$d := (1,,5000)`\n$d := $d, $d");
  EXPECT_THAT(call("odreg($d)"), HasSubstr("|55|Too many response categories (5000), at most 500"));
}

TEST_P(Odreg, TakesANegativeLambdaForNone) {
  load("mtcars");
  EXPECT_EQ(eval("odreg(mtcars, y=10, x=6, lambda=-1, data=1)"),
            eval("odreg(mtcars, y=10, x=6, lambda=0, data=1)"));
}

TEST_P(Odreg, FitsIndicatorsWithoutShowingThem) {
  load("airquality");
  // R: polr of Month on Ozone, Solar.R and their is.na columns, zeros filled in
  const std::string line = "odreg(airquality, y=5, x=(1,2), missing=2, data=";
  EXPECT_CELLS(line + "1)[(5,,7); (1,,3)]",
               {{1, -0.0104985183, 0.00536021577},
                {2, 0.00279101805, 0.00172917751},
                {151 - 8, missing, 472.994175}},
               1e-4);
  EXPECT_EQ(eval(line + "2)").size(), 6);
}

TEST_P(Odreg, MeasuresInfluence) {
  load("mtcars");
  // R: one scoring step without row 1, and polr without it
  for (const auto& [steps, change] : {std::pair{"1", 0.124336272}, {"20", 0.108789919}}) {
    EXPECT_CELLS("odreg(mtcars, y=10, x=6, influence=" + std::string(steps) + ")[1]",
                 {{change * change, change}}, close);
  }
  EXPECT_EQ(labels_of("odreg(mtcars, y=10, x=6, influence=1)"), "Cooks wt");
}

TEST_P(Odreg, ChoosesItsRows) {
  // Without x columns that vary, the fitted probabilities are the shares of the levels.
  set("$d",
      {{1, 1, 5}, {-1, 1, 5}, {1, 0, 6}, {1, 2, 7}, {-1, 2, 7}, {1, 1, 8}, {-1, 1, 8}, {3, 1, 9}});
  const std::vector<double> shares{0.25, 0.5, 0.25}, unused(3, missing);
  EXPECT_CELLS("odreg($d, x=1, weights=2, category=(5,6,7,8), residual=1)",
               {shares, shares, unused, shares, shares, shares, shares}, close);
}

TEST_P(Odreg, PrintsItsTable) {
  load("mtcars");
  EXPECT_THAT(
      squeezed(run("odreg(mtcars, y=10, x=6)")),
      testing::ContainsRegex("Ordinal Regression\nResponse: gear\n"
                             "Column Name Coeff StErr p-value Odds 0.95[^\n]*\n\n"
                             "0 Const 3 -5.9[^\n]*\n0 Const 4 -3.[23][^\n]*\n\n"
                             "6 wt 1.8[^\n]*\n\ndf:29 -2LogL: 49.43[0-9]* #iter: [0-9]+\n"));
  run("%trace");
  EXPECT_THAT(call("odreg(mtcars, y=10, x=6, maxnit=2)"), HasSubstr("|WARN|301|"));
  EXPECT_THAT(results(), testing::ContainsRegex("^(Likelihood [0-9.]+Coeff [^\n]*\n){2}W"));
}

TEST_P(Odreg, SelectsByWaldStatistics) {
  load("housing_codes");
  // 1681 - 4 plus the Wald statistics in R of columns 4 and 5, and of column 5
  EXPECT_CELLS(
      "bodreg" + satisfaction + ", type=4, data=1)[?; (1,,3)]",
      {{1, 1677 + 47.4015789, 46.4015789}, {2, 1677 + 13.9664339, 14.9664339}, {3, 1677, 3}},
      close);
}

TEST_P(Odreg, RefusesWhatItCannotFit) {
  set("$d", {{1, 0, -1, 4, 1}, {2, 0, 1, 4, 2}, {4, 0, 1, 4, 1}, {3, 0, 1, 4, 3}, {2, 0, 1, 4, 3}});
  const std::pair<const char*, const char*> cases[] = {
      {"x=1, category=(1,2)", "|55|The number of response categories is fewer than three"},
      {"x=1, category=(1,2,7)", "|55|Invalid category number in categ"},
      {"x=1, prob=1", "|58|You must specify weights"},
      {"x=1, weights=3", "|55|Invalid negative weight values"},
      {"x=1, weights=2", "|20|"},
      {"x=1, y=4", "|55|At least 2 group required"},
      {"x=1, data=1, residual=1", "|55|You must specify only 1 of data, residual and influence"},
      {"x=(1,2,3,4,5)", "|20|"},
      {"x=(1,1)", "|56|Variable in column 4 "},
      {"x=(1,2)", "|55|Could not decomposed row 4"},
  };
  for (const auto& [qualifiers, status] : cases) {
    EXPECT_THAT(call("odreg($d, " + std::string(qualifiers) + ")"), HasSubstr(status));
  }
}

}  // namespace
}  // namespace durvomat
