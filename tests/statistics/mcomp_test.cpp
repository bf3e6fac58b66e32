#include "support/engine_test.h"

namespace durvomat {
namespace {

using Mcomp = engine_test;

constexpr double mean_c = 2.083333, mean_e = 3.5, mean_d = 4.916667;

TEST_F(Mcomp, PValuesAgreeWithR) {
  load("sprays_wide");
  const auto expected = [](double near, double far) {
    return grid{{any, 3, 5, 4},
                {3, mean_c, -1.416667, -2.833333},
                {5, near, mean_e, -1.416667},
                {4, far, near, mean_d}};
  };
  // R, on the sprays C, D, E of InsectSprays: pairwise.t.test(p.adjust = "none"); pf; TukeyHSD
  const std::string call = "mcomp(sprays_wide, col=(3,4,5), table=1, data=1, method=";
  EXPECT_CELLS(call + "0)", expected(0.1071198, 0.002247574));
  EXPECT_CELLS(call + "1)", expected(0.2677281, 0.008762642));
  EXPECT_CELLS(call + "2)", expected(0.236984822, 0.00619701024));
}

TEST_F(Mcomp, IntervalsAgreeWithR) {
  load("sprays_wide");
  const auto expected = [](double w) {
    return grid{{any, 3, 5, 4},
                {3, mean_c, -1.416667 + w, -2.833333 + w},
                {5, -1.416667 - w, mean_e, -1.416667 + w},
                {4, -2.833333 - w, -1.416667 - w, mean_d}};
  };
  // R: the half widths from qt, qf and TukeyHSD
  const std::string call = "mcomp(sprays_wide, col=(3,4,5), table=2, data=1, method=";
  EXPECT_CELLS(call + "0, alpha=0.1)", expected(1.44742));
  EXPECT_CELLS(call + "1)", expected(2.192194), 1e-4);
  EXPECT_CELLS(call + "2)", expected(2.09864925));
  EXPECT_THAT(run("mcomp(sprays_wide, table=2, alpha=0.05)"),
              HasSubstr("Difference\n 95% CI : Lower vs Upper\n"));
  EXPECT_THAT(squeezed(run("mcomp(sprays_wide, table=2, alpha=0.025)")),
              testing::AllOf(HasSubstr("\n97.5% CI"), HasSubstr("\nC \xB3 2.08")));
}

TEST_F(Mcomp, Subsets) {
  load("sprays_wide");
  // By the p-values above: only C and D differ.
  EXPECT_EQ(text_of("mcomp(sprays_wide, col=(3,4,5), method=2, data=1)"),
            "Samples 3 5 4; 1 2.08333 3.5 *; 2 * 3.5 4.91667");
  // R: TukeyHSD separates C, E, D from A, B, F and nothing else.
  for (const std::string method : {"2", "3"}) {
    EXPECT_EQ(text_of("mcomp(sprays_wide, data=1, method=" + method + ")"),
              "Samples 3 5 4 1 2 6; 1 2.08333 3.5 4.91667 * * *; 2 * * * 14.5 15.3333 16.6667");
  }
}

TEST_F(Mcomp, NewmanKeulsNeverSplitsARangeThatDoesNotDiffer) {
  EXPECT_EQ(text_of("mcomp((1,3.1,3.2; 2,4.1,4.2; 3,5.1,5.2), method=3, data=1)"),
            "Samples 1 2 3; 1 2 4.1 4.2");
}

TEST_F(Mcomp, RangeMethodsFindDifferencesAtATinyAlpha) {
  // R: TukeyHSD gives p = 0.54 for the first two, and 5e-10 for either against the third.
  set("$x", {{1, 2, 201}, {2, 3, 202}, {3, 4, 203}, {4, 5, 204}});
  for (const std::string method : {"2", "3"}) {
    EXPECT_EQ(text_of("mcomp($x, alpha=1e-5, data=1, method=" + method + ")"),
              "Samples 1 2 3; 1 2.5 3.5 *; 2 * * 202.5");
  }
}

TEST_F(Mcomp, TukeyPValuesOfAllPairsHoldTheirDigits) {
  use_double_precision();
  load("sprays_wide");
  // The upper tail of the studentized range of 6 means with 66 df, by the quadrature of
  // tests/data/mcomp_tukey.R. TukeyHSD's "p adj" agree to its own 1e-11; it gives F-C as 0.
  // In the order of the means: C, E, D, A, B, F.
  const double expected[6][6] = {
      {0, 0.948866909544695, 0.492070744598081, 1.08370553077509e-09, 1.27109181200158e-10,
       4.18043278496747e-12},
      {0, 0, 0.948866909544695, 4.08710496178631e-08, 4.8509373251089e-09, 1.57471164484445e-10},
      {0, 0, 0, 1.44202163373083e-06, 1.79399772218745e-07, 6.00717382253668e-09},
      {0, 0, 0, 0, 0.995181031367917, 0.754214727633155},
      {0, 0, 0, 0, 0, 0.960307500033844},
  };
  const grid result = eval("mcomp(sprays_wide, table=1, data=1, method=2)");
  for (int i = 0; i < 6; ++i) {
    for (int j = i + 1; j < 6; ++j) {
      EXPECT_NEAR(result.at(j + 1).at(i + 1), expected[i][j], 1e-9 * expected[i][j])
          << i << ", " << j;
    }
  }
  // At alpha = 1e-6 the half width is q s sqrt(1/12), with q = 8.59503697869555 by a root search
  // on the same quadrature and s = 3.92190172382139 from aov.
  const grid limits = eval("mcomp(sprays_wide, table=2, data=1, method=2, alpha=1e-6)");
  const double difference = 2.083333333333333 - 3.5, half_width = 9.73091845682308;
  EXPECT_NEAR(limits.at(1).at(2), difference + half_width, 1e-9);
  EXPECT_NEAR(limits.at(2).at(1), difference - half_width, 1e-9);
}

TEST_F(Mcomp, TukeyPValuesAgreeWithTukeyHSD) {
  use_double_precision();
  load("warpbreaks_wide");
  // R: TukeyHSD(aov(breaks ~ tension, data = warpbreaks)); in the order of the means H, M, L.
  const grid result = eval("mcomp(warpbreaks_wide, table=1, data=1, method=2)");
  EXPECT_NEAR(result.at(2).at(1), 0.46308309708618189, 1e-9);
  EXPECT_NEAR(result.at(3).at(1), 0.00143150330797792, 1e-11);
  EXPECT_NEAR(result.at(3).at(2), 0.0384597680648382, 1e-10);
}

TEST_F(Mcomp, TukeyAgreesWithTukeyHSDOnUnequalSizes) {
  use_double_precision();
  set("$x", {{4.1, 6.2, 5.0, 8.4},
             {5.3, 7.0, 5.9, 9.1},
             {missing, 6.6, 6.3, 7.7},
             {missing, missing, 5.5, 8.8},
             {missing, missing, 6.1, missing}});
  // The upper tail of the studentized range of 4 means with 10 df, and the limits from its root at
  // 0.05, by the quadrature of tests/data/mcomp_tukey.R; TukeyHSD gives the same to 1e-9 (ptukey).
  // In the order of the means the samples are 1, 3, 2, 4; R's "b-a" is minus our (row a, column
  // b), so its limits swap and change sign.
  struct pair {
    int i, j;
    double p, lower, upper;
  };
  const pair pairs[] = {
      {0, 1, 0.178857312150475, -2.51066369136484, 0.390663691364837},
      {0, 2, 0.0188802427298856, -3.48280385085796, -0.317196149142042},
      {0, 3, 7.72272941908081e-05, -5.30157957739898, -2.29842042260102},
      {1, 2, 0.240460623529955, -2.10624308068637, 0.426243080686367},
      {1, 3, 0.000142230508152551, -3.90311853925429, -1.57688146074571},
      {2, 3, 0.00621824784196356, -3.22426871185706, -0.575731288142944},
  };
  const grid p_values = eval("mcomp($x, table=1, data=1, method=2)");
  const grid limits = eval("mcomp($x, table=2, data=1, method=2)");
  for (const pair& c : pairs) {
    EXPECT_NEAR(p_values.at(c.j + 1).at(c.i + 1), c.p, 1e-10 * c.p) << c.i << ", " << c.j;
    EXPECT_NEAR(limits.at(c.j + 1).at(c.i + 1), c.lower, 1e-11) << c.i << ", " << c.j;
    EXPECT_NEAR(limits.at(c.i + 1).at(c.j + 1), c.upper, 1e-11) << c.i << ", " << c.j;
  }
}

TEST_F(Mcomp, DegenerateSamples) {
  set("$x", {{2, 1, missing, 2}, {2, 1, missing, 2}});
  for (const std::string method : {"0", "3"}) {
    EXPECT_EQ(text_of("mcomp($x, data=1, method=" + method + ")"),
              "Samples 2 1 4; 1 1 * *; 2 * 2 2");
  }
  EXPECT_EQ(text_of("mcomp($x, col=(1,2), table=1, data=1)"), "Samples 2 1; 2 1 -1; 1 * 2");
  EXPECT_EQ(error_of("mcomp($x, col=(1,3))"), 20);
  EXPECT_EQ(error_of("mcomp((1,2))"), 20);
  EXPECT_EQ(error_of("mcomp($x, alpha=1)"), 27);
  EXPECT_EQ(error_of("mcomp($x, method=3, table=0)"), 25);
}

TEST_F(Mcomp, OrdersMeansInSmallUnits) {
  EXPECT_EQ(text_of("mcomp((21,1; 22,2; 23,3) * 1e-8, method=3, data=1)"),
            "Samples 2 1; 1 2e-8 *; 2 * 2.2e-7");
  EXPECT_EQ(text_of("mcomp((1.0000005,1; 3,3), data=1)"), "Samples 1 2; 1 2 2");
}

TEST_F(Mcomp, CentredColumnsKeepTheirOrder) {
  EXPECT_THAT(text_of("mcomp((-1,-1,-1; 1,1,1; 3e-7,0,-3e-7), data=1)"),
              testing::StartsWith("Samples 1 2 3;"));
}

}  // namespace
}  // namespace durvomat
