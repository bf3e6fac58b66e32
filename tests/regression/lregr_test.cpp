#include "regression/model_test.h"

namespace durvomat {
namespace {

using Lregr = model_test;
IN_BOTH_PRECISIONS(Lregr);

// The iteration stops a little short of the maximum.
constexpr double close = 5e-4;

const std::string gearbox = "lregr(mtcars, y=9, x=(4,6)";
const std::string snail_deaths = "(snails, proportion=1, y=5, weight=6, x=(2,4)";

TEST_P(Lregr, AgreesWithR) {
  load("mtcars");
  // R: glm(am ~ hp + wt, binomial, mtcars), with confint.default(level = 0.9)
  EXPECT_FIGURES(
      eval(gearbox + ", confidence=0.9, data=1)"),
      {{0, 18.8662987, 7.44355806, 0.0112581987, missing, missing, missing},
       {4, 0.0362555961, 0.0177341537, 0.0409146465, 1.03692085, 1.00711067, 1.06761339},
       {6, -8.08347518, 3.06867511, 0.0084338126, 0.00030859674, 1.98280793e-06, 0.0480288315},
       {29, 10.0591105, 59.375, any, missing, 0.767310374, missing}},
      close);
  EXPECT_FIGURES(part(gearbox + ", residual=1)", {1, 2}, {1, 2}),
                 {{0.842335537, 0.157664463}, {0.404782533, 0.595217467}}, close);
  EXPECT_FIGURES(part(gearbox + ", data=2)", {3}, {3}), {{3.06867511 * 3.06867511}}, close);
}

TEST_P(Lregr, TakesCountsOutOfATotal) {
  load("snails");
  // R: glm(cbind(Deaths, N - Deaths) ~ Exposure + Temp, binomial, snails), and its HC0 sandwich
  EXPECT_FIGURES(part("lregr" + snail_deaths + ", data=1)", {1, 2, 3, 4}, {1, 2, 3, 6}),
                 {{0, -7.20325165, 0.452741373, missing},
                  {2, 1.36548158, 0.0940759648, any},
                  {4, 0.0832030658, 0.018040727, any},
                  {93, 185.801532, 85.6770833, 0.655745005}},
                 close);
  EXPECT_FIGURES(part("lregr" + snail_deaths + ", robust=1, data=1)", {1, 2, 3}, {3}),
                 {{0.661291131}, {0.122306274}, {0.030166345}}, close);
  // Equal shares: both deviances are 0, and rounding must not decide their ratio.
  set("$d", {{3, 10, 1}, {6, 20, 5}, {9, 30, 2}, {12, 40, 7}, {30, 100, 3}});
  EXPECT_EQ(part("lregr($d, proportion=1, weight=2, x=3, data=1)", {3}, {2, 6}), (grid{{0, 1}}));
}

TEST_P(Lregr, TakesFrequencyWeights) {
  load("mtcars");
  // R: glm(am ~ wt, binomial) on each row repeated carb times, and its HC0 sandwich
  const std::string model = "lregr(mtcars, y=9, x=6, weight=11, data=1";
  EXPECT_FIGURES(
      part(model + ")", {1, 2, 3}, {1, 2, 3}),
      {{0, 13.2912862, 3.10816657}, {6, -4.10414702, 0.929892532}, {88, 64.0369226, any}}, close);
  EXPECT_FIGURES(part(model + ", robust=1)", {1, 2}, {3}), {{3.11201632}, {0.936448594}}, close);
}

TEST_P(Lregr, DiscountsClusters) {
  load("mtcars");
  // R: rho from the residuals of glm(am ~ wt) summed by gear, and glm with the discounted weights
  EXPECT_FIGURES(part("lregr(mtcars, y=9, x=6, group=10, data=1)", {1, 2, 3}, {1, 2, 3, 7}),
                 {{0, 11.7589216, 6.16536693, missing},
                  {6, -3.82398986, 1.93307486, any},
                  {30, 10.8683295, any, 0.0893796082}},
                 close);
}

TEST_P(Lregr, FitsButHidesIndicators) {
  load("airquality");
  // R: glm(Temp > 80 ~ Ozone + Solar.R + their is.na columns), zeros filled in; its HC0 sandwich
  const std::string model =
      "lregr(airquality, y=4, x=(1,2), fail=(81,,99), success=(50,,80), missing=2, data=1";
  EXPECT_FIGURES(
      part(model + ")", {1, 2, 4}, {1, 2, 3}),
      {{0, -3.07158826, 0.646616666}, {1, 0.0703052878, 0.0138784781}, {146, 146.45359, any}},
      close);
  EXPECT_FIGURES(part(model + ", robust=1)", {1, 2, 3}, {3}),
                 {{0.725112841}, {0.0187408699}, {0.00223965592}}, close);
}

TEST_P(Lregr, IsNotStoppedByDampingAlone) {
  load("melanoma_boot");
  // R: glm(status == 1 ~ year, binomial, boot::melanoma)
  EXPECT_FIGURES(part("lregr(melanoma_boot, y=2, x=5, success=(2,3), data=1)", {1, 2}, {2, 3}),
                 {{328.661765, 120.931085}, {-0.167345372, 0.0614031581}}, 2e-3);
}

TEST_P(Lregr, MeasuresInfluence) {
  load("mtcars");
  // R: glm.fit without row 1 from the full fit's coefficients, for one iteration and to the end
  EXPECT_FIGURES({eval(gearbox + ", influence=1)")[0]},
                 {{0.0517532993, 0.161715183, 0.0306405125, -0.123842019}}, close);
  EXPECT_FIGURES({eval(gearbox + ", influence=20)")[0]},
                 {{0.0436205832, 0.144230005, 0.0237172342, -0.108715605}}, close);
  EXPECT_EQ(labels_of(gearbox + ", influence=1)"), "Cooks Constant hp wt");

  // Setosa takes no part, and a row that is fitted perfectly has no influence.
  load("iris");
  const grid influence =
      eval("lregr(iris, y=5, x=3, fail='virginica', success='versicolor', influence=3)");
  EXPECT_EQ(influence[49][0], missing);
  const grid lengths = eval("iris[? ; 3]");
  for (int i = 50; i < 150; ++i) {
    if (std::abs(lengths[i][0] - 4.9) < 1) continue;
    EXPECT_NEAR(influence[i][0], 0, 1e-5) << i;
  }
}

TEST_P(Lregr, PrintsItsTable) {
  load("mtcars");
  run("%decimal 2");
  // R: glm(am ~ mpg, binomial, mtcars)
  EXPECT_THAT(squeezed(run("lregr(mtcars, y=9, x=1, confidence=1.5)")),
              testing::MatchesRegex("\nLogistic Regression Analysis\nResponse: am\n"
                                    "Column Name Coeff StErr p-value Odds 0.95 CI\n\n"
                                    "0 Constant -6.60 2.35 0.00\n"
                                    "1 mpg 0.31 0.11 0.01 1.36 1.09 1.7\n\n"
                                    "df:30 Dev:29.68 %.0.:59.38 #iter:[0-9]+ RSq: 0.31\n"));
  EXPECT_THAT(run("lregr(mtcars, y=9, x=1, noconstant=1)"), HasSubstr("-2LogL:"));
  EXPECT_THAT(call(gearbox + ", maxnit=3)"), HasSubstr("|WARN|301|"));
  EXPECT_THAT(results(), HasSubstr("#iter:4"));
}

TEST_P(Lregr, RanksSubsetsByWaldStatistics) {
  load("snails");
  // R: Temp and Exposure have the Wald statistics 21.2701518 and 210.675645; 1920 snails
  const grid expected{{2, 1916 + 21.2701518, 1917.0 / 1916 * 21.2701518 + 1, 2},
                      {2, 1916 + 210.675645, 1917.0 / 1916 * 210.675645 + 1, 4},
                      {3, 1916, 3, 2}};
  EXPECT_FIGURES(
      part("blreg" + snail_deaths + ", type=4, nbest=2, data=1)", {1, 2, 3}, {1, 2, 3, 5}),
      expected, close);
  run("$s := snails\n$s := ($s[? ; (2,4)] * 10000000), $s[? ; (5,6)]");
  EXPECT_FIGURES(part("blreg($s, proportion=1, y=3, weight=4, x=(1,2), data=1)", {1}, {3}),
                 {{expected[0][2]}}, close);
  EXPECT_THAT(run("blreg" + snail_deaths + ", invar=4)"),
              testing::StartsWith("\nBackward Elimination and 1920 observations\n"));
}

TEST_P(Lregr, RefusesWhatCannotBeFitted) {
  set("$d", {{0, 1, 2, -1, missing},
             {1, 2, 4, 1, missing},
             {0, 3, 6, 1, missing},
             {1, 5, 10, 1, missing}});
  const std::pair<const char*, int> cases[] = {{"lregr($d, x=(2,3))", 56},
                                               {"lregr($d, x=2, weight=4)", 55},
                                               {"lregr($d, x=2, fail=(0,1))", 44},
                                               {"lregr($d, x=5)", 20},
                                               {"lregr($d, x=(2,5), missing=1)", 48},
                                               {"lregr($d, noconstant=1)", 25},
                                               {"lregr($d, x=2, missing=2, influence=1)", 25},
                                               {"lregr($d, x=2, residual=1, data=1)", 55},
                                               {"blreg($d, x=2, missing=1)", 25},
                                               {"blreg($d)", 27},
                                               {"blreg($d, x=2, invar=3)", 53}};
  for (const auto& [line, code] : cases) EXPECT_EQ(error_of(line), code) << line;
}

}  // namespace
}  // namespace durvomat
