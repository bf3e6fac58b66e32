/*
 * Checks the arma command against maximum likelihood fits from R, then its printed form,
 * forecasts, residuals, handling of gaps, warnings and errors. Most comparisons with R go through
 * expect_fit, which reads the table returned with data=1. That table has the constant in its first
 * row, then the AR and MA terms in the order requested, and a closing row with the mean, -2 log
 * likelihood and s. Each test loads the series it needs before it evaluates a command.
 */
#include <cmath>

#include "support/engine_test.h"

namespace durvomat {
namespace {

// Expected figures are R's arima(x - mean(x), include.mean = FALSE, method = "ML"), with the signs
// of the MA coefficients turned.
class Arma : public engine_test {
 protected:
  struct estimate {
    double coefficient, error;
  };

  // Coefficients are compared by absolute difference, but standard errors by their ratio, since
  // their sizes range from about 0.0017 to 0.18.
  static void expect_fit(const std::string& arguments, const std::vector<estimate>& expected,
                         double minus_2_log_likelihood) {
    SCOPED_TRACE(arguments);
    const grid table = eval("arma(" + arguments + ", data=1)");
    // The two extra rows are the constant and the closing row. This must be an ASSERT, because the
    // loop below indexes the table by the expected size.
    ASSERT_EQ(table.size(), expected.size() + 2);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(table[i + 1][1], expected[i].coefficient, 1e-3);
      EXPECT_NEAR(table[i + 1][2] / expected[i].error, 1, 0.05);
    }
    EXPECT_NEAR(table.back()[1], minus_2_log_likelihood, 0.01);
  }
};

TEST_F(Arma, AgreesWithR) {
  for (const char* name : {"lh", "LakeHuron", "lynx", "Nile", "BJsales"}) load(name);
  // Only the lags named are fitted, so ar=(1,3) with ma=4 gives three coefficients and not seven.
  expect_fit("lh, ar=(1,3), ma=4",
             {{0.619424, 0.111144}, {-0.277993, 0.128166}, {-0.073079, 0.165502}}, 54.1375);
  expect_fit("LakeHuron, ma=(1,2)", {{-1.01746, 0.0866327}, {-0.500796, 0.0758567}}, 222.933);
  expect_fit(
      "lynx, ar=(1,2), ma=(1,2)",
      {{1.34194, 0.098489}, {-0.673678, 0.080075}, {0.202547, 0.126147}, {0.25645, 0.109675}},
      1864.17);
  // A narrow valley, and a root next to the unit circle: both need short differences.
  expect_fit("Nile, ar=(1,2), ma=1",
             {{1.20767, 0.152127}, {-0.234334, 0.131722}, {0.840187, 0.108223}}, 1272.58);
  expect_fit("BJsales, ar=1", {{0.998749, 0.00169521}}, 553.109);

  // Rows count from 1 here, with the constant first: row 2 is lag 1, row 12 is lag 11 and row 13
  // holds -2 log likelihood.
  EXPECT_CELLS("arma(log(lynx), ar=(1;;11), data=1)[2,12,13][?;2]",
               {{1.16741}, {-0.338497}, {-49.998}}, 1e-4);
  // R's standard error of the mean is 0.0979.
  EXPECT_CELLS("arma(lh, ma=1, data=1)[1]", {{any, 2.4, 0.0979, 0}}, 3e-4);
}

TEST_F(Arma, TheUnitsDoNotMatter) {
  load("lh");
  for (const int power : {-20, -2, 0, 3, 16}) {
    // Scaling by 10^power divides the density of each of the 48 values by the same factor, so -2
    // log likelihood moves by 2 * 48 * power * ln(10). The coefficients and their errors stay put.
    expect_fit("lh * 1e" + std::to_string(power) + ", ar=1, ma=1",
               {{0.451987, 0.176825}, {-0.198282, 0.170442}}, 57.5296 + 96 * power * std::log(10));
  }
}

// With many parameters the search has much curvature to learn.
TEST_F(Arma, TheUnitsDoNotMatterToALongModel) {
  load("Nile");
  for (const std::string unit : {"1e-4", "1", "1e3"}) {
    const grid table = eval("arma(Nile * " + unit + ", ar=(1,,13), data=1)");
    EXPECT_TRUE(cells_near({table.at(1), table.at(13)},
                           {{any, 0.37452, 0.099624, any}, {any, 0.054654, 0.11072, any}}, 0.004))
        << unit;
  }
}

// The degrees of freedom are the lag less the one fitted coefficient: 11, 23 and 35 for lags 12,
// 24 and 36.
TEST_F(Arma, PrintsTheCoefficientsAndTheTestsOfTheResiduals) {
  load("lh");
  // R: Box.test(residuals, k, "Ljung", fitdf = 1)
  EXPECT_THAT(squeezed(run("%decimal 2\narma(lh, ar=1)")),
              testing::AllOf(HasSubstr("\nTime Series Analysis on lh\nARMA Coeff StErr p-value\n"),
                             HasSubstr("\nAR1 0.57 0.12 0\n\nMu:2.4 -2logL:58.77 s:0.44 #iter:"),
                             testing::EndsWith("\n\nLjung-Box-Pierce statistic\nLag 12 24 36\n"
                                               "p-value 0.48 0.73 0.38\n"
                                               "ChiSq 10.55 18.50 36.93\ndf 11 23 35\n")));
  // Twelve values have no pair at lag 12, the first lag of the statistic, so that whole part must
  // be absent.
  EXPECT_THAT(run("arma(lh[transpose(1;;12)], ar=1)"), Not(HasSubstr("Ljung")));
  EXPECT_THAT(run("arma(lh - 2, ar=1, noconstant=1)"), Not(HasSubstr("Const")));
}

// Each forecast row is lower limit, forecast, upper limit. At 0.9 the first half-width is 1.645 *
// 0.43856 = 0.7214.
TEST_F(Arma, ReturnsForecastsResidualsAndCovariances) {
  load("lh");
  // R: predict(fit, 3) and residuals(fit)
  EXPECT_CELLS(
      "arma(lh, ar=1, ma=1, forecast=3, confidence=0.9)",
      {{1.95359, 2.67496, 3.39632}, {1.66381, 2.52428, 3.38475}, {1.56997, 2.45617, 3.34238}});
  // The columns are the prediction, the residual and the residual divided by s: observation 4 is
  // 2.4 - 0.2 = 2.2.
  EXPECT_CELLS("arma(lh, ar=1, ma=1, residual=1)[4,6]",
               {{2.4, -0.2, -0.2 / 0.43856}, {2.230707, -0.730707, -0.730707 / 0.43856}}, 1e-4);
  EXPECT_CELLS("arma(lh, ar=1, data=2)", {{0.116139 * 0.116139}}, 2e-4);
}

TEST_F(Arma, EstimatesGaps) {
  load("presidents");
  run("$x := presidents[transpose(2;;120)]");
  const grid table = eval("arma($x, ar=1, data=1)");
  const double phi = table[1][1], mean = table[2][0];
  EXPECT_NEAR(phi, 0.824168, 0.002);
  // Cell 14 is a gap, so its estimate is the one-step prediction from cell 13, and its residual is
  // 0.
  const double predicted = mean + phi * (scalar("$x[13]") - mean);
  EXPECT_CELLS("arma($x, ar=1, residual=1)[14]", {{predicted, 0, 0}}, 1e-4);

  const grid longer = eval("arma($x, ar=(1,2,3), data=1)");
  EXPECT_TRUE(cells_near({{longer[1][2], longer[2][2], longer[3][2]}},
                         {{0.0935792, 0.114016, 0.0945993}}, 0.01));
}

// Before any step the curvature is 1, so the variance is 2 s^2.
TEST_F(Arma, ASeriesInOrdinaryUnitsIsNotRescaled) {
  load("lh");
  call("$start := arma(lh, ar=1, maxnit=1, data=1)");
  const grid table = eval("$start");
  // With one coefficient the table has three rows: row 1 is the AR term, and row 2 closes the
  // table with s in its last column.
  EXPECT_NEAR(table[1][2], std::sqrt(2.0) * table[2][2], 1e-6);
}

TEST_F(Arma, EverySearchThatIsCutShortWarns) {
  load("presidents");
  const std::string warning = "|WARN|301|Does not converge in 2 iterations|!";
  EXPECT_EQ(call("arma(presidents, ar=1, maxnit=2)"), warning + warning);
}

TEST_F(Arma, SaysWhenItFails) {
  load("lh");
  EXPECT_THAT(call("arma(lh, ar=1, maxnit=1)"), testing::StartsWith("|WARN|301|"));
  EXPECT_EQ(error_of("arma(lh)"), 58);
  EXPECT_EQ(error_of("arma(lh, ar=(1,1))"), 27);
  // The series has 48 values, so a lag of 48 reaches past its start.
  EXPECT_EQ(error_of("arma(lh, ma=48)"), 27);
  // Confidence is a fraction, as in the 0.9 accepted above; 95 is refused and not read as a
  // percentage.
  EXPECT_EQ(error_of("arma(lh, ar=1, forecast=2, confidence=95)"), 27);
  EXPECT_EQ(error_of("arma(lh, ar=1, data=1, forecast=5)"), 25);
  EXPECT_EQ(error_of("arma((3;3;3), ar=1)"), 44);
  EXPECT_EQ(error_of("arma(('a';'b'), ar=1)"), 20);
  // Without a constant the level of about 10002 stays in the series, against a spread of about
  // half a unit.
  EXPECT_EQ(error_of("arma(lh + 1e4, ar=1, noconstant=1)"), 55);
}

}  // namespace
}  // namespace durvomat
