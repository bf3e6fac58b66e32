// Expected figures come from R's survreg(dist = "gaussian"). Its standard errors are taken for a
// known scale, and they and the scale are multiplied by sqrt(exact / (exact - p)).
#include "regression/model_test.h"

namespace durvomat {
namespace {

class Creg : public model_test {};

const std::string motors = "creg(motors, y=2, x=1, status=3, maxnit=1000";

// The name of an array that holds the call's value under a tight tolerance.
std::string converged(const std::string& call) {
  write_file("tight.cmd", "%tolerance 1e-11\n$fit := " + call + "\n");
  engine_test::run("%include tight.cmd");
  return "$fit";
}

TEST_P(Creg, AgreesWithSurvreg) {
  load("motors");
  const grid expected = {
      {0, 26115.03, 3100.282, 0}, {1, -117.3242, 16.63462, 0}, {38, 335.7759, 2322.413, any}};
  EXPECT_CELLS(motors + ", data=1)", expected, 5e-3);
  EXPECT_CELLS(converged(motors + ", data=1)"), expected);
  EXPECT_TRUE(cells_near(part(converged(motors + ", residual=1)"), {1, 40}, {1, 2}),
                         {{8516.399, 8064 - 8516.399}, {303.7028, 528 - 303.7028}}, 1e-4));
  // The sandwich of the score residuals; and survreg without rows 11 and 40.
  EXPECT_TRUE(cells_near(part(converged(motors + ", robust=1, data=1)"), {1, 2}, {3}),
                         {{2485.796}, {12.76467}}));
  EXPECT_TRUE(cells_near(part(converged(motors + ", influence=500)"), {11, 40}, {2, 3}),
                         {{-0.153437, 0.134434}, {-0.173661, 0.202941}}, 1e-4));
}

// lm, and its HC0 sandwich.
TEST_P(Creg, IsLeastSquaresWhenNothingIsCensored) {
  load("stackloss");
  const std::string model = "(stackloss, y=4, x=(1,2,3), status=3, fail=stackloss[?;3]";
  EXPECT_CELLS("creg" + model + ", data=1)", {{0, -39.91967, 11.89600, any},
                                              {1, 0.715640, 0.134858, any},
                                              {2, 1.295286, 0.368024, any},
                                              {3, -0.152123, 0.156294, 0.330399},
                                              {17, any, 3.243364, 4}});
  EXPECT_TRUE(cells_near(part("creg" + model + ", robust=1, data=1)", {1, 2, 3, 4}, {3}),
                         {{6.411649}, {0.158944}, {0.446528}, {0.086429}}));
  // n - p - 1 and the square of the t statistic of the column left out.
  EXPECT_TRUE(cells_near(part("bcreg" + model + ", data=1)", {2}, {1, 2}), {{3, 16.94733}}));
}

TEST_P(Creg, SurvivesHeavyCensoring) {
  load("ovarian");
  EXPECT_CELLS(converged("creg(ovarian, status=2, maxnit=1000, data=1)"),
               {{0, 863.1207, 131.3957, any}, {25, 204.7647, 594.0643, any}}, 1e-4);
}

// Simulated data on which the likelihoods of iterations 8 and 9 agree, at -2 log L = 527.17.
TEST_P(Creg, DoesNotStopWhereTwoLikelihoodsAgreeByChance) {
  load("censored_sample");
  const grid table = eval("creg(censored_sample, y=2, x=(1,4,5), status=3, data=1)");
  EXPECT_NEAR(table.at(1).at(1), 1.05207, 0.002);
  EXPECT_NEAR(table.at(4).at(1), 525.006, 0.1);
}

TEST_P(Creg, ManyRowsDoNotStopTheFitEarly) {
  grid rows;
  for (int i = 1; i <= 30000; ++i) {
    const double x = i % 101, y = i * 7919 % 1009 + x;
    rows.push_back({std::min(y, 350.0), x, y < 350 ? 1.0 : 0.0});
  }
  set("$d", rows);
  const grid table = eval("creg($d, x=2, status=3, data=1)");
  EXPECT_NEAR(table.at(0).at(1), 420.703, 0.02);
  EXPECT_NEAR(table.at(2).at(1), 142102.38, 0.1);
}

// The maximum by R's optim, with pnorm(log.p = TRUE).
TEST_P(Creg, SurvivesARowFarInTheTail) {
  grid rows{{100, 0}};
  for (int i = 0; i < 1000; ++i) rows.push_back({i % 2 * 2.0 - 1, 1});
  set("$d", rows);
  EXPECT_CELLS("creg($d, status=2, data=1)", {{0, 0.10001, any, any}, {1000, any, 3.3184, any}},
               1e-4);
}

TEST_P(Creg, StopsAtAnExactFit) {
  set("$d", {{3, 1, 1}, {5, 2, 1}, {7, 3, 1}, {9, 4, 0}});
  EXPECT_CELLS("creg($d, x=2, status=3, data=1)",
               {{0, 1, 0, missing}, {2, 2, 0, missing}, {2, missing, 0, 1}});
}

TEST_P(Creg, HidesMissingValueIndicators) {
  load("lung");
  const std::string model = "creg(lung, y=2, x=(4,9), status=3, fail=2, censor=1";
  EXPECT_EQ(eval(model + ", missing=2, data=2)").size(), 3);
  EXPECT_EQ(scalar(model + ", missing=2, data=1)[4;1]"), 228 - 3);
  EXPECT_TRUE(cells_near(part(model + ", residual=1)", {3}, {1, 2}), {{missing, missing}}));
}

TEST_P(Creg, PrintsAndSaysWhenItHasNotConverged) {
  load("motors");
  EXPECT_THAT(call("creg(motors, y=2, x=1, status=3, maxnit=2, test=1)"),
              HasSubstr("Does not converge in 2"));
  for (const char* text :
       {"Censored Linear Regression Analysis\nResponse: time\n", "Column Name Coeff StErr p-value",
        "0 Constant", "df:38 -2LogL:", "#iter:3", "ChiSq"}) {
    EXPECT_THAT(squeezed(results()), HasSubstr(text));
  }
}

TEST_P(Creg, Refusals) {
  set("$d", {{3, 1, 1}, {5, 2, 1}, {8, 3, 1}, {9, 4, 1}, {9, 5, 1}});
  const std::pair<const char*, int> cases[] = {
      {"creg($d, x=2)", 58},
      {"creg($d, status=3, noconstant=1)", 25},
      {"creg($d, status=3, maxnit=1)", 27},
      {"creg($d, status=3, residual=1, data=1)", 55},
      {"creg($d, status=3, fail=0, censor=1)", 20},
      {"creg($d, x=2, status=2, fail=(1,2), censor=(3,4,5))", 20},
      {"creg($d, x=(2,3), status=3)", 45},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(line), error) << line;
}

IN_BOTH_PRECISIONS(Creg);

}  // namespace
}  // namespace durvomat
