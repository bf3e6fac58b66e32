/*
 * Checks the singular value decomposition by two routes: the svd command, through its printed text
 * and returned table, and direct calls of mat_svd. Signs and order of the factors are not unique,
 * so the numeric checks sort the singular values or multiply the three factors back into the
 * input.
 */
#include "numeric/matrices.h"
#include "numeric/singular_values.h"

namespace durvomat {
namespace {

using Svd = engine_test;

std::vector<double> descending(std::span<const double> values) {
  std::vector sorted(values.begin(), values.end());
  std::ranges::sort(sorted, std::greater());
  return sorted;
}

TEST_F(Svd, AgreesWithR) {
  // R: svd(USArrests[1:6, ])$d.
  const grid arrests = {{13.2, 236, 58, 21.2}, {10, 263, 48, 44.5}, {8.1, 294, 80, 31},
                        {8.8, 190, 50, 19.5},  {9, 276, 91, 40.6},  {7.9, 204, 78, 38.7}};
  set("$a", arrests);
  const grid result = eval("svd($a, data=1)");
  // Label rows lie among the figures: 1 + 6 rows for U, 1 + 1 for W and 1 + 4 for V make 14. So U
  // starts at index 1, W is at 8 and V starts at 10.
  ASSERT_EQ(result.size(), 14u);
  const grid u(result.begin() + 1, result.begin() + 7), v(result.begin() + 10, result.end());
  const std::vector<double>& w = result[8];
  EXPECT_TRUE(cells_near({descending(w)}, {{632.36668, 35.742154, 20.249018, 5.3430952}}));
  EXPECT_TRUE(cells_near(grid_of(product_of(matrix_of(u), w, matrix_of(v))), arrests));
}

TEST_F(Svd, LabelsItsThreeFactors) {
  set("$zero", {{0, 0}, {0, 0}, {0, 0}});
  EXPECT_EQ(text_of("svd($zero, data=1)"),
            "U *; 1 0; 0 1; 0 0; diag of W *; 0 0; V (not v`) *; 1 0; 0 1");
  set("$a", {{0}, {2.5}});
  EXPECT_EQ(squeezed(run("svd($a)")), "U\n\n0.0\n-1.0\n\ndiag of W\n\n2.5\n\nV (not v`)\n\n-1\n\n");
}

TEST_F(Svd, ZerosHaveNoSign) {
  set("$blocks", {{2, 1, 0, 0}, {1, 3, 0, 0}, {0, 0, -1, 4}, {0, 0, 2, 5}});
  EXPECT_THAT(run("svd($blocks)"), testing::Not(HasSubstr("-0.000")));
}

TEST_F(Svd, Errors) {
  set("$wide", {{1, 2, 3}, {4, 5, 6}});
  EXPECT_THAT(call("svd($wide)"), HasSubstr("You must augment the input array with extra zero"));
  set("$gap", {{1}, {missing}});
  EXPECT_EQ(error_of("svd($gap)"), 38);
  EXPECT_EQ(error_of("svd(1, maxnit=10)"), 27);
  EXPECT_EQ(error_of("svd(1, 2)"), 49);
  EXPECT_THROW(mat_svd(matrix_of(stackloss_correlations), 1), failure);
}

TEST_F(Svd, ZeroOnTheDiagonalAtAnyScale) {
  for (const double x : {1.0, 1e-200}) {
    // The two nonzero columns have the Gram matrix x^2 {{2, 1}, {1, 2}}, with eigenvalues 3 x^2
    // and x^2, hence sqrt(3), 1 and 0 after the division. At x = 1e-200 a plain x^2 would
    // underflow to 0.
    std::vector w = descending(mat_svd(matrix_of({{0, x, 0}, {0, x, x}, {0, 0, x}}), 50).w);
    for (double& singular_value : w) singular_value /= x;
    EXPECT_TRUE(cells_near({w}, {{std::sqrt(3.0), 1, 0}}, 1e-12)) << x;
  }
}

TEST_F(Svd, DecomposesMatricesOfAnyRank) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE(trial);
    // Columns run from 1 to 8 and rows from n to n + 2, since svd refuses a matrix wider than it
    // is long.
    const int n = 1 + trial % 8;
    const matrix a = sparse_matrix(n + trial % 3, n, random);
    const svd_factors f = mat_svd(a, 20);
    ASSERT_GE(std::ranges::min(f.w), 0);
    ASSERT_TRUE(is_orthonormal(f.u));
    ASSERT_TRUE(is_orthonormal(f.v));
    ASSERT_TRUE(same_matrix(product_of(f.u, f.w, f.v), a));
  }
}

}  // namespace
}  // namespace durvomat
