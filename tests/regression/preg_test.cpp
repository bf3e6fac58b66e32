#include "regression/model_test.h"

namespace durvomat {
namespace {

using Preg = model_test;
IN_BOTH_PRECISIONS(Preg);

// The iteration stops a little short of the maximum.
constexpr double close = 5e-4;

const std::string damage = "(ships_in_service, y=5, x=(2,3), exposure=4";

TEST_P(Preg, AgreesWithR) {
  load("ships_in_service");
  // R: glm(incidents ~ year + period + offset(log(service)), poisson), and its HC0 sandwich
  EXPECT_FIGURES(
      eval("preg" + damage + ", data=1)"),
      {{0, -11.7681221, 0.724623181, any, missing, missing, missing},
       {2, 0.0612676389, 0.0115816627, 1.22279232e-07, 1.06318343, 1.0393214, 1.08759331},
       {3, 0.0237281531, 0.00810117286, 0.00340079034, 1.02401191, 1.00788104, 1.04040094},
       {31, 84.7080675, missing, missing, missing, any, 0.421109612}},
      close);
  EXPECT_FIGURES(part("preg" + damage + ", robust=1, data=1)", {1, 2, 3}, {3}),
                 {{1.45464927}, {0.0180179533}, {0.0105766315}}, close);
  EXPECT_FIGURES(part("preg" + damage + ", residual=1)", {1, 2}, {1, 2}),
                 {{0.161348683, -0.161348683}, {0.11425556, -0.11425556}}, close);

  load("mtcars");
  // R: glm(carb ~ wt - 1, poisson, mtcars), its deviance against that of carb ~ 1
  EXPECT_FIGURES(part("preg(mtcars, y=11, x=6, noconstant=1, data=1)", {1, 2}, {2, 3, 7}),
                 {{0.301856204, 0.0290592402, any}, {22.3658364, missing, 0.172963771}}, close);
}

TEST_P(Preg, ReachesTheMaximumFromAfar) {
  load("ldeaths_by_time");
  // R: glm(ldeaths ~ time(ldeaths), poisson)
  for (const char* lambda : {"15", "0"}) {
    const std::string line = "preg(ldeaths_by_time, x=2, data=1, lambda=" + std::string(lambda);
    EXPECT_FIGURES(part(line + ")", {1, 2}, {2, 3}),
                   {{93.8028729, 2.97131401}, {-0.0435906503, 0.00150307122}}, close);
  }
  // The first steps from b = 0 overflow. The maximum is at the mean, with the variance 1 / sum.
  set("$d", {{2e6, 1}, {4e6, 1}});
  EXPECT_FIGURES(part("preg($d, x=2, noconstant=1, maxnit=200, data=1)", {1}, {2, 3}),
                 {{std::log(3e6), 1 / std::sqrt(6e6)}});
  // Here the first step is finite, but 125 long: too far to walk back from.
  set("$d", {{1500, 1}, {2500, 1}});
  EXPECT_FIGURES(part("preg($d, x=2, noconstant=1, data=1)", {1}, {2}), {{std::log(2000)}});
  // A milder overshoot, (200 - 1) / 16, is kept.
  set("$d", {{150, 1}, {250, 1}});
  EXPECT_THAT(run("%trace\npreg($d, x=2, noconstant=1)"), HasSubstr("Coeff 12.4375"));
}

TEST_P(Preg, LeavesIndicatorsOutOfTheDegreesOfFreedom) {
  load("airquality");
  // R: glm(Temp ~ Ozone + Solar.R + their is.na columns, poisson), zeros filled in
  EXPECT_FIGURES(
      part("preg(airquality, y=4, x=(1,2), missing=2, data=1)", {1, 2, 4}, {1, 2, 3}),
      {{0, 4.22810147, 0.0241063193}, {1, 0.00234279881, 0.000320258257}, {148, 100.75119, any}},
      close);
}

TEST_P(Preg, MeasuresInfluence) {
  load("sprays_coded");
  // R: glm.fit without row 1 from the full fit's coefficients, for one iteration and to the end
  EXPECT_FIGURES(part("preg(sprays_coded, x=(2,,6), influence=1)", {1}, {1, 2, 3, 7}),
                 {{0.138500997, -0.372157221, 0.266804929, 0.272148313}}, 2e-3);
  EXPECT_FIGURES(part("preg(sprays_coded, x=(2,,6), influence=9)", {1}, {1, 2, 3, 7}),
                 {{0.134691976, -0.367004055, 0.263110549, 0.268379945}}, 2e-3);

  // Without the last row its coefficient cannot be estimated.
  set("$d", {{3, 0}, {5, 0}, {4, 0}, {7, 0.3}});
  const grid influence = eval("preg($d, x=2, influence=1)");
  EXPECT_GT(influence[0][0], 0);
  EXPECT_EQ(influence[3], std::vector(3, missing));
  EXPECT_EQ(eval("preg((0;0;4), influence=1)")[2], std::vector(2, missing));
}

TEST_P(Preg, PrintsItsTable) {
  load("ships_in_service");
  run("%decimal 2");
  EXPECT_THAT(squeezed(run("preg" + damage + ")")),
              testing::MatchesRegex("\nPoisson Regression Analysis\nResponse: incidents\n"
                                    "Column Name Coeff StErr p-value IDR 95 %CI\n\n"
                                    "0 Constant -11.77 0.72 0\n"
                                    "2 year 0.06 0.01 0 1.06 1.04 1.09\n"
                                    "3 period 0.02 0.01 0 1.02 1.01 1.04\n\n"
                                    "df:31 Dev: 84.71 #iter:[0-9]+ RSq:0.42\n"));
  EXPECT_THAT(call("preg" + damage + ", maxnit=2)"), HasSubstr("|WARN|301|"));
  EXPECT_THAT(results(), HasSubstr("#iter:3"));
}

TEST_P(Preg, RanksSubsetsByWaldStatistics) {
  load("ships_in_service");
  // R: period and year have the Wald statistics 8.57890922 and 27.9846875; 34 rows
  EXPECT_FIGURES(part("bpreg" + damage + ", type=1, nbest=2, data=1)", {1, 2, 3}, {1, 2, 5}),
                 {{2, 30 + 8.57890922, 2}, {2, 30 + 27.9846875, 3}, {3, 30, 2}}, close);
}

TEST_P(Preg, RefusesWhatCannotBeFitted) {
  set("$d", {{2, 0.1, 0.3, -1, 0}, {1, 0.2, 0.6, 1, 0}, {4, 0.7, 2.1, 1, 0}});
  const std::pair<const char*, int> cases[] = {
      {"preg($d, x=(2,3))", 45},    {"preg($d, y=4)", 47},
      {"preg($d, exposure=5)", 47}, {"preg($d, y=5)", 55},
      {"preg($d, x=(2,3,4))", 20},  {"preg($d, x=(1,,5))", 26},
      {"preg($d, maxnit=1)", 27},   {"preg($d, influence=1, data=2)", 55},
      {"bpreg($d, x=(2,4))", 20}};
  for (const auto& [line, code] : cases) EXPECT_EQ(error_of(line), code) << line;
}

}  // namespace
}  // namespace durvomat
