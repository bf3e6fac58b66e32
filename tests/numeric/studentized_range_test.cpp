// The expected figures come from R, by tests/data/studentized_range.R (a quadrature of its own, and
// ptukey), tests/data/studentized_range_quantiles.R (qbeta, and root searches on ptukey),
// tests/data/studentized_range_many_means.R (the same quadrature),
// tests/data/studentized_range_two_means.R (pt), tests/data/studentized_range_small_q.R (pbeta)
// tests/data/studentized_range_small_df.py (a quadrature over w = q s in 32-digit arithmetic) and
// tests/data/studentized_range_largest.py (quadratures in 45-digit arithmetic).
#include "numeric/studentized_range.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "support/engine_test.h"
#include "support/files.h"

namespace durvomat {
namespace {

struct tails {
  double q;
  int df, means;
  double lower, upper, r_lower, r_upper;  // R's ptukey is NA below 2 df
};

std::vector<tails> read_tails() {
  std::ifstream in(source_path("tests/data/studentized_range.txt"));
  std::vector<tails> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    tails t{};
    std::string r_lower, r_upper;
    fields >> t.q >> t.df >> t.means >> t.lower >> t.upper >> r_lower >> r_upper;
    t.r_lower = r_lower == "NA" ? NAN : std::stod(r_lower);
    t.r_upper = r_upper == "NA" ? NAN : std::stod(r_upper);
    rows.push_back(t);
  }
  return rows;
}

// A largest error, as the test's record shows it.
std::string figure(double error) {
  std::ostringstream text;
  text << std::setprecision(3) << error;
  return text.str();
}

std::string where(double q, int df, int means) {
  return "q " + std::to_string(q) + ", df " + std::to_string(df) + ", means " +
         std::to_string(means);
}

// Each tail on its own terms, wherever it is above 1e-300, to 1e-12 of itself: what the rules of
// numeric/studentized_range.cpp are chosen to keep. The R quadrature holds its figures to 1e-13.
TEST(StudentizedRange, EachTailAgreesWithAQuadratureInRTo1e12OfItself) {
  const std::vector<tails> rows = read_tails();
  ASSERT_GT(rows.size(), 300U);
  double worst_lower = 0, worst_upper = 0;
  for (const tails& t : rows) {
    const struct {
      double found, expected;
      double& worst;
    } both[] = {{prb_studrange_lower(t.q, t.df, t.means), t.lower, worst_lower},
                {prb_studrange_upper(t.q, t.df, t.means), t.upper, worst_upper}};
    for (const auto& tail : both) {
      if (tail.expected > 1e-300) {
        EXPECT_NEAR(tail.found, tail.expected, 1e-12 * tail.expected) << where(t.q, t.df, t.means);
        tail.worst = std::max(tail.worst, std::abs(tail.found / tail.expected - 1));
      } else {
        EXPECT_LT(tail.found, 1e-290) << where(t.q, t.df, t.means);
      }
    }
  }
  RecordProperty("largest_lower_relative_error", figure(worst_lower));
  RecordProperty("largest_upper_relative_error", figure(worst_upper));
}

TEST(StudentizedRange, AgreesWithPtukeyWhereThatHoldsItsDigits) {
  // Beside the quadrature above, ptukey strays by up to 1e-3 at 2 to 5 df, by up to 1e-5 with 100
  // or more means, and by 3e-5 between 25000 and 32766 df, which it counts as infinite.
  int compared = 0;
  for (const tails& t : read_tails()) {
    if (std::isnan(t.r_lower) || t.df < 30 || (t.df > 25000 && t.df <= 32766) || t.means > 10) {
      continue;
    }
    EXPECT_NEAR(prb_studrange_lower(t.q, t.df, t.means), t.r_lower, 2e-9)
        << where(t.q, t.df, t.means);
    ++compared;
  }
  EXPECT_GT(compared, 50);
  // 2 pt(-q / sqrt(2), 2): the range of two values is sqrt(2) |t|.
  EXPECT_NEAR(prb_studrange_upper(30, 2, 2), 0.0022148421433910441, 1e-17);
}

// Of two means P(Q > q) = 2 pt(-q / sqrt(2), df) exactly. The scan is dense enough that no narrow
// window of q falls between its points where the outer integrand's peak, if searched for without
// the climb, would be misplaced. The lower tail, 1 minus that, is held at 1 df and large q too,
// where W cuts the weight off.
TEST(StudentizedRange, BothTailsOfTwoMeansAgreeWithTheTDistribution) {
  std::ifstream in(source_path("tests/data/studentized_range_two_means.txt"));
  double q = 0, upper = 0;
  int df = 0, rows = 0;
  double worst = 0;
  while (in >> q >> df >> upper) {
    const value found = prb_studrange_upper(q, df, 2);
    EXPECT_NEAR(found, upper, 1e-11 * upper) << where(q, df, 2);
    EXPECT_NEAR(prb_studrange_lower(q, df, 2), 1 - upper, 1e-12) << where(q, df, 2);
    worst = std::max(worst, std::abs(found / upper - 1));
    ++rows;
  }
  EXPECT_GT(rows, 8000);
  RecordProperty("largest_relative_error", figure(worst));
}

// Far tails of 5000 and 32766 means, where W rises steeply across the outer peak or the inner
// integrand has a steep side: the smaller tail to a part in 1e11 of itself.
TEST(StudentizedRange, SmallerTailOfManyMeansOnItsOwnTerms) {
  std::ifstream in(source_path("tests/data/studentized_range_many_means.txt"));
  double q = 0, lower = 0, upper = 0;
  int df = 0, means = 0, rows = 0;
  while (in >> q >> df >> means >> lower >> upper) {
    if (lower < upper) {
      EXPECT_NEAR(prb_studrange_lower(q, df, means), lower, 1e-11 * lower) << where(q, df, means);
    } else {
      EXPECT_NEAR(prb_studrange_upper(q, df, means), upper, 1e-11 * upper) << where(q, df, means);
    }
    ++rows;
  }
  EXPECT_EQ(rows, 6);
}

// At 1 to 4 df and large q, W reaches 1 far to the left of the weight's peak and cuts it off there:
// panels that spanned that edge would miss the lower tail by up to 2e-6 (1 df, 32766 means). At 20
// to 50 df and small q, 1 - W cuts the upper tail's weight off on the right, where they would miss
// by 6e-12 of it. At 20 to 26 df the weight's constant counts: a Stirling series cut short leaves
// 8e-13 of both tails. Each tail to 1e-12, the upper one of itself.
TEST(StudentizedRange, BothTailsAtFewDegreesOfFreedomAndLargeQ) {
  std::ifstream in(source_path("tests/data/studentized_range_small_df.txt"));
  double q = 0, lower = 0, upper = 0;
  int df = 0, means = 0, rows = 0;
  double worst_lower = 0, worst_upper = 0;
  while (in >> q >> df >> means >> lower >> upper) {
    const value found_lower = prb_studrange_lower(q, df, means);
    const value found_upper = prb_studrange_upper(q, df, means);
    EXPECT_NEAR(found_lower, lower, 1e-12) << where(q, df, means);
    EXPECT_NEAR(found_upper, upper, 1e-12 * upper) << where(q, df, means);
    worst_lower = std::max(worst_lower, std::abs(found_lower - lower));
    worst_upper = std::max(worst_upper, std::abs(found_upper / upper - 1));
    ++rows;
  }
  EXPECT_EQ(rows, 778);
  RecordProperty("largest_lower_error", figure(worst_lower));
  RecordProperty("largest_upper_relative_error", figure(worst_upper));
}

// At small q the inner integrals run over a range w so narrow that P(z - w < X <= z) as a
// difference of two tails would cancel (without Taylor's series below w = 0.02 the lower tail of
// 1e-8 at 1 df would be off by 1e46 of itself). Of two means, against P(|T| <= q / sqrt(2)).
TEST(StudentizedRange, LowerTailAtSmallQOnItsOwnTerms) {
  std::ifstream in(source_path("tests/data/studentized_range_small_q.txt"));
  double q = 0, lower = 0;
  int df = 0, rows = 0;
  while (in >> q >> df >> lower) {
    EXPECT_NEAR(prb_studrange_lower(q, df, 2), lower, 1e-12 * lower) << where(q, df, 2);
    ++rows;
  }
  EXPECT_EQ(rows, 42);
}

// Upper tails near 1 of 10000 and 32766 means at 200 to 700 df, where W rises across the peak of
// the chi weight: a Gauss-Hermite rule about the peak that the fall of 1 - W narrows would miss
// them by 1e-11 to 4e-10 (16 points from 500 df, 30 below). The figures are a quadrature over s in
// 45-digit arithmetic, by tests/data/studentized_range_steep_rise.py.
TEST(StudentizedRange, UpperTailNearOneWhereWRisesAcrossThePeak) {
  std::ifstream in(source_path("tests/data/studentized_range_steep_rise.txt"));
  double q = 0, upper = 0;
  int df = 0, means = 0, rows = 0;
  while (in >> q >> df >> means >> upper) {
    EXPECT_NEAR(prb_studrange_upper(q, df, means), upper, 2e-12) << where(q, df, means);
    ++rows;
  }
  EXPECT_EQ(rows, 5);
}

TEST(StudentizedRange, QuantilesInTheFarUpperTail) {
  // Of two means, sqrt(2) qt(alpha / 2, df, lower.tail = FALSE) in R.
  const struct {
    double alpha;
    int df;
    double q;
  } exact[] = {
      {0.0076, 1, 118.457045473375118},   {9.3e-6, 3, 87.506745113236093},
      {1e-300, 500, 121.000236131922833}, {1e-300, 501, 120.766310772307520},
      {1e-300, 1000, 76.850885319236795},
  };
  for (const auto& e : exact) {
    EXPECT_NEAR(prb_studrange_upper_quantile(e.alpha, e.df, 2), e.q, 1e-10 * e.q)
        << e.alpha << ", df " << e.df;
  }
  // Of many means, the quantile gives back its alpha.
  const struct {
    double alpha;
    int df, means;
  } round_trips[] = {{0.001, 2, 32766}, {1e-12, 10, 100}};
  for (const auto& r : round_trips) {
    const value q = prb_studrange_upper_quantile(r.alpha, r.df, r.means);
    EXPECT_NEAR(prb_studrange_upper(q, r.df, r.means), r.alpha, 1e-9 * r.alpha)
        << where(q, r.df, r.means);
  }
}

// Of two means and 1 df, P(Q > q) = (2 / pi) atan(sqrt(2) / q): in R, sqrt(2) qt(alpha / 2, 1,
// lower.tail = FALSE) and sqrt(2) tan(pi p / 2). Beyond the largest ordinary number the quantile is
// missing, found there without a search on to q = e^700 (up to 2 s a cell); the lower one of a p
// near the smallest normal double is a number.
TEST(StudentizedRange, QuantilesAtTheEndsOfTheNumbers) {
  EXPECT_NEAR(prb_studrange_upper_quantile(1e-29, 1, 2), 9.0031631615710634e+28, 1e-12 * 9e28);
  EXPECT_EQ(prb_studrange_upper_quantile(1e-30, 1, 2), val_missing_value);  // 9.0e29
  // Just below 2^98 - 2^73, and just above it (3.1701e29): the bracket reaches that bound itself,
  // which e^67.9 (3.08e29) would not.
  EXPECT_NEAR(prb_studrange_upper_quantile(2.85e-30, 1, 2), 3.1590046180951094e+29, 1e-12 * 3.2e29);
  EXPECT_EQ(prb_studrange_upper_quantile(2.84e-30, 1, 2), val_missing_value);
  for (int df = 1; df <= 5; ++df) {
    EXPECT_EQ(prb_studrange_upper_quantile(1e-300, df, 2), val_missing_value) << df;
    EXPECT_EQ(prb_studrange_upper_quantile(1e-300, df, 100), val_missing_value) << df;
  }
  EXPECT_NEAR(prb_studrange_quantile(1e-307, 1, 2), 2.2214414690791831e-307, 1e-12 * 2.2e-307);
}

TEST(StudentizedRange, QuantilesAgreeWithR) {
  std::ifstream in(source_path("tests/data/studentized_range_quantiles.txt"));
  std::string line, tail;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double p = 0, q = 0;
    int df = 0, means = 0;
    fields >> p >> df >> means >> q >> tail;
    const bool lower = tail == "lower";
    const value found =
        lower ? prb_studrange_quantile(p, df, means) : prb_studrange_upper_quantile(p, df, means);
    // Exact figures for 2 means; the root searches on ptukey are as good as ptukey (see above).
    if (means == 2) {
      EXPECT_NEAR(found, q, 1e-10 * q) << line;
    } else if (df >= 30 && df <= 1000 && means <= 10) {
      EXPECT_NEAR(found, q, 1e-8 * q) << line;
    }
    // And the quantile gives back its p.
    const value back =
        lower ? prb_studrange_lower(found, df, means) : prb_studrange_upper(found, df, means);
    EXPECT_NEAR(back, p, 1e-11 * p) << line;
    ++rows;
  }
  EXPECT_GT(rows, 250);
}

