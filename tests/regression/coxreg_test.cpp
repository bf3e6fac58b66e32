// Expected figures come from R's survival package: coxph, with ties = "breslow" unless the line
// asks for Efron's method, and survfit(stype = 1).
#include <cmath>

#include "regression/model_test.h"

namespace durvomat {
namespace {

// Fixture that holds the data sets and the helpers by which the tests compare a command's table
// with reference figures. The helpers that derive a data set from lung leave it in $more, so they
// must run before the command that names it.
class Cox : public model_test {
 protected:
  void SetUp() override {
    for (const char* name : {"lung", "ovarian", "melanoma_causes"}) load(name);
    run("$lung := lung");
  }

  // lung with one more column, number 11, made of each row.
  static void extend_lung(double (*column)(const std::vector<double>& row)) {
    // The new value lands at index 11 - 1 = 10 of each row. The column function sees the row
    // before it grows, and as a plain function pointer it takes only lambdas without captures.
    grid rows = cells_of("$lung");
    for (std::vector<double>& row : rows) row.push_back(column(row));
    set("$more", rows);
  }

  // lung with its times in whole years as column 11, which are heavily tied.
  static void add_years() {
    // Index 1 is column 2, the time in days: 365 gives 1 and 366 gives 2.
    extend_lung([](const std::vector<double>& row) { return std::ceil(row[1] / 365); });
  }

  // Column, coefficient and standard error of each covariate, and -2 log L.
  static void expect_fit(const std::string& call, const grid& expected, double deviance) {
    grid table = eval(call);
    // back and pop_back need a row to work on, so an empty table ends the helper here.
    ASSERT_FALSE(table.empty()) << call;
    EXPECT_NEAR(table.back()[2], deviance, 0.01) << call;
    // The last row is a summary of the fit, with -2 log L in its third cell. It has to be read and
    // then removed before the rows of covariates are cut to three cells and compared.
    table.pop_back();
    for (std::vector<double>& row : table) row.resize(3);
    EXPECT_TRUE(cells_near(table, expected, 2e-4)) << call;
  }

  // The listed rows, from 1.
  static void expect_rows(const std::string& call, const std::vector<int>& rows,
                          const grid& expected, double tolerance = 1e-3) {
    const grid all = eval(call);
    grid picked;
    // at throws where the table is shorter than a listed row, instead of reading past its end.
    for (const int i : rows) picked.push_back(all.at(i - 1));
    EXPECT_TRUE(cells_near(picked, expected, tolerance)) << call;
  }
};

// The leading comma lets this follow other qualifiers directly, and the closing parenthesis is
// left to the caller.
const std::string deaths = ", fail=2, censor=1";

// Two covariates that change at different times, each once, and with gaps in the later values.
class TimedCox : public Cox {
 protected:
  // The base sets up $lung first. Row by row, $times says from when the column at the same place
  // in $columns supplies the value: the first covariate is column 7 up to 300 and column 8 after
  // it, the second column 4 up to 180 and then column 10.
  void SetUp() override {
    Cox::SetUp();
    set("$columns", {{7, 8}, {4, 10}});
    set("$times", {{0, 300}, {0, 180}});
  }

