/*
 * Checks means, sums of squares, pairwise covariances and correlations, standardized columns and
 * ranks. Some tests call the sta_ routines on plain columns, others run commands on arrays stored
 * in the engine, and the air data serves both ways. Much of the checking concerns cells that are
 * missing, dates or text, and columns with too few values or no spread.
 */
#include "numeric/moments.h"

#include "numeric/matrices.h"
#include "numeric/ranks.h"
#include "store/strings.h"

namespace durvomat {
namespace {

using Moments = engine_test;
using Ranks = engine_test;
using column = std::vector<value>;

// R: airquality[1:8, 1:3].
const grid air = {{41, 190, 7.4},           {36, 118, 8},        {12, 149, 12.6}, {18, 313, 11.5},
                  {missing, missing, 14.3}, {28, missing, 14.9}, {23, 299, 8.6},  {19, 99, 13.8}};

TEST_F(Moments, SkipWhatIsNoNumberAndSurviveALargeMean) {
  const moments_record m = sta_vec_moments(
      column{missing, 1e9 + 4, val_make_date(9), 1e9 + 1, chs_code_of_text("a"), 1e9 + 1});
  // The deviations 2, -1 and -1 give 6. The squares themselves are near 1e18, where a double can
  // no longer resolve single units, so subtracting large totals would lose this result.
  EXPECT_EQ((column{m.mean, m.ss, m.min, m.max}), (column{1e9 + 2, 6, 1e9 + 1, 1e9 + 4}));
  EXPECT_EQ(m.n, 3);
  EXPECT_EQ(sta_vec_moments(column{missing}).n, 0);
  EXPECT_EQ(sta_vec_mean(column{missing}), missing);
}

TEST_F(Moments, PairsOfColumnsUseTheirOwnCompleteRows) {
  // R: cov and cor with use = "pairwise".
  set("$air", air);
  // Each cell uses its own rows: 7 for columns 1 and 3, but 6 for columns 1 and 2, where two rows
  // are incomplete.
  EXPECT_CELLS("varcovar($air)", {{107.2381, -157.46667, -19.190476},
                                  {-157.46667, 8405.0667, -57.073333},
                                  {-19.190476, -57.073333, 9.0383929}});
  EXPECT_TRUE(
      cells_near(grid_of(sta_corr_matrix(matrix_of(air))), {{1, -0.15243096, -0.62016698},
                                                            {-0.15243096, 1, -0.23340809},
                                                            {-0.62016698, -0.23340809, 1}}));
  const array_ptr a = arr_require("$air");
  // arr_column counts columns from 1, so this pair is cell (0, 2) of the correlation matrix above.
  const pair_moments_record ozone_wind = sta_pair_moments(arr_column(*a, 1), arr_column(*a, 3));
  EXPECT_NEAR(ozone_wind.r, -0.62016698, 1e-6);
  EXPECT_EQ(ozone_wind.n, 7);
}

TEST_F(Moments, CovariancesOfOnePairOrBeyondTheRangeAreMissing) {
  set("$x", {{1, 2, 1e20, 5}, {2, 6, -1e20, missing}, {3, 4, 0, missing}});
  // Columns 1 and 3 give (-1 * 1e20 + 0 + 0) / 2 = -5e19. The variance of column 3 would be 1e40,
  // beyond the range, and column 4 has one value, leaving n - 1 = 0 to divide by.
  EXPECT_CELLS("varcovar($x)", {{1, 1, -5e19, missing},
                                {1, 4, -2e20, missing},
                                {-5e19, -2e20, missing, missing},
                                {missing, missing, missing, missing}});
}

TEST_F(Moments, CorrelationIsFreeOfUnitsAndDefinedForConstants) {
  const auto r = [](const column& x, const column& y) { return sta_pair_moments(x, y).r; };
  // In unit 1 the sums are 2, 2 and 8, so r = 2 / sqrt(16) = 0.5. At 1e-100 the product of the two
  // sums of squares would be 1.6e-399, which underflows to 0 unless it is avoided.
  for (const double unit : {1.0, 1e-6, 1e-100}) {
    EXPECT_NEAR(r({unit, 2 * unit, 3 * unit}, {2 * unit, 6 * unit, 4 * unit}), 0.5, 1e-12) << unit;
  }
  EXPECT_EQ(r({0.1, 0.7, 0.3}, {0.1, 0.7, 0.3}), 1);
  // Three times 0.1 does not average to exactly 0.1 in doubles, so the spread must not be taken
  // from rounding residue. Two constant columns count as 1, a constant against a varying one as 0,
  // and no complete pair as 0.
  EXPECT_EQ(r({0.1, 0.1, 0.1}, {0.7, 0.7, 0.7}), 1);
  EXPECT_EQ(r({0.1, 0.1, 0.1}, {1, 2, 4}), 0);
  EXPECT_EQ(r({1, missing}, {missing, 2}), 0);
}

TEST_F(Moments, Standard) {
  set("$air", air);
  // The first cell is (41 - 25.285714) / sqrt(107.2381) = 1.51747, from the 7 numbers of its
  // column.
  EXPECT_CELLS("standard($air)", {{1.5174699, -0.050902159, -1.3263407},  // R: scale
                                  {1.0346386, -0.83624975, -1.1267659},
                                  {-1.2829519, -0.49811398, 0.40330735},
                                  {-0.70355425, 1.2907333, 0.03742027},
                                  {missing, missing, 0.96876921},
                                  {0.26210845, missing, 1.168344},
                                  {-0.2207229, 1.1380268, -0.92719113},
                                  {-0.60698798, -1.0434943, 0.8024569}});
  EXPECT_CELLS("$air", air);

  const value date = val_make_date(9);
  set("$x", {{0.1, 7}, {0.1, date}, {0.1, missing}});
  // A constant column has no spread and becomes missing, whereas a column with a single number is
  // left as it is, date included.
  EXPECT_CELLS("standard($x)", {{missing, 7}, {missing, date}, {missing, missing}});
}

TEST_F(Ranks, TiesShareTheirMeanRank) {
  const struct {
    column cells, ranks;
    // Sums t^3 - t over groups of t tied cells: 6 for a pair, 24 for three.
    double tie_sum;
  } cases[] = {
      {{3, 1, 3, missing, 2}, {3.5, 1, 3.5, missing, 2}, 6},
      {{missing, val_make_date(9)}, {missing, missing}, 0},
      {{1.0000016, 5, 1, 1.0000008}, {2, 4, 2, 2}, 24},  // a chain whose ends differ
      {{2000001, 2000000}, {2, 1}, 0},                   // whole numbers never tie
  };
  for (const auto& c : cases) {
    const ranking found = sta_rank_column(c.cells);
    EXPECT_THAT(found.ranks, testing::ElementsAreArray(c.ranks));
    EXPECT_EQ(found.tie_sum, c.tie_sum);
  }
}

TEST_F(Ranks, GoColumnByColumnAndKeepTheLabels) {
  set("$air", air);
  // Columns count from 1 here too; the two left unnamed appear as * in the labels below.
  vec_arr(*arr_require("$air"), 3).name = chs_code_of_text("Wind");
  // R: apply(air, 2, rank, na.last = "keep").
  EXPECT_EQ(text_of("rank($air)"), "7 4 1; 6 2 2; 1 3 5; 2 6 4; * * 7; 5 * 8; 4 5 3; 3 1 6");
  EXPECT_EQ(labels_of("rank($air)"), "* * Wind");

  // Long columns are sorted by another method.
  run("$k := srandom(1;;1000, seed=1)");
  // $k is a shuffle of 1 to 1000. Shifting and dividing by 8 keeps its order and is exact in
  // binary, so the ranks must be $k itself.
  EXPECT_EQ(eval("rank(($k - 500) / 8; ?)"), eval("$k; ?"));
  EXPECT_EQ(labels_of("standard($air)"), "* * Wind");
}

}  // namespace
}  // namespace durvomat
