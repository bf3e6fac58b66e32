// Expected figures are R 4's pnorm, pt, pchisq, pf, ppois, pbinom and their q functions with
// lower.tail = FALSE, and its ptukey, qtukey, gamma and lgamma.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "numeric/distributions.h"
#include "numeric/normal.h"
#include "support/engine_test.h"
#include "support/files.h"

namespace durvomat {
namespace {

struct reference {
  std::string qualifiers;
  std::vector<double> arguments, expected;
  double relative_error = 1e-6;
  double absolute_error = 0;
};

class Prob : public engine_test {
 protected:
  static void expect_agreement(const std::vector<reference>& cases) {
    for (const reference& c : cases) {
      set("$x", {c.arguments});
      const grid result = eval("prob($x, " + c.qualifiers + ")");
      for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_NEAR(result.at(0).at(i), c.expected[i],
                    c.relative_error * std::abs(c.expected[i]) + c.absolute_error)
            << c.qualifiers << " at " << c.arguments[i];
      }
    }
  }
};

TEST_F(Prob, TailsAgreeWithR) {
  expect_agreement({
      {"type=0",
       {-2, 0.5, 1.28, 5, 10},
       {.977249868, .308537539, .100272568, 2.86651572e-7, 7.61985302e-24}},
      {"mean=10, sigma=4", {12}, {.308537539}},
      {"type=1", {-2, 0, 0.5, 4}, {.852416382, .5, .352416382, .0779791304}},
      {"type=1, df1=3", {-2, 0.5, 4}, {.930337016, .325723982, .014004228}},
      {"type=1, df1=100", {-2, 0.5, 4}, {.975893911, .309086783, 6.07618222e-5}},
      {"type=2", {0.5, 1, 3}, {.479500122, .317310508, .0832645167}},
      {"type=2, df1=2", {0, 1, 6}, {1, .60653066, .0497870684}},
      {"type=2, df1=5", {2.5, 5, 15}, {.776495071, .415880187, .0103623379}},
      {"type=2, df1=30", {15, 30, 90}, {.989739572, .465653709, 6.56732682e-8}},
      {"type=2, df1=51", {25.5, 51, 153}, {.998926795, .473660653, 3.98670952e-12}},
      {"type=2, df1=150", {170}, {.126078096}},
      {"type=3, df1=4, df2=7", {0.5, 1.2, 12.5}, {.737686491, .389708735, .00264176556}},
      {"type=3, df1=3, df2=20", {0.5, 1.2, 12.5}, {.686518613, .335281145, 7.92881525e-5}},
      {"type=3, df1=5, df2=1", {0.5, 1.2, 12.5}, {.783562771, .596819666, .211366898}},
      {"type=3, df1=11, df2=11", {0.5, 1.2, 12.5}, {.867138394, .383858759, 1.0932644e-4}},
      {"type=3, df1=200, df2=299", {0.5, 1.2}, {.999999892, .0769322656}},
      {"type=3, df1=300, df2=400", {1.2}, {.0447453407}},
      {"type=3, df1=3, df2=600", {2}, {.1128247192}},
      {"type=3, df1=600, df2=3", {2}, {.3175855125}},
      {"type=4, mean=2", {0, 2, 5, 9}, {.864664717, .323323584, .0165636085, 4.6498075e-5}},
      {"type=5, n=10, prob=0.3",
       {8, 0, 2.7, 5},
       {.0001436859, .971752475, .617217214, .0473489874}},
      {"type=5, n=32766", {16383, 16300, 16500}, {.497796084, .818992502, .0971014527}},
      {"type=6, df=2, nsam=3", {1, 3.5, 6}, {.215818009, .770528479, .907906196}},
      {"type=6, df=10, nsam=3", {1, 3.5, 6}, {.235109189, .922896689, .995579585}},
      {"type=6, df=20, nsam=10", {1, 3.5, 6}, {.000873296948, .662929035, .988584836}},
      {"type=6, df=121, nsam=5", {1, 3.5, 6}, {.0454737307, .896766041, .999587042}},
  });
}

TEST_F(Prob, QuantilesAgreeWithR) {
  expect_agreement({
      {"inverse=1",
       {.975, .5, .4, 1e-6, 1e-20},
       {-1.959963985, 0, .253347103, 4.753424309, 9.26234009}},
      {"inverse=1, type=1", {.75, .5, .025, 1e-5}, {-1, 0, 12.7062047, 31830.9886}},
      {"inverse=1, type=1, df1=2", {.75, .025, 1e-5}, {-.816496581, 4.30265273, 223.603444}},
      {"inverse=1, type=1, df1=3", {.75, .025, 1e-5}, {-.764892328, 3.1824463, 47.9277284}},
      {"inverse=1, type=1, df1=10", {.75, .025, 1e-5}, {-.699812061, 2.22813885, 7.52695402}},
      {"inverse=1, type=1, df1=100", {.75, .025, 1e-5}, {-.676951043, 1.98397152, 4.4784269}},
      {"inverse=1, type=2",
       {.99, .5, .05, 1e-5},
       {1.57087858e-4, .454936423, 3.84145882, 19.511421},
       3e-6},  // 0.99 is 0.99000001 in a 4-byte cell, which moves the first by 1.9e-6
      {"inverse=1, type=2, df1=5",
       {.99, .5, .05, 1e-5},
       {.554298077, 4.35146019, 11.0704977, 30.8561899}},
      {"inverse=1, type=2, df1=51",
       {.99, .5, .05, 1e-5},
       {30.4750476, 50.3349048, 68.6692939, 105.962621}},
      {"inverse=1, type=2, df1=80", {.5, .05, 1e-5}, {79.33433, 101.879474, 145.763672}},
      {"inverse=1, type=3, df1=3, df2=20", {.9, .05, 1e-5}, {.192883312, 3.09839121, 17.0091207}},
      {"inverse=1, type=3, df1=11, df2=11", {.9, .05, 1e-4}, {.449048614, 2.81793047, 12.7333257}},
      {"inverse=1, type=4, mean=2", {1, .9, .5, .02, .001}, {0, 0, 2, 5, 8}},
      {"inverse=1, type=4, mean=0.1", {.5, .05}, {0, 1}},
      {"inverse=1, type=4, mean=1000", {.9, .5, .02}, {960, 1000, 1065}},
      {"inverse=1, type=6, df=10, nsam=3", {.5, .95}, {1.6446889, 3.87677675}},
      {"inverse=1, type=6, df=20, nsam=10", {.5, .95}, {3.08058268, 5.00788267}},
  });
}

// One line of tests/data/prob_reference.txt, which tests/data/prob_reference.R writes from R.
struct r_figure {
  double x, expected;
};
using r_case = std::tuple<int, double, double, int>;  // type, a, b, inverse

std::map<r_case, std::vector<r_figure>> r_figures(
    const std::string& file = "tests/data/prob_reference.txt") {
  std::ifstream in(source_path(file));
  std::map<r_case, std::vector<r_figure>> cases;
  int type = 0, inverse = 0;
  double a = 0, b = 0, x = 0, expected = 0;
  while (in >> type >> a >> b >> inverse >> x >> expected) {
    cases[{type, a, b, inverse}].push_back({x, expected});
  }
  return cases;
}

std::string qualifiers_of(const r_case& c) {
  const auto [type, a, b, inverse] = c;
  std::ostringstream text;
  text.precision(17);
  text << "type=" << type << (inverse ? ", inverse=1" : "");
  if (type == 1 || type == 2) text << ", df1=" << a;
  if (type == 3) text << ", df1=" << a << ", df2=" << b;
  if (type == 4) text << ", mean=" << a;
  if (type == 5) text << ", n=" << a << ", prob=" << b;
  return text.str();
}

// Runs every case of the table whose x passes `use`, and gives the largest relative error of each
// type and direction; each must be within `tolerance`.
std::map<std::pair<int, int>, double> relative_errors(
    const std::function<bool(const r_figure&)>& use,
    const std::string& file = "tests/data/prob_reference.txt", double tolerance = 1e-10) {
  std::map<std::pair<int, int>, double> largest;
  for (const auto& [c, figures] : r_figures(file)) {
    std::vector<r_figure> chosen;
    std::ranges::copy_if(figures, std::back_inserter(chosen), use);
    if (chosen.empty()) continue;
    std::vector<double> xs;
    for (const r_figure& f : chosen) xs.push_back(f.x);
    engine_test::set("$x", {xs});
    const grid result = engine_test::eval("prob($x, " + qualifiers_of(c) + ")");
    double& error = largest[{std::get<0>(c), std::get<3>(c)}];
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      // A quantile beyond the ordinary numbers is missing.
      const double expected = val_number_or_missing(chosen[i].expected), got = result.at(0).at(i);
      const double e = expected == 0 || expected == missing ? std::abs(got - expected)
                                                            : std::abs(got / expected - 1);
      if (!(e <= error)) error = e;
      EXPECT_LE(e, tolerance) << qualifiers_of(c) << " at " << chosen[i].x << ": " << got
                              << " for R's " << expected;
      // A Poisson quantile is a whole number, and only R's own is right.
      if (std::get<0>(c) == 4 && std::get<3>(c) == 1) {
        EXPECT_EQ(got, expected) << qualifiers_of(c) << " at " << chosen[i].x;
      }
    }
  }
  return largest;
}

