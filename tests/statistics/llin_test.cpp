/*
 * Fits loglinear models with llin to tables of counts, the first column holding the count and the
 * others the levels of each factor. Effects come back one per row: the factors, their levels, the
 * estimate, its standard error and a one-sided p-value, which is why R's two-sided figures are
 * halved. The fit statistics are read from the print of the same call. Small tables with known
 * answers cover zero counts, scaling and convergence.
 */
#include <cmath>

#include "support/engine_test.h"

namespace durvomat {
namespace {

// The expected figures are those of R's glm(family = poisson) with contr.sum on MASS's housing; for
// the last level of a factor, with the order of its levels reversed.
class Llin : public engine_test {
  void SetUp() override {
    engine_test::SetUp();
    load("housing_codes");
  }
};

// Rows are counted from 1, as in the engine's own subscripts; at() throws if a result is shorter
// than expected.
grid rows_of(const grid& all, std::initializer_list<int> rows) {
  grid picked;
  for (const int i : rows) picked.push_back(all.at(i - 1));
  return picked;
}

TEST_F(Llin, EffectsAgreeWithR) {
  // The factors have 3, 3, 4 and 2 levels, which gives 12 main effects, and the one interaction
  // adds 3 * 3 = 9. Factor 1 is column 2 of the data, and a 0 fills the places a main effect does
  // not use.
  const grid effects = eval("llin(housing_codes, inter=(2,3), data=1)");
  EXPECT_EQ(effects.size(), 21u);
  EXPECT_TRUE(cells_near(rows_of(effects, {1, 3, 7, 10, 12, 13, 14, 17, 21}),
                         {{1, 0, 1, 0, -0.037716496, 0.038613529, 0.32868354 / 2},
                          {1, 0, 3, 0, 0.240692166, 0.034995981, 0},
                          {3, 0, 1, 0, 0.058509187, 0.044441955, 0.18799607 / 2},
                          {3, 0, 4, 0, -0.308937854, 0.050300512, 0},
                          {4, 0, 2, 0, 0.152875333, 0.02467581, 0},
                          {1, 2, 1, 1, 0.36545974, 0.049455614, 0},
                          {1, 2, 1, 2, -0.016264764, 0.050462118, 0.74721307 / 2},
                          {1, 2, 2, 2, 0.062865256, 0.05152213, 0.22240413 / 2},
                          {1, 2, 3, 3, 0.436670512, 0.052594583, 0}}));
  const std::string report = squeezed(results());
  for (const char* line : {"Const 2.95181", "\nSat (1) -0.03771", "\n2 (2) -0.20297",
                           "\n2-3 (1,2) -0.01626", "GSq: 188.980", "ChiSq: 190.073", "df: 59"}) {
    EXPECT_THAT(report, HasSubstr(line));
  }
}

TEST_F(Llin, HigherOrdersAgreeWithR) {
  EXPECT_THAT(squeezed(run("llin(housing_codes, order=2)")),
              testing::ContainsRegex("GSq: 43.9517[0-9]* P-Val: 0.30780.*df: 40"));
  // With all orders there are 4 * 4 * 5 * 3 - 1 = 239 effects. The last 72 belong to the
  // interaction of all four factors, so it begins at row 239 - 71.
  const grid saturated = eval("llin(housing_codes, order=4, data=1)");
  EXPECT_THAT(squeezed(results()), HasSubstr("Dev: 0 #iter:"));
  EXPECT_TRUE(cells_near(rows_of(saturated, {239 - 71, 239}),
                         {{1, 2, 3, 4, 1, 1, 1, 1, -0.010154587, 0.107355443, 0.92464171 / 2},
                          {1, 2, 3, 4, 3, 3, 4, 2, 0.12420693, 0.12512699, 0.32088203 / 2}}));
}

// The columns after the levels are the expected count, the residual, the residual over the root of
// the expected count, and the adjusted residual: 70.51338 / sqrt(211.48662) = 4.84875.
TEST_F(Llin, ResidualsOfSummedRowsAgreeWithR) {
  // R: expected, residuals and stdres of chisq.test(xtabs(Freq ~ Sat + Infl, housing))
  EXPECT_TRUE(cells_near(rows_of(eval("llin(housing_codes, xcolumn=(2,3), res=1)"), {1, 2, 9}),
                         {{1, 1, 211.48662, 70.51338, 4.84875365, 7.52202777},
                          {2, 1, 166.35455, 3.64545, 0.28264005, 0.41643539},
                          {3, 3, 156.96609, 72.03391, 5.74955267, 8.46791643}},
                         1e-4));
}

TEST_F(Llin, InteractionAloneAndScaling) {
  set("$t", {{10, 1, 1}, {20, 1, 2}, {30, 2, 1}, {50, 2, 2}});
  // The diagonal holds 60 of 110.
  const double u = std::log(60.0 / 50) / 2, se = std::sqrt(1.0 / 60 + 1.0 / 50) / 2;
  // Only the interaction is fitted, so both diagonal cells get 30 and the others 25, and u is half
  // the log of their ratio. Row 2 is cell (1,2), off the diagonal, hence the minus sign. The
  // missing place in inter is skipped.
  EXPECT_CELLS("llin($t, order=0, inter=(2,?,3), data=1)[2;?]", {{1, 2, 0, 1, 2, 0, -u, se, any}});
  // With mprb=1 the effect and its error are multiplied by the total count, 110.
  EXPECT_CELLS("llin($t, order=0, inter=(2,3), mprb=1, data=1)[1;?]",
               {{1, 2, 1, 1, 110 * u, 110 * se, any}});
}

TEST_F(Llin, AZeroCountAddsOneOverNToEveryCell) {
  set("$t", {{1e6, 1, 1}, {1, 1, 2}, {1, 2, 1}, {0, 2, 2}});
  const double added = 1 / 1000002.0;
  // Rows 1 to 4 are the main effects and row 5 the first interaction effect, a quarter of the log
  // odds ratio in a table of two by two.
  EXPECT_CELLS("llin($t, order=2, data=1)[5;5]",
               {{std::log((1e6 + added) * added / (1 + added) / (1 + added)) / 4}});
  // The last cell is fitted with 1/4, less than the 1/2 that is taken off again.
  set("$t", {{2, 1, 1}, {0, 1, 2}, {0, 2, 1}, {0, 2, 2}});
  // The raised cells are 2.5, 0.5, 0.5 and 0.5, so the last is fitted with 1 * 1 / 4. Taking 1/2
  // off gives -0.25, which has no root to divide the residual by.
  EXPECT_CELLS("llin($t, res=1)[4;?]", {{2, 2, -0.25, 0.25, missing, missing}});
}

TEST_F(Llin, EndsWhateverTheTolerance) {
  // A tolerance of 0 is not met here, so the limit on iterations has to end the search.
  EXPECT_THAT(call("llin(housing_codes, delta=0, maxiter=20)"), HasSubstr("|WARN|301|"));
  EXPECT_THAT(squeezed(results()), HasSubstr("#iter: 20"));
  EXPECT_THAT(squeezed(run("llin(housing_codes, delta=1)")), HasSubstr("#iter: 1\n"));
  EXPECT_CELLS("llin(((5,1,1);(5,1,2);(5,2,1);(5,2,2)), data=1)[1;3]", {{0}});
}

TEST_F(Llin, RefusesBadRequests) {
  const std::pair<const char*, const char*> cases[] = {
      {"llin(housing_codes, xcolumn=2)", "must be greater than 1"},
      {"llin(housing_codes, order=0)", "|58|"},
      {"llin(housing_codes, inter=(2,0))", "Invalid column number"},
      {"llin(housing_codes, inter=((2,3,?);(2,?,3)))", "Duplicated"},
      {"llin(housing_codes, inter=(2,2))", "Same var"},
      {"llin(housing_codes, inter=(3,2))", "numeric order"},
      {"llin(housing_codes, inter=(2,3), order=2)", "greater than ord"},
      {"llin(housing_codes, xcolumn=(2,3,3))", "redundancies"},
      {"llin(((1,1,1);(2,2,2)))", "too many constraints"},
      {"llin(((1,1,1);(2,2,1)))", "column 3 has only one level"},
      {"llin(((1,1,1);(?,0,2)))", "levels must be > 0"},
      {"llin(((1,1,1);(-1,2,2)))", "|47|"},
      {"llin(((0,1,1);(0,2,2)))", "|20|"},
      {"llin(((?,1,1);(1,2,?)))", "|20|"},
  };
  // Messages are matched in part, by code or by wording. The level 0 is refused even in a row
  // whose count is missing.
  for (const auto& [line, message] : cases) EXPECT_THAT(call(line), HasSubstr(message)) << line;
}

}  // namespace
}  // namespace durvomat