  // The parenthesis stays open so that each test can add its own qualifiers and close it.
  const std::string model = "($lung, x=5, tcols=$columns, times=$times" + deaths;
};

TEST_P(Cox, TableAgreesWithR) {
  // P(PH): the correlation of resid(fit, "schoenfeld") with the ranks of the times.
  EXPECT_CELLS("coxreg($lung, x=(4,5,6), data=1" + deaths + ")",
               {{4, 0.0110411, 0.0092668, 0.233467, 1.011102, 0.992904, 1.029634, 0.369119},
                {5, -0.551890, 0.167742, 0.0010015, 0.575861, 0.414510, 0.800019, 0.077036},
                {6, 0.462947, 0.113574, 0.0000458, 1.588749, 1.271689, 1.984859, 0.054483},
                {227, 100 * 63.0 / 227, 1458.977, any, missing, missing, missing, missing}},
               5e-4);
  // This is the covariance matrix of the same coefficients: the square root of 0.0281375 is
  // 0.167742, the standard error of column 5 above.
  EXPECT_CELLS("coxreg($lung, x=(4,5,6), data=2" + deaths + ")",
               {{0.0000859, 0.0000050, -0.0001823},
                {0.0000050, 0.0281375, -0.0009317},
                {-0.0001823, -0.0009317, 0.0128991}});
}

TEST_P(Cox, PValuesAgreeWithRFarOut) {
  if (!GetParam()) return;  // R's figures are for times held to a double's digits
  // The data of tests/data/command_pvalues.R, which gives the figures: 3000 rows of exponential
  // times, x1 in column 1, the time in 2, the status in 3 and x2 in 4.
  grid rows;
  for (int i = 1; i <= 3000; ++i) {
    const double x1 = (i % 7) / 3.0, x2 = (i * 13 % 17) / 4.0;
    rows.push_back({x1, -std::log(command_pvalues_u(i)) / std::exp(0.6 * x1 + 0.02 * x2),
                    i % 6 ? 1.0 : 0.0, x2});
  }
  set("$d", rows);
  const auto r = read_figures("tests/data/command_pvalues.txt");
  // Both fits are taken to convergence, so that z has all the digits that p needs this far out.
  write_file("tight.cmd", "%tolerance 1e-11\n$fit := coxreg($d, x=(1,4), data=1)\n");
  run("%include tight.cmd");
  const grid table = cells_of("$fit");
  for (const auto& [row, name] : {std::pair{0, "x1"}, {1, "x2"}}) {
    const double z = table.at(row).at(1) / table.at(row).at(2), p = table.at(row).at(3);
    const double r_z = figure_of(r, std::string("coxreg_z_") + name);
    const double r_p = figure_of(r, std::string("coxreg_p_") + name);
    // z agrees to about 2e-10; at z = 19 that moves p by z^2 times as much, 7e-8.
    EXPECT_NEAR(z, r_z, 1e-9 * r_z) << name;
    EXPECT_NEAR(p, r_p, 2e-7 * r_p) << name;
  }
}

// Whole years put many deaths at one time, so the two treatments of ties part clearly: Breslow's,
// the default, gives -2 log L 1654.6 and Efron's, ties=2, gives 1537.1.
TEST_P(Cox, BothTieMethodsWithCensoredRowsAmongTheTies) {
  add_years();
  const std::string call = "coxreg($more, y=11, x=(4,5), data=1" + deaths;
  expect_fit(call + ")", {{4, 0.0108767, 0.0089712}, {5, -0.377503, 0.167737}}, 1654.579);
  expect_fit(call + ", ties=2)", {{4, 0.0158556, 0.0090328}, {5, -0.537975, 0.167854}}, 1537.106);
}

TEST_P(Cox, Strata) {
  expect_fit("scox($lung, x=(4,6), strata=5, ties=2, data=1" + deaths + ")",
             {{4, 0.0105663, 0.0092414}, {6, 0.462424, 0.114761}}, 1257.542);
}

TEST_P(Cox, MissingValuesAreImputedOrMarked) {
  const std::string call = "coxreg($lung, x=(5,9), data=1" + deaths;
  expect_fit(call + ", missing=1)", {{5, -0.547880, 0.168281}, {9, -0.000206, 0.000237}}, 1488.860);
  expect_fit(call + ", missing=2)", {{5, -0.535712, 0.168741}, {9, -0.000205, 0.000233}}, 1487.964);
}

TEST_P(Cox, NearlyCollinearCovariatesDoNotStopTheFitEarly) {
  // Column 11 is column 4 plus a tenth of column 5, so the two large coefficients nearly cancel.
  // Column 4 keeps 5.14266 - 5.12565 = 0.017 and column 5 gets -5.12565 / 10 = -0.51; iterations
  // that stopped early would leave both large figures short.
  extend_lung([](const std::vector<double>& row) { return row[3] + row[4] / 10; });
  EXPECT_TRUE(cells_near(part("coxreg($more, x=(4,11), data=1" + deaths + ")", {1, 2}, {2, 3}),
                         {{5.14266, 1.67414}, {-5.12565, 1.67462}}, 5e-3));
}

// Each of the 30000 rows fails, so the log likelihood is huge while these small coefficients
// barely move it. A stopping rule that looked only at its relative change could end before they
// settle.
TEST_P(Cox, ManyFailuresDoNotStopTheFitEarly) {
  grid rows;
  for (int i = 1; i <= 30000; ++i) {
    rows.push_back(
        {1.0 * (i % 101), i * 7919 % 30011 + 40.0 * (i % 7), 1, 1.0 * (i % 101 + i % 7)});
  }
  set("$d", rows);
  EXPECT_FIGURES(part("coxreg($d, x=(1,4), data=1)", {1, 2}, {2}), {{0.00933888}, {-0.00932563}},
                 1e-3);
}

// coxph on two stacked copies of the data.
TEST_P(Cox, CompetingRisks) {
  const std::string model = "(melanoma_causes, x=1, compete=3";
  // Each row enters once per cause, so column 1 has two slopes, and the row numbered 6 is the term
  // for cause 3 that the printed table names below.
  expect_fit("coxreg" + model + ", data=1)",
             {{1, 0.157922, 0.031443}, {6, -1.256298, 0.420123}, {1, 0.121022, 0.071003}}, 750.692);
  expect_fit("scox" + model + ", strata=4, data=1)",
             {{1, 0.155324, 0.032868}, {6, -1.243271, 0.429293}, {1, 0.115168, 0.074164}}, 648.334);
  // With the cause itself as the stratum, each cause has its own baseline hazard, so the term for
  // the cause drops out and only the two slopes are left.
  expect_fit("scox" + model + ", strata=3, data=1)",
             {{1, 0.160245, 0.031263}, {1, 0.109054, 0.073218}}, 679.991);
  // The cell any stands for a figure that is not compared, here the column number of a covariate
  // made from several columns.
  expect_fit("tcox(melanoma_causes, compete=3, tcols=(1,5), times=(0,1500), data=1)",
             {{6, -1.549336, 0.408406}, {any, 0.061775, 0.014930}, {any, 0.067315, 0.016579}},
             750.055);
  const std::string printed = squeezed(run("coxreg" + model + ")"));
  EXPECT_THAT(printed, HasSubstr("Competing Risk Cox Regression Analysis\nResponse: time\n"));
  EXPECT_THAT(printed, HasSubstr("6 cause = 3 -1.25"));
  EXPECT_THAT(printed, HasSubstr("n:410"));
}

TEST_P(Cox, PrintsTableTestsAndDiagnostics) {
  const std::string printed =
      squeezed(run("coxreg($lung, x=(4,5,6), confidence=0.9, test=(4,5), collin=1" + deaths + ")"));
  for (const char* text :
       {"\nCox Regression Analysis\nResponse: time\n",
        "Column Name Coeff StErr p-value HazRatio 0.90 CI", "P(PH)", "5 sex -0.55",
        "n:227 %Cen: 27.75", "-2LogL: 1458.9", "4 5 12.2", "Collinearity"}) {
    EXPECT_THAT(printed, HasSubstr(text));
  }
  EXPECT_THAT(run("scox($lung, x=4, strata=5" + deaths + ")"),
              HasSubstr("Stratified Cox Regression Analysis on Variable: sex\n"));
  // $more is set from bare numbers and has no column names, so the headings fall back on column
  // numbers where $lung gives sex.
  add_years();
  EXPECT_THAT(run("scox($more, x=4, strata=5" + deaths + ")"),
              HasSubstr("on Column: 5\nResponse: Column 2\n"));
}

TEST_P(Cox, ConfidenceKeepsItsBounds) {
  const std::string call = "coxreg($lung, x=(4,5,6), data=1" + deaths + ", confidence=";
  // Certainty would need an infinitely wide interval, so both bounds are missing. At 0 the
  // interval shrinks to the hazard ratio, exp(-0.55189) = 0.57586, and 1.5, outside the range,
  // gives the same bounds as the default in TableAgreesWithR.
  EXPECT_TRUE(cells_near(part(call + "1)", {2}, {6, 7}), {{missing, missing}}));
  EXPECT_TRUE(cells_near(part(call + "0)", {2}, {6, 7}), {{0.57586, 0.57586}}, 1e-4));
  EXPECT_TRUE(cells_near(part(call + "1.5)", {2}, {6, 7}), {{0.41451, 0.80002}}, 1e-4));
}

// coxph without the row.
TEST_P(Cox, InfluenceRefitsWithoutEachRow) {
  add_years();
  const std::string call = "coxreg($more, y=11, x=(4,5), ties=2, influence=6" + deaths + ")";
  expect_rows(call, {1, 3, 57},
              {{0.003083, 0.048062, -0.023948},
               {0.050432, 0.165631, 0.164165},
               {0.008143, 0.017369, 0.089638}});
  // The first cell is Cook's distance. All rows are checked, as a single refit gone astray would
  // show up as an outsized distance.
  for (const std::vector<double>& row : eval(call)) EXPECT_LT(row[0], 1);
}

TEST_P(Cox, NoRefitWithoutTheOnlyFailureOfAStratum) {
  set("$d", {{1, 1, 1, 1},
             {0, 2, 1, 1},
             {2, 3, 1, 1},
             {1, 4, 1, 1},
             {0, 5, 0, 1},
             {1, 1, 1, 2},
             {0, 2, 0, 2},
             {3, 3, 0, 2},
             {3, 3, 7, 2}});
  const grid moves = eval("scox($d, x=1, influence=2)");
  // Index 5 is the only failure of stratum 2, so without it that stratum has none to fit. Index 8
  // has status 7, which is neither failure nor censoring. Both rows are marked missing.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(moves[i][0] == missing, i == 5 || i == 8) << i;
}

TEST_P(Cox, SurvivalCurves) {
  const std::string model = "coxreg(ovarian, y=1, status=2, x=(3,5), ";
  set("$at", {{60, 1}, {50, 2}});
  // Each row of $at makes one curve over the 26 times of ovarian, so rows 1 to 26 belong to the
  // first and 27 to 52 to the second. The cells are curve, time and survival.
  expect_rows(model + "sc=$at)", {1, 12, 26, 27, 52},
              {{1, 59, 0.967915},
               {1, 464, 0.374385},
               {1, 1227, 0.123348},
               {2, 59, 0.996661},
               {2, 1227, 0.806826}});
  expect_rows(model + "residual=1)", {5, 26}, {{1, 329, 0.777390}, {1, 1227, 0.477686}});
  set("$at", {{missing, 2}, {60, 1}});
  expect_rows(model + "residual=1, sc=$at)", {5, 52}, {{1, 329, 0.834870}, {2, 1227, 0.123348}});
  // Here the curves belong to the strata, and each covers only the times of its own 13 rows.
  expect_rows("scox(ovarian, y=1, status=2, x=3, strata=5, sc=60)", {1, 13, 14, 26},
              {{1, 59, 0.958201}, {1, 1106, 0.076665}, {2, 353, 0.898124}, {2, 1227, 0.391412}});
}

TEST_P(Cox, AveragesTheCurveOverManyRowsWithDistinctTimes) {
  grid rows;
  for (int i = 1; i <= 30000; ++i) {
    // 7919 and 30011 share no factor, so the remainders differ for each i. Below x = 50 the times
    // 4 t + 1 are odd and the others, 2 t, are even, so no two rows tie.
    const double x = i % 101, time = i * 7919 % 30011;
    rows.push_back({x, x < 50 ? 4 * time + 1 : 2 * time, 1});
  }
  set("$d", rows);
  EXPECT_FIGURES(part("coxreg($d, x=1, residual=1)", {1, 1000, 15000, 29000, 29990}, {1, 2, 3}),
                 {{1, 4, 0.9999667},
                  {1, 2668, 0.9667364},
                  {1, 39880, 0.5099296},
                  {1, 111945, 0.03411347},
                  {1, 119953, 0.0009359102}},
                 1e-3);
}

TEST_P(Cox, HazardCurves) {
  const std::string model = "coxreg(ovarian, y=1, status=2, x=(3,5), residual=2";
  // The first time of a curve gives missing, and 1227, the last, gives 0.
  expect_rows(model + ")", {1, 5, 12, 26},
              {{1, 59, missing}, {1, 329, 0.0016977}, {1, 464, 0.0101499}, {1, 1227, 0}}, 1e-5);
  set("$at", {{60, 1}, {missing, missing}});
  // A row of $at that is all missing gives the curve drawn without sc: row 38 is 26 + 12 and
  // repeats the 0.0101499 of row 12.
  expect_rows(model + ", sc=$at)", {27, 38}, {{2, 59, missing}, {2, 464, 0.0101499}}, 1e-5);
}

// The covariate has no effect, so the curve is Kaplan and Meier's.
TEST_P(Cox, EfronCurveDropsAtTheTimeOfTheTies) {
  set("$d", {{0, 1, 1}, {1, 1, 1}, {0, 2, 0}, {1, 2, 0}, {0, 3, 1}, {1, 3, 1}});
  // Two of six fail at time 1, so survival falls to 1 - 2 / 6 = 2 / 3. The whole drop belongs to
  // time 1, and the censored rows at time 2 leave it unchanged.
  expect_rows("coxreg($d, x=1, ties=2, residual=1)", {1, 2}, {{1, 1, 2.0 / 3}, {1, 2, 2.0 / 3}});
}

// RSS = n - p - 1 + the Wald statistic of what is left out, by coef and vcov.
TEST_P(Cox, SelectionRanksByWaldStatistics) {
  const std::string call = "bcox($lung, x=(4,5,6), data=1" + deaths;
  // With 227 rows and 3 covariates the base is 223. Leaving out column 4 alone adds (0.0110411 /
  // 0.0092668)^2 = 1.41962, and leaving out 4 and 5 adds their joint 12.27, which the test=(4,5)
  // line prints above.
  EXPECT_TRUE(cells_near(part(call + ")", {1, 2}, {1, 2}),
                         {{1, 223 + 12.26969}, {2, 223 + 1.41962}}, 1e-4));
  // Column 4 must stay, so the cheapest single removal is column 5, at (0.551890 / 0.167742)^2 =
  // 10.82.
  EXPECT_TRUE(
      cells_near(part(call + ", invariables=4)", {1}, {1, 2}), {{2, 223 + 10.82476}}, 1e-4));
  EXPECT_TRUE(
      cells_near(part("bscox($lung, x=(4,6), strata=5, ties=2, data=1" + deaths + ")", {1}, {1, 2}),
                 {{1, 224 + 1.30728}}, 1e-4));
}

TEST_P(Cox, SaysWhenItHasNotConverged) {
  EXPECT_THAT(call("coxreg($lung, x=5, maxnit=2" + deaths + ")"),
              HasSubstr("Does not converge in 2"));
  // The results are still written when the iterations run out.
  EXPECT_THAT(results(), HasSubstr("#iter:3"));
}

TEST_P(Cox, Refusals) {
  set("$d", {{1, 1, 1, 1, 0.1}, {0, 2, 0, 1, 0.1}, {2, 3, 1, 1, 0.1}, {1, 4, 0, 2, 0.1}});
  set("$two", {{1, 2}, {2, 3}, {4, 1}});
  const std::pair<const char*, int> cases[] = {
      {"coxreg($d)", 58},
      {"bcox($d)", 58},
      {"coxreg($two, x=1)", 27},
      {"coxreg($d, x=1, strata=4)", 25},
      {"coxreg($d, x=1, compete=4, influence=1)", 25},
      {"coxreg($d, x=1, missing=2, collinearity=1)", 25},
      {"coxreg($d, collinearity=1)", 55},
      {"coxreg($d, x=1, sc=1, data=1)", 58},
      {"coxreg($d, x=1, sc=(1,2))", 26},
      {"coxreg($d, x=1, fail=8, censor=9)", 48},
      {"coxreg($d, x=1, fail=8, censor=(0,1))", 35},
      {"coxreg($d, x=(1,2,4,5))", 20},
      {"coxreg($d, x=(1,5))", 56},
      {"tcox($d, x=1, tcols=1)", 58},
      {"tcox($d, tcols=(1,4), times=0)", 55},
      {"tcox($d, tcols=9, times=0)", 0},
      {"tcox($d, tcols=1, times=4)", 55},
      {"tcox($d, tcols=1, times=3)", 35},
      {"tcox($d, tcols=1, times=0, missing=2)", 27},
      {"tcox($d, tcols=5, times=0)", 45},
  };
  // In $d the columns are covariate, time, status, stratum and a constant 0.1. The constant has no
  // spread, so it is refused both as a covariate, with 56, and as a time dependent column, with
  // 45.
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(line), error) << line;
  // Stratum 2 consists of the one row at time 4, which is censored.
  EXPECT_THAT(call("scox($d, x=1)"), HasSubstr("No fail case in status column for strata 2"));
}

// coxph on survSplit just before 180 and 300, with gaps filled from the earlier value.
TEST_P(TimedCox, AgreesWithSplitData) {
  const grid efron = {
      {5, -0.514133, 0.167538}, {any, -0.018496, 0.006426}, {any, 0.004384, 0.005878}};
  expect_fit("tcox" + model + ", ties=2, data=1)", efron, 1468.095);
  expect_rows(
      "tcox" + model + ", ties=2, influence=6)", {1, 3},
      {{0.046559, -0.015483, 0.132235, 0.200374}, {0.076159, 0.163821, -0.214830, -0.113189}});

  set("$columns", {{7, 1, 8}, {4, 10, missing}});
  set("$times", {{0, missing, 300}, {0, 180, missing}});
  // Missing entries are passed over: column 1 has no starting time, and the third place of the
  // second row has neither column nor time. What remains is the setup's model, so the fit must be
  // the same.
  expect_fit("tcox" + model + ", ties=2, data=1)", efron, 1468.095);
}

TEST_P(TimedCox, NamesItsCovariates) {
  // tname gives one name for two covariates, so the second keeps its default, Time2.
  EXPECT_THAT(text_of("tcox" + model + ", tname='karno', data=1)[?;1]"),
              HasSubstr("5; karno; Time2"));
  EXPECT_EQ(labels_of("tcox" + model + ", influence=1)"), "Cooks sex Time1 Time2");
  EXPECT_THAT(run("tcox" + model + ")"), HasSubstr("Time Dependent Cox Regression Analysis\n"));
  // Time2 is the cheapest to leave out: (0.004384 / 0.005878)^2 = 0.556.
  EXPECT_TRUE(cells_near(part("btcox" + model + ", ties=2, data=1)", {2}, {1, 2}),
                         {{2, 224 + 0.55625}}, 1e-4));
}

// The interval from 0 to 10 holds no row, and its value in `sc` must go unused.
TEST_P(TimedCox, IntervalsJoinIntoOneCurve) {
  // sc gives the value of column 3 and then one for each interval: 99 up to time 10, 2 up to 400
  // and 1 beyond. The rows checked lie on both sides of 400.
  const std::string call = "tcox(ovarian, y=1, status=2, x=3, tcols=(6,4,5), times=(0,10,400), ";
  expect_rows(call + "sc=(60,99,2,1))", {1, 8, 10, 26},
              {{1, 59, 0.974249}, {1, 377, 0.654217}, {1, 431, 0.591515}, {1, 1227, 0.305087}});
  const grid hazards = eval(call + "residual=2)");
  // The loop starts at 1 because the first hazard of a curve is missing. A curve that began afresh
  // at 400 would rise there and give a negative hazard.
  for (std::size_t i = 1; i < hazards.size(); ++i) EXPECT_GE(hazards[i][2], 0) << i;
}

IN_BOTH_PRECISIONS(Cox);
// GoogleTest instantiates parameterized suites one by one, so TimedCox needs its own line although
// it derives from Cox.
IN_BOTH_PRECISIONS(TimedCox);

}  // namespace
}  // namespace durvomat