void print_errors(const std::map<std::pair<int, int>, double>& errors) {
  for (const auto& [key, error] : errors) {
    std::printf("type %d%s: largest relative error %.3g\n", key.first, key.second ? " inverse" : "",
                error);
  }
}

TEST_F(Prob, EveryTailAndQuantileAgreesWithRToTheLastDigits) {
  use_double_precision();
  print_errors(relative_errors([](const r_figure&) { return true; }));
}

// tests/data/gamma_shapes_reference.R: chi-square of 40 to 32766 df and Poisson means of 10 to 1e7,
// dense where the incomplete gamma function takes its expansion in large shapes and about its
// bounds, tails from 1e-300 to 1 - 1e-15 both ways.
TEST_F(Prob, LargeShapesOfTheGammaTailsAgreeWithRToAUnitOfTheTwelfthDigit) {
  use_double_precision();
  print_errors(relative_errors([](const r_figure&) { return true; },
                               "tests/data/gamma_shapes_reference.txt", 1e-12));
}

// tests/data/normal_tail_reference.R: the normal upper tail from z = 2.9 out to 37.5 (1e-307),
// where R's pnorm holds to a unit or two of the last place, and so must we.
TEST_F(Prob, TheNormalTailFarOutHoldsToTheLastPlacesOfADouble) {
  use_double_precision();
  print_errors(relative_errors([](const r_figure&) { return true; },
                               "tests/data/normal_tail_reference.txt", 1e-15));
}

