/*
 * Checks matrix inverses, determinants and Cholesky factors, both as commands run by the engine
 * and as direct calls on matrix objects. The command tests store arrays under $ names, then
 * compare the resulting cells, error codes or message texts. The direct tests rely on identities
 * instead of stored figures, such as a matrix times its inverse giving the identity.
 */
#include "numeric/cholesky.h"
#include "numeric/lu.h"
#include "numeric/matrices.h"

namespace durvomat {
namespace {

using Inverse = engine_test;

TEST_F(Inverse, AgreesWithR) {
  // R: solve and det.
  const grid inverse = {{7.7240522, 0.99220145, -1.2655343, -7.4665225},
                        {0.99220145, 4.4469014, -0.37271345, -4.656779},
                        {-1.2655343, -0.37271345, 1.4078229, 0.92737496},
                        {-7.4665225, -4.656779, 0.92737496, 11.573206}};
  set("$r", stackloss_correlations);
  EXPECT_CELLS("inverse($r)", inverse);
  EXPECT_CELLS("syminver($r)", inverse);
  EXPECT_CELLS("determin($r)", {{0.025181907}}, 1e-7);
  // The commands before this must work on copies, so the stored array has to come back unchanged.
  EXPECT_CELLS("$r", stackloss_correlations);

  set("$a", {{0, 2, -1, 4}, {3, 1, 5, -2}, {1, -4, 2, 6}, {7, 0, 1, 1}});  // needs row exchanges
  // Multiplied by the determinant, -975, the cells become whole numbers: -0.024615385 * -975 = 24.
  EXPECT_CELLS("inverse($a)", {{-0.024615385, -0.028717949, -0.019487179, 0.15794872},
                               {0.22461538, 0.095384615, -0.11384615, -0.024615385},
                               {0.027692308, 0.19897436, 0.063589744, -0.094358974},
                               {0.14461538, 0.0020512821, 0.072820513, -0.011282051}});
  EXPECT_CELLS("determin($a)", {{-975}});
  EXPECT_CELLS("inverse(4)", {{0.25}});
  // Compared as text because -0 == 0 as a number, so a cell check could not see the sign.
  EXPECT_EQ(squeezed(run("inverse((1,0);(0,-1))")), "1 0\n0 -1\n");  // no "-0"
}

TEST_F(Inverse, RefusesWhatHasNone) {
  const struct {
    grid cells;
    const char *general, *symmetric;
  } cases[] = {
      {{{1, 2, 3}, {2, 5, 6}}, "Non symmetric array", "Non symmetric array"},
      {{{1, 2}, {3, missing}}, "exists for further calculation", "exists for further calculation"},
      {{{1, 0}, {0, 0}}, "Could not decomposed row 2, all values are zero", "in 2(th) column"},
      {{{1, 2}, {2, 4}}, "column 2 causes singular", "in 2(th) column"},
      {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, "column 3 causes singular", "Non symmetric"},
  };
  for (const auto& c : cases) {
    set("$a", c.cells);
    EXPECT_THAT(call("inverse($a)"), HasSubstr(c.general));
    // A singular array is an error for determin too, not a result of 0.
    EXPECT_THAT(call("determin($a)"), HasSubstr(c.general));
    EXPECT_THAT(call("syminver($a)"), HasSubstr(c.symmetric));
  }
  set("$indefinite", {{1, 2}, {2, 1}});
  // The determinant is -3, so an inverse exists, but the array is not positive definite and
  // syminver must refuse it.
  EXPECT_EQ(error_of("syminver($indefinite)"), 45);
  set("$overflowing", {{1e-20, 1e25}, {1e25, 1}});
  // Unscaled, the factor's first row would hold 1e25 / 1e-10 = 1e35, and the next pivot would be 1
  // - 1e70.
  EXPECT_EQ(error_of("syminver($overflowing)"), 51);
}

TEST_F(Inverse, ResultsBeyondTheRangeAreMissing) {
  set("$a", {{1e15, 0}, {0, -1e15}});
  // The product, -1e30, is a valid double but lies beyond the range of cell values.
  EXPECT_CELLS("determin($a)", {{missing}});
  set("$a", {{1e-30, 0}, {0, 2}});
  // Only the cell that would be 1e30 is lost; its neighbours keep their values.
  EXPECT_CELLS("syminver($a)", {{missing, 0}, {0, 0.5}});
}

TEST_F(Inverse, DeterminantOutlastsAnOverflowOnTheWay) {
  matrix a = mat_identity(72);
  // The first twelve factors alone make 1e324, above the largest double, while the other sixty
  // make 1e-300, so the true result is 1e24. A plain running product would end as infinity.
  for (int j = 0; j < 72; ++j) a(j, j) = j < 12 ? 1e27 : 1e-5;
  EXPECT_NEAR(mat_determinant(a) / 1e24, 1, 1e-12);
}

TEST_F(Inverse, UndoesEveryRegularMatrix) {
  std::mt19937 random(1);
  int regular = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 7;
    const matrix a = sparse_matrix(n, n, random);
    // A'A is positive definite exactly when a is regular, so the symmetric routine must succeed
    // just where the determinant is not 0.
    matrix squares = arr_crossprod(a);
    // The determinant of whole numbers is a whole number.
    const double determinant = mat_determinant_or_zero(a);
    ASSERT_NEAR(determinant, std::round(determinant), 1e-9);
    ASSERT_EQ(mat_try_sym_inverse(squares) == 0, determinant != 0) << trial;
    if (determinant == 0) continue;
    ++regular;
    ASSERT_TRUE(same_matrix(arr_mul(a, mat_inverse(a)), mat_identity(n))) << trial;
    // The successful call above has replaced squares by its inverse, and the inverse of A'A is
    // inv(A) inv(A)', the cross product of the transposed inverse.
    ASSERT_TRUE(same_matrix(squares, arr_crossprod(mat_transpose(mat_inverse(a))))) << trial;
  }
  // Guards against a run in which nearly every matrix was singular and the checks above were
  // skipped.
  EXPECT_GT(regular, 50);
}

TEST_F(Inverse, CholeskyReadsTheUpperTriangle) {
  // The 99 must be ignored and overwritten by 0. The factor follows from 4 and 2: sqrt(4) = 2, 2 /
  // 2 = 1, sqrt(3 - 1 * 1) = sqrt(2).
  matrix a = matrix_of({{4, 2}, {99, 3}});
  EXPECT_EQ(mat_cholesky(a), 0);
  EXPECT_TRUE(same_matrix(a, matrix_of({{2, 1}, {0, std::sqrt(2.0)}})));
}

TEST_F(Inverse, ScaledAndSymmetricFormsAreFreeOfUnits) {
  // This is {{4, 2}, {2, 3}} with its first variable in units 1e8 times larger. The determinant is
  // 12e-16 - 4e-16 = 8e-16, so the first cell of the inverse is 3 / 8e-16 = 0.375e16.
  const matrix tiny = matrix_of({{4e-16, 2e-8}, {2e-8, 3}});
  const matrix inverse = matrix_of({{0.375e16, -0.25e8}, {-0.25e8, 0.5}});
  EXPECT_THROW((void)mat_inverse(tiny), failure);
  EXPECT_TRUE(same_matrix(mat_scaled_inverse(tiny), inverse));
  EXPECT_TRUE(same_matrix(mat_sym_inverse(tiny), inverse));
}

}  // namespace
}  // namespace durvomat