TEST(StudentizedRange, Ends) {
  EXPECT_EQ(prb_studrange_lower(0, 5, 3), 0);
  EXPECT_EQ(prb_studrange_upper(-1, 5, 3), 1);
  EXPECT_EQ(prb_studrange_lower(3, 5, 1), val_missing_value);
  EXPECT_EQ(prb_studrange_lower(3, 0, 3), val_missing_value);
  EXPECT_EQ(prb_studrange_upper(val_missing_value, 5, 3), val_missing_value);
  for (const double p : {0.0, 1.0, -0.5, 2.0}) {
    EXPECT_EQ(prb_studrange_quantile(p, 5, 3), val_missing_value) << p;
  }
  // The largest sizes, to 1e-12, against tests/data/studentized_range_largest.py (quadratures in
  // 45-digit arithmetic; df 0 is infinite). R's ptukey(10, 32766, Inf) is 3e-12 below the first.
  std::ifstream in(source_path("tests/data/studentized_range_largest.txt"));
  double q = 0, lower = 0;
  int df = 0, means = 0, rows = 0;
  for (; in >> q >> df >> means >> lower; ++rows) {
    EXPECT_NEAR(prb_studrange_lower(q, df == 0 ? 40000 : df, means), lower, 1e-12) << df;
  }
  EXPECT_EQ(rows, 2);
}

// Where the slope of the outer integrand at its middle all but vanishes, the width of its peak
// comes from the slopes as found: from the halved slope of a false-position step it would be four
// times too wide, and the lower tail off by up to 2e-3. The upper tail at each point is below
// 1e-54 by Bonferroni, k (k - 1) pt(-q / sqrt(2), df) in R, so the lower one is 1 to the last bit:
// held to 1e-14, the rounding of the rule's sum of weights.
TEST(StudentizedRange, LowerTailIsOneWhereTheSlopeAtTheMiddleVanishes) {
  const struct {
    double q;
    int df, means;
  } cases[] = {{48.6, 99, 12}, {48.7, 99, 12}, {52.93, 99, 12},
               {49.97, 99, 5}, {50, 98, 5},    {50, 99, 5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(prb_studrange_lower(c.q, c.df, c.means), 1, 1e-14) << where(c.q, c.df, c.means);
  }
}

}  // namespace
}  // namespace durvomat