// In 4-byte cells the figures are R's to a float's precision, where x itself is a float.
TEST_F(Prob, SinglePrecisionCellsHoldRsFiguresToTheirOwnDigits) {
  const auto representable = [](double v) {
    return static_cast<double>(static_cast<float>(v)) == v;
  };
  for (const std::string file :
       {"tests/data/prob_reference.txt", "tests/data/gamma_shapes_reference.txt"}) {
    for (const auto& [c, figures] : r_figures(file)) {
      std::vector<r_figure> chosen;
      for (const r_figure& f : figures) {
        if (representable(f.x) && std::abs(f.expected) >= FLT_MIN && std::abs(f.expected) < 1e29) {
          chosen.push_back(f);
        }
      }
      // Qualifiers are floats too.
      if (chosen.empty() || !representable(std::get<1>(c)) || !representable(std::get<2>(c)))
        continue;
      std::vector<double> xs;
      for (const r_figure& f : chosen) xs.push_back(f.x);
      set("$x", {xs});
      const grid result = eval("prob($x, " + qualifiers_of(c) + ")");
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_NEAR(result.at(0).at(i), chosen[i].expected, 1.2e-7 * std::abs(chosen[i].expected))
            << qualifiers_of(c) << " at " << chosen[i].x;
      }
    }
  }
  // R: pnorm(13.5, lower.tail = FALSE) is 7.8e-42, below the smallest float.
  EXPECT_CELLS("prob(13.5)", {{0}}, 0);
}

