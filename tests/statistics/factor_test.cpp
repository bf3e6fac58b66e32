/*
 * Checks factor on the attitude ratings and on two covariance matrices: the maximum likelihood and
 * principal component solutions, the varimax and promax rotations, the residuals and the scores.
 * Several tests repeat one analysis in other units, since only the loadings of covariances may
 * change with them. Loadings are read as cells, while the fit, the uniquenesses and the factor
 * correlation are read from the text that the same call printed, so results() has to follow its
 * own call.
 */
#include "multivariate_test.h"

namespace durvomat {
namespace {

class Factor : public multivariate_test {
  void SetUp() override { load("attitude"); }

 protected:
  static std::string two_factors(const std::string& qualifiers) {
    return "factor(attitude, nfactor=2, " + qualifiers + ")";
  }
};

// R: factanal, varimax and promax, with the factors in reverse order. The tolerance is that of the
// searches.
constexpr double searched = 1e-3;

TEST_F(Factor, MaximumLikelihoodAgreesWithR) {
  EXPECT_CELLS(two_factors("data=1"),
               {{.8124613, .3608032},
                {.8233144, .4356810},
                {.3904996, .4544170},
                {.4148528, .6568971},
                {.4271624, .7069602},
                {.0639413, .3147303},
                {-.2321111, .9536816}},
               1e-4);
  // Communality is the row's sum of squares: 0.8125^2 + 0.3608^2 = 0.7903 for rating, which leaves
  // 0.2097 unique. Seven variables and two factors give ((7 - 2)^2 - (7 + 2)) / 2 = 8 degrees of
  // freedom.
  EXPECT_THAT(squeezed(results()),
              testing::ContainsRegex("^\nFactor Analysis using Maximum Likelihood\n"
                                     "Factors 1 2 Commun. Unique\n\n"
                                     "rating 0.812[0-9]* 0.360[0-9]* 0.790[0-9]* 0.2097.*\n\n"
                                     "df:8 ChiSq:5.4742[0-9]* p-value: 0.70589"));
}

TEST_F(Factor, FitsACovarianceMatrixInAnyUnits) {
  load("ability");
  for (const std::string data : {"ability", "ability/1e12", "ability*1e12"}) {
    const std::string text = run("factor(" + data + ", type=2, size=112, nfactor=2)");
    EXPECT_TRUE(cells_near({figures_after("ChiSq:", text)}, {{6.106617}}, 1e-4)) << data;
  }
  // No size is given here, and the statistic cannot be worked out without the number of cases.
  EXPECT_THAT(run("factor(ability, type=1)"), Not(HasSubstr("ChiSq")));
  // The loading of the first variable, times its standard deviation.
  EXPECT_TRUE(cells_near(first_row(two_factors("covar=1, data=1")),
                         {{.8124613 * 12.172562, .3608032 * 12.172562}}, 1e-4));
}

TEST_F(Factor, DoesNotStopAtAUniquenessOfZeroThatIsNoMinimum) {
  load("longley");
  // R: nlminb on the discrepancy, with uniquenesses from 0, finds 6.45179.
  const std::string text = run("factor(longley, maxnit=1000)");
  // The factor is Bartlett's, n - 1 - (2p + 5) / 6 - 2k / 3. With 16 years, 7 variables and one
  // factor it is 15 - 19/6 - 4/6, or 15 - 23/6.
  EXPECT_TRUE(cells_near({figures_after("ChiSq:", text)}, {{6.45179 * (15 - 23 / 6.0)}}, 1e-4));
}

TEST_F(Factor, PrincipalComponentsAgreeWithR) {
  // R: eigen(cor(attitude))
  EXPECT_TRUE(
      near_but_for_signs(first_row(two_factors("method=1, data=1")), {{.7961866, .4239721}}));
  // The uniqueness of rating, 1 - 0.7962^2 - 0.4240^2.
  EXPECT_THAT(squeezed(results()), HasSubstr(" 0.18633"));
  EXPECT_THAT(results(), Not(HasSubstr("ChiSq")));
}

TEST_F(Factor, RotationsAgreeWithR) {
  EXPECT_CELLS(two_factors("varimax=1, data=1"),
               {{.882027, .110907},
                {.914033, .179464},
                {.505053, .322345},
                {.586820, .509175},
                {.613058, .553553},
                {.152073, .282873},
                {.053073, .980085}},
               searched);
  EXPECT_THAT(results(), HasSubstr("\nVarimax rotation\n"));
  EXPECT_CELLS(two_factors("promax=4, data=1"),
               {{1.022956, -.251975},
                {1.034241, -.183831},
                {.482124, .165713},
                {.506274, .353796},
                {.520258, .395498},
                {.070779, .272435},
                {-.328153, 1.150634}},
               searched);
  const std::string text = squeezed(results());
  EXPECT_THAT(text, Not(HasSubstr("Varimax")));
  EXPECT_THAT(text, HasSubstr("Factor correlation\n1.00000000 0.620"));
  // Oblique factors add a cross term to the communality: 1.0230^2 + 0.2520^2 - 2 * 1.0230 * 0.2520
  // * 0.620 = 0.790, the same as before rotation.
  EXPECT_THAT(text, testing::ContainsRegex("rating 1.02[0-9]* -0.25[0-9]* 0.790"));
}

// R: tests/statistics/factor_promax.R. The oblique factors of the covariances are those of the
// correlations, whatever the units; only the loadings are in the units of the variables.
TEST_F(Factor, PromaxDoesNotDependOnTheUnits) {
  run("$x := attitude");
  run("$c := varcovar(attitude)");
  run("$r := (1000*$x[?;1], $x[?;2], $x[?;3], $x[?;4], $x[?;5], $x[?;6], $x[?;7])");
  const double rating_sd = 12.1725619;
  // Loadings of covariances grow with the standard deviation, so covariances times 1e6 stand for
  // values times 1000.
  const struct {
    std::string data;
    double units;  // of rating, against its correlation scale
  } cases[] = {{"$x", 1},
               {"$x, covar=1", rating_sd},
               {"$x/1e9, covar=1", rating_sd / 1e9},
               {"$r, covar=1", rating_sd * 1000},
               {"$c, type=2, size=30", rating_sd},
               {"$c*1e6, type=2", rating_sd * 1000}};
  for (const auto& [data, units] : cases) {
    const std::string line = "factor(" + data + ", nfactor=2, promax=4, data=1)";
    // The tolerance is scaled as well. For the data over 1e9 the loadings are near 1e-8, and a
    // fixed 1e-3 would let any small figure pass.
    EXPECT_TRUE(
        cells_near(first_row(line), {{1.02293208 * units, -.25189056 * units}}, searched * units))
        << line;
    const std::string text = squeezed(results());
    EXPECT_TRUE(cells_near({figures_after("Factor correlation\n1.00000000 ", text)}, {{.6201135}},
                           searched))
        << line;
  }
}

TEST_F(Factor, RotationLeavesTheResiduals) {
  for (const std::string rotation : {"data=1", "promax=4"}) {
    // A rotation changes the loadings but not the correlations they reproduce, so both calls must
    // leave the same residuals. The diagonal is 0 because the uniqueness takes up what the factors
    // leave.
    EXPECT_TRUE(cells_near(first_row(two_factors("residual=1, " + rotation)),
                           {{0, -.0006886, -.0551041, .0496158, -.0119874, -.0090664, -.0004239}}));
  }
}

TEST_F(Factor, ScoresAgreeWithRInAnyUnits) {
  const auto expect_scores = [](const std::string& line, const grid& expected) {
    EXPECT_TRUE(cells_near(first_row(line), expected, searched)) << line;
  };
  run("$x := attitude");
  for (const std::string data : {"$x", "$x, covar=1", "$x/1e9, covar=1", "$x*1e16, covar=1"}) {
    const std::string start = "factor(" + data + ", nfactor=2, varimax=1, ";
    expect_scores(start + "score=1)", {{-1.52906, 0.2708687}});
    expect_scores(start + "score=2)", {{-1.66514, 0.3055571}});
  }
  for (const std::string data : {"$x", "$x, covar=1"}) {
    expect_scores("factor(" + data + ", nfactor=2, promax=4, score=1)", {{-1.343995, -0.2231055}});
  }
  // Working out scores must not centre or scale the caller's variable in place.
  EXPECT_EQ(cells_of("$x"), eval("attitude"));
}

TEST_F(Factor, RotatesAroundAVariableWithoutCommunality) {
  run("$x := (attitude, 0*attitude[?;1])");
  // The eighth column is all zeros, so its loadings are too. Dividing its row by the root of its
  // communality, as R's varimax does by default, would be 0 / 0; the row has to stay 0 and not
  // turn missing.
  const grid loadings = eval("factor($x, method=1, covar=1, nfactor=3, varimax=1, data=1)");
  EXPECT_TRUE(cells_near({loadings.back()}, {{0, 0, 0}}));
  EXPECT_THAT(results(), Not(HasSubstr("*")));
  EXPECT_EQ(error_of("factor($x, covar=1)"), 44);
}

TEST_F(Factor, SaysWhenItHasNotConverged) {
  EXPECT_THAT(call(two_factors("maxnit=3")), HasSubstr("|WARN|301|"));
  // Principal components need no search of their own, so with eps=0 it is the rotation that runs
  // out of steps.
  EXPECT_THAT(call(two_factors("method=1, varimax=1, eps=0")), HasSubstr("rotation not converged"));
}

TEST_F(Factor, RefusesBadRequests) {
  // One factor is the default. With three variables it leaves ((3 - 1)^2 - (3 + 1)) / 2 = 0
  // degrees of freedom, which is refused.
  EXPECT_THAT(call("factor(attitude, col=(1,2,3))"), HasSubstr("nfactor, value too large"));
  EXPECT_EQ(error_of("factor(attitude, col=1)"), 17);
  // A single factor leaves nothing to rotate.
  EXPECT_EQ(error_of("factor(attitude, varimax=1)"), 25);
  // Scores are refused without a rotation; the calls that succeed name varimax or promax.
  EXPECT_EQ(error_of(two_factors("score=1")), 25);
  EXPECT_EQ(error_of("factor(attitude, type=1)"), 34);
  EXPECT_EQ(error_of("factor(attitude, col=(1,2,3,4,1))"), 56);
  set("$r", {{1, 2, 0, 0}, {2, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  // The leading block has the eigenvalues 3 and -1, so this cannot be a correlation matrix.
  EXPECT_EQ(error_of("factor($r, type=1)"), 45);
}

}  // namespace
}  // namespace durvomat
