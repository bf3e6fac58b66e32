/*
 * Tests the eigenvalue routines in two ways. Expressions such as eigen($r) are evaluated by the
 * engine and compared with figures from R or with error codes, and the eig_ functions are called
 * directly on matrices. Where no reference figures exist, the tests check properties instead:
 * sorted values, orthonormal vectors and a product that rebuilds the matrix.
 */
#include "numeric/eigen.h"

#include "numeric/matrices.h"

namespace durvomat {
namespace {

using Eigen = engine_test;

TEST_F(Eigen, AgreesWithR) {
  // R: eigen, with the first two vectors negated. The last two have as many negative elements as
  // positive ones, so only their magnitudes are settled.
  const std::vector values = {2.9974762, 0.73408724, 0.21527595, 0.053160577};
  set("$r", stackloss_correlations);
  EXPECT_CELLS("evalues($r)", {values});
  // The first row holds the values, and below each stands its vector.
  EXPECT_CELLS("eigen($r)", {values,
                             {0.54665094, 0.08289246, any, any},
                             {0.52413774, 0.25658549, any, any},
                             {0.34980727, -0.92669123, any, any},
                             {0.55144106, 0.26179398, any, any}});
  EXPECT_CELLS("absolute(evectors($r))", {{any, any, 0.62000876, 0.5566783},
                                          {any, any, 0.75800286, 0.29133346},
                                          {any, any, 0.10559297, 0.087911089},
                                          {any, any, 0.17283211, 0.77298495}});
  EXPECT_CELLS("eigen(5)", {{5}, {1}});
}

TEST_F(Eigen, NeedsASymmetricArrayOfNumbers) {
  const struct {
    grid cells;
    int error;
  } cases[] = {{{{1, 2, 3}, {2, 5, 6}}, 34},
               {{{2, 1}, {1.001, 2}}, 34},
               {{{2, 1}, {1.0000001, 2}}, -1},
               {{{2, 1}, {7, missing}}, 38}};
  for (const auto& c : cases) {
    set("$a", c.cells);
    for (const std::string function : {"eigen", "evalues", "evectors"}) {
      EXPECT_EQ(error_of(function + "($a)"), c.error) << function;
    }
  }
}

TEST_F(Eigen, DecomposesMatricesWithBlocksAndEqualValues) {
  std::mt19937 random(2);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 1 + trial % 9;
    matrix a = sparse_matrix(n, n, random);
    const eigen_pairs pairs = eig_all_pairs(a);
    ASSERT_EQ(eig_values(a), pairs.values);
    ASSERT_TRUE(std::ranges::is_sorted(pairs.values, std::greater()));
    ASSERT_TRUE(is_orthonormal(pairs.vectors));
    for (int j = 0; j < n; ++j) {
      // Copies the upper triangle down before the comparison, so the decomposition must depend on
      // the upper triangle alone.
      for (int i = 0; i < j; ++i) a(j, i) = a(i, j);
    }
    ASSERT_TRUE(same_matrix(product_of(pairs.vectors, pairs.values, pairs.vectors), a));
  }
}

TEST_F(Eigen, LeadingPairs) {
  // The order is by value, 3, 1, -4, and not by magnitude. The count is kept between 1 and 3.
  const matrix a = matrix_of({{1, 0, 0}, {0, -4, 0}, {0, 0, 3}});
  const eigen_pairs first = eig_leading(a, 1);
  EXPECT_THAT(first.values, testing::ElementsAre(3));
  EXPECT_EQ(grid_of(first.vectors), (grid{{0}, {0}, {1}}));
  EXPECT_EQ(eig_leading(a, 0).count(), 1);
  EXPECT_EQ(eig_leading(a, 9).count(), 3);

  // The running sums are 3 and then 4, and the sum must exceed the threshold: 2.5 needs one pair,
  // 3 needs two. The sign is ignored, so -3.5 acts as 3.5. A threshold out of reach takes all
  // three.
  const std::pair<double, int> counts[] = {{0, 1}, {2.5, 1}, {3, 2}, {-3.5, 2}, {4.5, 3}, {99, 3}};
  for (const auto& [threshold, count] : counts) {
    EXPECT_EQ(eig_leading_by_sum(a, threshold).count(), count) << threshold;
  }
}

}  // namespace
}  // namespace durvomat
