/*
 * Fits linear models with the regress command and holds its estimates, diagnostics, printed tables
 * and error codes against figures from R or worked out by hand. With data=1 a row holds the column
 * number (0 for the constant), coefficient, standard error, p-value and the sum of squares that
 * the column adds to those before it. The last row holds the degrees of freedom, R squared,
 * residual standard deviation and, in cell 5, the residual sum of squares. Tests put their data
 * under a name first and then run one or more models on it.
 */
#include <cmath>

#include "regression/model_test.h"

namespace durvomat {
namespace {

using Regress = model_test;
IN_BOTH_PRECISIONS(Regress);

const std::string stack_model = "regress(stackloss, y=4, x=(1,2,3)";

TEST_P(Regress, AgreesWithR) {
  load("stackloss");
  // R: summary and anova of lm(stack.loss ~ ., stackloss)
  EXPECT_FIGURES(eval(stack_model + ", data=1)"),
                 {{0, -39.9196744, 11.8959969, any, 6448.7619},
                  {1, 0.7156402, 0.134858185, any, 1750.12199},
                  {2, 1.29528612, 0.368024265, any, 130.320772},
                  {3, -0.152122519, 0.156294043, 0.344046097, 9.96537226},
                  {17, 0.913576904, 3.24336392, missing, 178.829962}});
  EXPECT_TRUE(cells_near(part(stack_model + ", data=1)", {1, 2, 3}, {4}),
                         {{0.00375030683}, {5.79902472e-05}, {0.0026300544}}, 1e-7));
  // R: the HC0 sandwich of that fit
  EXPECT_FIGURES(part(stack_model + ", robust=1, data=1)", {1, 2, 3, 4}, {3}),
                 {{6.41164946}, {0.158944261}, {0.446527689}, {0.0864294756}});

  // Without a constant there is no row 0, 50 rows leave 49 degrees of freedom, and R squared stays
  // missing.
  load("cars");
  // R: lm(dist ~ speed - 1, cars)
  EXPECT_FIGURES(eval("regress(cars, y=2, x=1, noconstant=1, data=1)"),
                 {{1, 2.90913214, 0.141368637, any, 111949.223},
                  {49, missing, 16.2592371, missing, 12953.7768}});
}

TEST_P(Regress, KeepsItsDigitsOnLongleysData) {
  load("longley");
  // R: lm(Employed ~ ., longley). In single precision the data themselves are rounded.
  EXPECT_FIGURES(part("regress(longley, y=7, x=(1,,6), data=1)", {1, 2, 6, 7}, {2, 3}),
                 {{-3482.258634596, 890.4203836074},
                  {0.01506187227137, 0.08491492577477},
                  {-0.05110410565358, 0.2260732000694},
                  {1.829151464614, 0.4554784991422}},
                 GetParam() ? 1e-10 : 1e-4);
}

TEST_P(Regress, FitsAPolynomialOfHighDegree) {
  if (!GetParam()) return;  // the powers do not fit into single precision
  grid rows;
  // Up to 130^7, about 6.3e14, the powers are whole numbers below 2^53, so double cells can hold
  // them exactly.
  for (int x = 101; x <= 130; ++x) {
    rows.push_back({static_cast<double>(x * x % 17)});
    for (int power = 1; power <= 7; ++power) rows.back().push_back(std::pow(x, power));
  }
  set("$d", rows);
  // R: lm(y ~ poly(x, 7)), its anova against degree 6, and its first hat value
  EXPECT_FIGURES(part("regress($d, x=(2,,8), data=1)", {8, 9}, {1, 4, 5}),
                 {{8, 0.78091, 2.039057588}, {22, missing, 565.8231182}});
  // A hat value depends on the space that the columns span, not on their form, so raw powers must
  // give what R gets from poly. It is in cell 2 because the predicted value comes first.
  EXPECT_FIGURES(part("regress($d, x=(2,,8), residual=8)", {1}, {2}), {{0.8888276322}});
}

// At 29997 degrees of freedom the p-values are summary(lm)'s to the digits that the fit holds.
TEST_P(Regress, PValuesAgreeWithRAtManyDegreesOfFreedom) {
  if (!GetParam()) return;  // 30000 rows need double cells to keep their sums
  // The data of tests/data/command_pvalues.R, which gives the figures.
  grid rows;
  // These formulas must stay in step with the R script, or the stored figures belong to other
  // data. For i = 100, x1 is 3 and x2 is (3700 % 101) / 10 = 6.4.
  for (int i = 1; i <= 30000; ++i) {
    const double x1 = i % 97, x2 = (i * 37 % 101) / 10.0;
    rows.push_back({2 + 0.00017 * x1 + 0.01 * x2 + command_pvalues_u(i), x1, x2});
  }
  set("$d", rows);
  const auto r = read_figures("tests/data/command_pvalues.txt");
  EXPECT_FIGURES(part("regress($d, y=1, x=(2,3), data=1)", {2, 3}, {3, 4}),
                 {{figure_of(r, "regress_se_x1"), figure_of(r, "regress_p_x1")},
                  {any, figure_of(r, "regress_p_x2")}},
                 1e-9);
}

TEST_P(Regress, WeightsTheRows) {
  load("cars");
  run("$c := cars\n$c := $c, (1 / $c[? ; 1])");
  const std::string model = "regress($c, y=2, x=1, weight=3";
  // R: lm(dist ~ speed, cars, weights = 1 / speed), with vcov, cov.unscaled and the HC0 sandwich
  EXPECT_FIGURES(eval(model + ", data=1)"), {{0, -12.9672924, 4.8787595, 0.0106483828, 4491.19207},
                                             {1, 3.63294106, 0.345319406, any, 1609.1809},
                                             {48, 0.697507124, 3.81298474, missing, 697.864926}});
  EXPECT_FIGURES(eval(model + ", data=2)"), {{23.8022943, -1.54560353}, {-1.54560353, 0.11924549}});
  EXPECT_FIGURES(part(model + ", data=3)", {2}, {1, 2}), {{-0.106308494, 0.00820185025}});
  EXPECT_FIGURES(part(model + ", data=2, robust=1)", {2}, {1, 2}), {{-1.1994331, 0.103779568}});
  // data=3 takes the scale out. The plain covariance is divided by s^2, 0.11924549 / 14.5389 =
  // 0.0082018, but the sandwich by s^4.
  EXPECT_FIGURES(part(model + ", data=3, robust=1)", {2}, {2}),
                 {{0.103779568 / std::pow(3.81298474, 4)}});
  // R: row 49 of fitted, resid, weighted.residuals / sigma, rstandard, rstudent, cooks.distance,
  // dffits, covratio and hatvalues
  EXPECT_FIGURES({eval(model + ", residual=(1,,8))")[48]},
                 {{74.2232931, 45.7767069, 2.45060807, 2.51750861, 2.67392396, 0.17538227,
                   0.629051104, 0.829243091, 0.0524420352}});
}

TEST_P(Regress, GivesResidualDiagnostics) {
  load("stackloss");
  // R: as above, for row 21
  const grid expected{{22.2377129, -7.23771286, -2.2315451, -2.63821998, -3.33049332, 0.691999916,
                       -2.10029635, 0.216685665, 0.284533463}};
  // The columns build on each other: -7.23771286 / 3.24336392 = -2.2315451, and dividing that by
  // sqrt(1 - 0.284533463), from the hat value in the last cell, gives -2.63821998.
  EXPECT_FIGURES({eval(stack_model + ", residual=(1,,8))")[20]}, expected);
  // robust=1 changes the standard errors of the coefficients but none of these diagnostics.
  EXPECT_FIGURES({eval(stack_model + ", residual=(1,,8), robust=1)")[20]}, expected);
  EXPECT_EQ(labels_of(stack_model + ", residual=(8,1))"), "Predicted Values diag(hat) Residuals");

  load("airmiles_trend");
  // R: hatvalues(lm(log(airmiles) ~ poly(year, 2)))[1]
  EXPECT_FIGURES(part("regress(airmiles_trend, x=(2,3), residual=8)", {1}, {2}), {{0.318846154}});
}

TEST_P(Regress, LeavesUndefinedDiagnosticsMissing) {
  // The mean is 3 with s^2 = 14/3; row 2 has no response and row 5 no weight.
  set("$d", {{1, 1}, {missing, 1}, {2, 1}, {6, 1}, {9, 0}});
  // The mean comes from 1, 2 and 6, but the row without weight still counts as a row: s^2 = (4 + 1
  // + 9) / (4 - 1). That row gets a prediction and a residual, 9 - 3 = 6.
  EXPECT_CELLS("regress($d, weight=2, residual=(1,2,8))", {{3, -2, -0.9258201, 1.0 / 3},
                                                           {missing, missing, missing, missing},
                                                           {3, -1, -0.46291005, 1.0 / 3},
                                                           {3, 3, 1.38873015, 1.0 / 3},
                                                           {3, 6, missing, 0}});
  set("$other", {{1, 0}, {2, 0}, {4, 0}, {9, 1}});
  // Row 4 alone has a 1 in column 2, so the line goes through it and its hat value is 1. The two
  // diagnostics that divide by 1 - 1 = 0 stay missing.
  EXPECT_TRUE(
      cells_near({eval("regress($other, x=2, residual=(3,5,8))")[3]}, {{9, missing, missing, 1}}));
  set("$f", {{1, 1}, {3, 2}});
  EXPECT_CELLS(
      "regress($f, x=2, data=1)",
      {{0, -1, missing, missing, 8}, {2, 2, missing, missing, 2}, {0, 1, missing, missing, 0}});
  EXPECT_EQ(text_of("regress($f, x=2, data=2)"), "* *; * *");
  // X'X is (2 3; 3 5) with determinant 1, so its inverse exists although no degree of freedom is
  // left for s.
  EXPECT_EQ(text_of("regress($f, x=2, data=3)"), "5 -3; -3 2");
}

TEST_P(Regress, TreatsMissingValues) {
  load("airquality");
  const std::string model = "regress(airquality, y=4, x=(1,2), data=1, missing=";
  // R: lm(Temp ~ Ozone + Solar.R) on the rows that have either, with the means filled in; with
  // zeros and is.na columns; and solved from cov(use = "pairwise")
  EXPECT_FIGURES(part(model + "1)", {1, 2, 3, 4}, {1, 2, 3}), {{0, 68.3464549, 1.4462045},
                                                               {1, 0.192211051, 0.0211900412},
                                                               {2, 0.00925818877, 0.00691236799},
                                                               {148, 0.404849188, 7.14378212}});
  // The two indicators use degrees of freedom, 151 - 5 = 146 against 148 above, but have no rows,
  // so the footer is still row 4.
  EXPECT_FIGURES(part(model + "2)", {1, 2, 3, 4}, {1, 2, 3}), {{0, 68.0133802, 1.48716583},
                                                               {1, 0.192303907, 0.0212591827},
                                                               {2, 0.00911025424, 0.0069366004},
                                                               {146, 0.409092485, 7.16685918}});
  EXPECT_FIGURES(part(model + "3)", {1, 2, 3, 4}, {2, 5}),
                 {{69.3578447, any}, {0.198481558, any}, {0.00239780246, any}, {any, 6102.57428}});
}

TEST_P(Regress, LeavesOutARepeatedIndicator) {
  // Columns 2 and 3 are missing together; column 5 is their one indicator, made by hand.
  const grid rows{{3, 1, 4, 2, 0}, {5, 2, 1, 7, 0}, {4, 0, 0, 1, 1}, {9, 4, 2, 8, 0},
                  {2, 5, 6, 2, 0}, {7, 0, 0, 8, 1}, {8, 3, 3, 1, 0}, {1, 7, 5, 4, 0}};
  set("$filled", rows);
  // The zeros in rows 3 and 6 become gaps. missing=2 puts zeros back and adds indicators; those of
  // columns 2 and 3 are equal, and one must go without the message that a collinear x column gets.
  grid gaps = rows;
  gaps[2][1] = gaps[2][2] = gaps[5][1] = gaps[5][2] = missing;
  set("$gaps", gaps);
  EXPECT_CELLS("regress($gaps, x=(2,3,4), missing=2, residual=(1,8))",
               eval("regress($filled, x=(2,3,4,5), residual=(1,8))"));
  EXPECT_THAT(results(), Not(HasSubstr("ignored")));
}

TEST_P(Regress, DropsCollinearColumnsInAnyUnits) {
  load("trees");
  // Column 4 repeats column 1, column 5 is column 2 times 100000, and column 6 is three times
  // column 5. Only 4 and 6 may be dropped, whatever the units, and they leave no rows.
  run("$t := trees\n$g := $t[? ; 1]\n$h := $t[? ; 2] * 100000\n$t := $t, $g, $h, ($h * 3)");
  EXPECT_EQ(text_of("regress($t, y=3, x=(1,4,5,6), data=1)"),
            text_of("regress($t, y=3, x=(1,5), data=1)"));
  EXPECT_THAT(run("regress($t, y=3, x=(1,4,5,6))"),
              testing::StartsWith("Multicollinearity in column 4, so ignored.\n"
                                  "Multicollinearity in column 6, so ignored.\n\n"));
  // A delta this large drops the x column. The constant can still be fitted, but with noconstant=1
  // nothing is left and no table appears.
  EXPECT_THAT(call("regress($t, y=3, x=1, delta=100)"), HasSubstr("delta too large"));
  EXPECT_THAT(results(), HasSubstr("Constant"));
  EXPECT_THAT(call("regress($t, y=3, x=1, delta=1e9, noconstant=1)"), HasSubstr("delta too large"));
  EXPECT_THAT(results(), Not(HasSubstr("Coeff")));
}

TEST_P(Regress, ReportsContradictoryPairwiseCovariances) {
  const double m = missing;
  set("$d", {{1, 1, 1}, {9, 9, 9}, {5, m, 5}, {5, m, 4}, {5, m, 6}, {4, m, 5}});
  // Column 2 has values in rows 1 and 2 only. With divisor n - 1 its variance and its covariance
  // with column 3 are both 32, while column 3 has the variance 6.8 over all rows. What column 2
  // leaves of it, 6.8 - 32^2 / 32, is negative, so column 3 is left out.
  EXPECT_EQ(run("regress($d, x=(2,3), missing=3, y=1)").substr(0, 40),
            "Not applicable on column 3, so ignored.\n");
  set("$other", {{1, 1, 2}, {9, 9, 2}, {5, m, 1}, {5, m, 3}, {5, m, 2}, {4, m, 2}});
  // Now the response contradicts column 2: its variance, about 6.57, is less than the 32 that
  // column 2 would explain.
  EXPECT_EQ(run("regress($other, x=(2,3), missing=3)"), "No Solution using this method.\n");
}

TEST_P(Regress, JudgesAnExactFitByTheResponsesOwnScale) {
  load("trees");
  // The division makes the residuals tiny, yet they are real and s must be reported. In the second
  // fit the response is exactly a million times x, so whatever remains is rounding and must count
  // as 0.
  run("$t := trees\n$t := ($t[? ; 3] / 10000), $t[? ; 1]");
  // R: lm(Volume / 10000 ~ Girth, trees)
  EXPECT_FIGURES(part("regress($t, x=2, data=1)", {3}, {2, 3}), {{0.9353, 0.0004252}}, 1e-4);
  EXPECT_CELLS(
      "regress((((1;;6) * 1000000), (1;;6)), x=2, data=1)",
      {{0, any, missing, missing, any}, {2, 1e6, missing, missing, any}, {4, 1, 0, missing, 0}});
}

TEST_P(Regress, TestsSetsOfCoefficients) {
  load("stackloss");
  // R: b' solve(V) b over Water.Temp and Acid.Conc. is 13.3359334, p = 0.00127098
  const std::string printed = squeezed(run(stack_model + ", test=((3,4,2);(4,0,9);(3,2,3)))"));
  // Each set is cut down to distinct x columns of the model: 4 is the response, 0 the constant,
  // and 9 is absent. The first and third sets become 3 2 and the second vanishes. With 2 degrees
  // of freedom p is exp(-13.33593 / 2) = 0.00127.
  EXPECT_THAT(printed, testing::ContainsRegex("Var1 Var2 Var3 ChiSq p-value\n\n"
                                              "3 2  ?13.33593[0-9]* 0.00127098\n\n"
                                              "3 2  ?13.33593[0-9]* 0.00127098\n"));
  run("$s := stackloss\n$s := ($s[? ; (1,2,3)] * 100000), $s[? ; 4]");
  EXPECT_THAT(run("regress($s, y=4, x=(1,2,3), test=(2,3))"), HasSubstr("13.33593"));
}

TEST_P(Regress, DiagnosesCollinearity) {
  load("stackloss");
  // R: from svd of the model matrix with columns of unit length
  const std::string model = stack_model + ", collinearity=1, ncomp=2";
  // Below the table's five rows and an empty one come component numbers, eigenvalues, condition
  // indices and each coefficient's variance proportions. The smallest eigenvalue is first. An
  // index is the root of the largest eigenvalue over its own: sqrt(3.97758 / 0.00158528889) =
  // 50.09.
  EXPECT_FIGURES(part(model + ", data=1)", {6, 7, 8, 9, 10, 11, 12, 13}, {2, 3, 4}),
                 {{missing, missing, missing},
                  {1, 2, missing},
                  {0.00158528889, 0.00471233814, missing},
                  {50.0904941, 29.0530212, missing},
                  {0.918252139, 0.0100683884, missing},
                  {0.136971664, 0.752564456, missing},
                  {0.0231361556, 0.847784273, missing},
                  {0.960435348, 0.00882379964, missing}});
  EXPECT_THAT(run(model + ")"), HasSubstr("\nCollinearity Diagnostics\n Component:"));
  load("airmiles_trend");
  EXPECT_THAT(call("regress(airmiles_trend, x=(2,3), collinearity=1)"),
              testing::ContainsRegex("Problem in 3.th. column.*FAIL.51"));
}

TEST_P(Regress, PrintsItsTable) {
  load("cars");
  run("%decimal 2");
  // R: lm(dist ~ speed, cars)
  EXPECT_EQ(squeezed(run("regress(cars, y=2, x=1)")),
            "\nLinear Regression Analysis\nResponse: dist\n"
            "Column Name Coeff StErr p-value SS\n\n"
            "0 Constant -17.58 6.76 0.01 92364.02\n"
            "1 speed 3.93 0.42 0.00 21185.46\n\n"
            "df:48 RSq:0.65 s:15.38 RSS:11353.52\n");
}

TEST_P(Regress, RefusesWhatCannotBeFitted) {
  set("$d", {{1, 2, -1, 0, missing}, {2, 1, 1, 0, missing}, {4, 5, 1, 0, missing}});
  // Column 4 is all zero and column 5 all missing, so weight=4 and x=5 leave nothing to fit;
  // x=(2,3,4) wants four coefficients from three rows.
  const std::pair<const char*, int> cases[] = {{"x=2, weight=3", 55},
                                               {"x=2, weight=4", 20},
                                               {"x=5", 48},
                                               {"x=(2,3,4)", 17},
                                               {"noconstant=1", 58},
                                               {"x=2, residual=1, data=1", 25},
                                               {"x=2, test=(2,2)", 26},
                                               {"x=2, missing=3, weight=1", 27},
                                               {"x=2, residual=9", 27},
                                               {"x=2, missing=2, collinearity=1", 25}};
  for (const auto& [qualifiers, code] : cases) {
    EXPECT_EQ(error_of("regress($d, " + std::string(qualifiers) + ")"), code) << qualifiers;
  }
  EXPECT_EQ(error_of("regress((1,2))"), 20);
  // Column 5 has no mean to fill in, but beside column 2 it is dropped as collinear and raises no
  // error.
  EXPECT_THAT(run("regress($d, x=(2,5), missing=1)"), HasSubstr("Multicollinearity in column 5"));
  set("$one", {{1}, {missing}});
  EXPECT_THAT(call("regress($one)"), HasSubstr("Same values in y"));
}

}  // namespace
}  // namespace durvomat
