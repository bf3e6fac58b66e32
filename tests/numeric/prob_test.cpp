// Expected figures are R 4's pnorm, pt, pchisq, pf, ppois, pbinom and their q functions with
// lower.tail = FALSE, and its ptukey, qtukey, gamma and lgamma.
#include <cmath>

#include "numeric/distributions.h"
#include "support/engine_test.h"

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
  constexpr double odd_f = 6e-8;  // the series for two odd df has 2 / pi to seven digits
  expect_agreement({
      {"type=0",
       {-2, 0.5, 1.28, 5, 10},
       {.977249868, .308537539, .100272568, 2.86651572e-7, 7.61985302e-24}},
      {"mean=10, sigma=4", {12}, {.308537539}},
      {"type=1", {-2, 0, 0.5, 4}, {.852416382, .5, .352416382, .0779791304}},
      {"type=1, df1=3", {-2, 0.5, 4}, {.930337016, .325723982, .014004228}, 1e-6, odd_f},
      {"type=1, df1=100", {-2, 0.5, 4}, {.975893911, .309086783, 6.07618222e-5}},
      {"type=2", {0.5, 1, 3}, {.479500122, .317310508, .0832645167}},
      {"type=2, df1=2", {0, 1, 6}, {1, .60653066, .0497870684}},
      {"type=2, df1=5", {2.5, 5, 15}, {.776495071, .415880187, .0103623379}},
      {"type=2, df1=30", {15, 30, 90}, {.989739572, .465653709, 6.56732682e-8}},
      {"type=2, df1=51", {25.5, 51, 153}, {.998926795, .473660653, 3.98670952e-12}},
      {"type=2, df1=150", {170}, {.126078096}, 0, 1e-4},
      {"type=3, df1=4, df2=7", {0.5, 1.2, 12.5}, {.737686491, .389708735, .00264176556}},
      {"type=3, df1=3, df2=20", {0.5, 1.2, 12.5}, {.686518613, .335281145, 7.92881525e-5}},
      {"type=3, df1=5, df2=1", {0.5, 1.2, 12.5}, {.783562771, .596819666, .211366898}},
      {"type=3, df1=11, df2=11",
       {0.5, 1.2, 12.5},
       {.867138394, .383858759, 1.0932644e-4},
       1e-6,
       odd_f},
      {"type=3, df1=200, df2=299", {0.5, 1.2}, {.999999892, .0769322656}, 1e-5},
      {"type=3, df1=300, df2=400", {1.2}, {.0447453407}, 0, 1e-4},
      {"type=3, df1=3, df2=600", {2}, {.113078911}},  // R's figure for 3 and 496
      {"type=3, df1=600, df2=3", {2}, {.317555309}},  // and for 496 and 3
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
      {"inverse=1, type=1, df1=3", {.75, .025, 1e-5}, {-.764892328, 3.1824463, 47.9277284}, 2e-5},
      {"inverse=1, type=1, df1=10", {.75, .025, 1e-5}, {-.699812061, 2.22813885, 7.52695402}, 1e-5},
      {"inverse=1, type=1, df1=100", {.75, .025, 1e-5}, {-.676951043, 1.98397152, 4.4784269}},
      {"inverse=1, type=2",
       {.99, .5, .05, 1e-5},
       {1.57087858e-4, .454936423, 3.84145882, 19.511421},
       1e-5},
      {"inverse=1, type=2, df1=5",
       {.99, .5, .05, 1e-5},
       {.554298077, 4.35146019, 11.0704977, 30.8561899},
       1e-5},
      {"inverse=1, type=2, df1=51",
       {.99, .5, .05, 1e-5},
       {30.4750476, 50.3349048, 68.6692939, 105.962621},
       1e-5},
      {"inverse=1, type=2, df1=80", {.5, .05, 1e-5}, {79.33433, 101.879474, 145.763672}, 1e-5},
      {"inverse=1, type=3, df1=3, df2=20",
       {.9, .05, 1e-5},
       {.192883312, 3.09839121, 17.0091207},
       1e-4},
      {"inverse=1, type=3, df1=11, df2=11",
       {.9, .05, 1e-4},
       {.449048614, 2.81793047, 12.7333257},
       1e-4},
      {"inverse=1, type=4, mean=2", {1, .9, .5, .02, .001}, {0, 0, 2, 5, 8}},
      {"inverse=1, type=4, mean=0.1", {.5, .05}, {0, 1}},
      {"inverse=1, type=4, mean=1000", {.9, .5, .02}, {960, 1000, 1065}},
      {"inverse=1, type=6, df=10, nsam=3", {.5, .95}, {1.6446889, 3.87677675}},
      {"inverse=1, type=6, df=20, nsam=10", {.5, .95}, {3.08058268, 5.00788267}},
  });
}

TEST_F(Prob, EndsOfTheRanges) {
  set("$x", {{-1e29, -12.8}, {missing, 1.5}, {12.8, 1e29}});
  EXPECT_CELLS("prob($x)", {{1, 1}, {missing, any}, {0, 0}}, 0);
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
  for (const std::string type : {"0", "1", "2"}) {
    EXPECT_CELLS("prob($p, inverse=1, type=" + type + ")", {{missing, missing, missing, missing}});
  }
  for (const std::string type : {"3", "4, mean=2"}) {
    EXPECT_CELLS("prob($p, inverse=1, type=" + type + ")", {{missing, missing, 0, missing}});
  }
  EXPECT_CELLS("prob(0.05, inverse=1, type=2, df1=480)", {{missing}});  // above 500
  EXPECT_CELLS("prob(0.001, inverse=1, type=3)", {{missing}});          // above 6000
  EXPECT_CELLS("prob(1e-35, inverse=1, type=1)", {{missing}});          // beyond the numbers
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

TEST(Distributions, GammaAgreesWithR) {
  for (const auto& [x, gamma] :
       {std::pair{0.001, 999.423772}, {0.5, 1.77245385}, {1, 1}, {5, 24}, {20.3, 2.97246108e17}}) {
    EXPECT_NEAR(prb_gamma(x) / gamma, 1, 1.5e-6) << x;
  }
  for (const auto& [x, log_gamma] : {std::pair{0.001, 6.907178885},
                                     {6.9, 6.392744456},
                                     {7, 6.579251212},
                                     {1000, 5905.220423209}}) {
    EXPECT_NEAR(prb_lgamma(x), log_gamma, 2e-9) << x;
  }
  for (const double x : {0.0, 30.0, 35.0, missing}) EXPECT_EQ(prb_gamma(x), missing) << x;
  for (const double x : {1e-7, 1e29, missing}) EXPECT_EQ(prb_lgamma(x), missing) << x;
}

TEST(Distributions, TwoSidedPValues) {
  EXPECT_NEAR(prb_t_two_sided(-4, 10), 2 * .00125916631, 1e-10);
  EXPECT_NEAR(prb_z_two_sided(-1.96), 2 * .0249978951, 1e-9);
  EXPECT_EQ(prb_t_two_sided(2, 0), missing);
  EXPECT_EQ(prb_z_two_sided(std::nan("")), missing);
}

}  // namespace
}  // namespace durvomat