TEST_F(Prob, EndsOfTheRanges) {
  set("$x", {{-1e29, -12.8}, {missing, 1.5}, {12.8, 1e29}});
  EXPECT_CELLS("prob($x)", {{1, 1}, {missing, any}, {8.197561713e-38, 0}});  // R: pnorm
  EXPECT_CELLS("prob($x, type=1, df1=4)", {{1, any}, {missing, any}, {any, 0}});
  EXPECT_CELLS("prob($x, type=4, mean=2)",
               {{missing, missing}, {missing, missing}, {missing, missing}});
  EXPECT_CELLS("prob(-3, type=4, mean=2)", {{1}});
  EXPECT_CELLS("prob($x, type=5, n=2)", {{1, 1}, {missing, 0.25}, {0, 0}});
  EXPECT_CELLS("prob(3, type=5, n=5, prob=0)", {{0}});
  EXPECT_CELLS("prob(3, type=5, n=5, prob=1)", {{1}});
  EXPECT_CELLS("prob($x, type=6)", {{missing, missing}, {missing, any}, {any, 1}}, 1e-3);
  EXPECT_CELLS("prob(3, type=6, nsam=1)", {{missing}});
  EXPECT_CELLS("prob(\"text\")", {{missing}});

  set("$p", {{-0.1, 0, 1, 1.2}});
  for (const std::string type : {"0", "1"}) {
    EXPECT_CELLS("prob($p, inverse=1, type=" + type + ")", {{missing, missing, missing, missing}});
  }
  for (const std::string type : {"2", "3", "4, mean=2"}) {  // an upper tail of 1 is at 0
    EXPECT_CELLS("prob($p, inverse=1, type=" + type + ")", {{missing, missing, 0, missing}});
  }
  // R: qchisq and qf with lower.tail = FALSE; no bound on the search.
  EXPECT_CELLS("prob(0.05, inverse=1, type=2, df1=480)", {{532.0753741}});
  EXPECT_CELLS("prob(0.001, inverse=1, type=3)", {{405284.0679}});
  EXPECT_CELLS("prob(1e-35, inverse=1, type=1)", {{missing}});  // beyond the numbers
  EXPECT_CELLS("prob(0.3, inverse=1, type=4, mean=1e25)", {{1e25}});
}

TEST_F(Prob, RefusesBadQualifiers) {
  for (const auto& [qualifiers, name] : {std::pair{"sigma=0", "sigma"},
                                         {"type=7", "type"},
                                         {"type=1, df1=0", "df1"},
                                         {"type=4", "mean"},
                                         {"type=5, prob=1.2", "prob"},
                                         {"type=5, inverse=1", "inverse binomial"}}) {
    EXPECT_EQ(call(std::string("prob(1, ") + qualifiers + ")"),
              std::string("|FAIL|27|Invalid or conflicting qualifier values in ") + name + "|!");
  }
  EXPECT_EQ(error_of("prob(0.5, inverse=1, sigma=2)"), 25);
  EXPECT_EQ(error_of("prob(1, 2)"), 49);
}

// tests/data/gamma_reference.R writes R's gamma and lgamma over a grid from 1e-6 to where gamma
// passes 2^98, with the neighbourhoods of 1 and 2, and lgamma on to 1e27.
TEST(Distributions, GammaAgreesWithRToADouble) {
  std::ifstream in(source_path("tests/data/gamma_reference.txt"));
  int function = 0, count = 0;
  double x = 0, expected = 0, largest[2] = {0, 0};
  while (in >> function >> x >> expected) {
    ++count;
    const double got = function == 0 ? prb_gamma(x) : prb_lgamma(x);
    // Against 40 digits, R's gamma has a unit or so of the last place below 10, but from 10 up it
    // is exp of a logarithm of up to 70, good to about 1.6e-14; and the figures of log gamma are
    // good to about 1.7e-15.
    const double error = expected == 0 ? std::abs(got) : std::abs(got / expected - 1);
    largest[function] = std::max(largest[function], error);
    EXPECT_LE(error, function == 1 ? 8 * DBL_EPSILON
                     : x > 10      ? 2e-14
                                   : 4 * DBL_EPSILON)
        << (function == 0 ? "gamma(" : "lgamma(") << x << ") = " << got << ", R " << expected;
  }
  EXPECT_GT(count, 600);
  std::printf("gamma: largest relative error %.3g; lgamma: %.3g\n", largest[0], largest[1]);
  // Below the comparison tolerance both are missing; R: gamma(29.0116) is above 2^98, and
  // lgamma(1e28) too.
  for (const double y : {0.0, 0.9 * val_tolerance_eps(), 29.0116, 35.0, missing})
    EXPECT_EQ(prb_gamma(y), missing) << y;
  for (const double y : {val_tolerance_eps(), 1e28, 1e29, missing})
    EXPECT_EQ(prb_lgamma(y), missing) << y;
}

// tests/data/beta_reference.R writes R's tails and quantiles densely where one shape of the
// incomplete beta function is large, about the bounds between its methods, and binomials and F
// of up to a million trials or degrees of freedom (beyond prob's n and df, so the routines are
// called themselves), the F far out in its upper tail.
TEST(Distributions, LargeShapesOfTheBetaFunctionAgreeWithRTo1e12) {
  std::ifstream in(source_path("tests/data/beta_reference.txt"));
  int type = 0, inverse = 0, count = 0;
  double a = 0, b = 0, x = 0, expected = 0;
  std::map<std::pair<int, int>, double> largest;
  while (in >> type >> a >> b >> inverse >> x >> expected) {
    if (!val_is_number(x) || !val_is_number(expected)) continue;  // beyond the numbers
    ++count;
    const int m = static_cast<int>(a), n = static_cast<int>(b);
    const double got = type == 1   ? (inverse ? prb_t_quantile(x, m) : prb_t_upper(x, m))
                       : type == 3 ? (inverse ? prb_f_quantile(x, m, n) : prb_f_upper(m, n, x))
                                   : prb_binomial_upper(static_cast<int>(x), m, b);
    const double error = expected == 0 ? std::abs(got) : std::abs(got / expected - 1);
    double& worst = largest[{type, inverse}];
    worst = std::max(worst, error);
    // Where both shapes of a binomial of a million trials are large (k + 1 and n - k above 1000),
    // the continued fraction keeps only about 2e-12 (1.59e-12 at k = 990000 of p 0.99, against
    // 50-digit arithmetic); within prob's 32766 trials it keeps 1e-12.
    const bool both_large = type == 5 && a > 32766 && std::min(x + 1, a - x) > 1000;
    EXPECT_LE(error, both_large ? 2e-12 : 1e-12)
        << "type " << type << (inverse ? " inverse" : "") << ", " << a << ", " << b << " at " << x
        << ": " << got << " for R's " << expected;
  }
  EXPECT_GT(count, 1000);
  print_errors(largest);
}

// Far out the tail is 0, and its logarithm on the other side 0, not the 0 times infinity of a
// correction of the argument's rounding.
TEST(Distributions, TheNormalTailAtTheEndsOfTheNumbers) {
  for (const double z : {1e155, DBL_MAX, HUGE_VAL}) {
    EXPECT_EQ(prb_normal_tail(z), 0) << z;
    EXPECT_EQ(prb_normal_tail(-z), 1) << z;
    EXPECT_EQ(prb_log_normal_tail(-z), 0) << z;
  }
}

TEST(Distributions, TwoSidedPValues) {
  EXPECT_NEAR(prb_t_two_sided(-4, 10), 2 * .00125916631, 1e-10);
  EXPECT_NEAR(prb_z_two_sided(-1.96), 2 * .0249978951, 1e-9);
  EXPECT_EQ(prb_t_two_sided(2, 0), missing);
  EXPECT_EQ(prb_z_two_sided(std::nan("")), missing);
}

}  // namespace
}  // namespace durvomat
