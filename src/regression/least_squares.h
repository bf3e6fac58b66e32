// Weighted least squares through the triangular U of the cross-products, S = U'U. With a constant
// they are taken about the weighted means, which keeps the digits of columns far from 0.
//
// U comes from the columns themselves by the modified Gram-Schmidt process, because forming S would
// lose twice as many digits to collinearity: all of them, for a polynomial of high degree. Only
// pairwise sums, which have no columns behind them, are factored by Cholesky's method.
#pragma once

#include <span>
#include <variant>
#include <vector>

#include "numeric/matrix.h"

namespace durvomat {

struct least_squares_problem {
  const matrix& x;  // with a constant, its first column is ones
  std::span<const double> y, weights;
  bool constant;
  int essential;  // the columns of x from this one on are left out when they add nothing
  bool pairwise;  // x has gaps, and each covariance takes the rows it can; all weights are 1

  // A column adds nothing when what the earlier ones leave of its sum of squares is at most
  // `least_pivot`. A residual sum of squares below `least_rss` is an exact fit.
  double least_pivot, least_rss;
};

struct least_squares_fit {
  std::vector<int> columns;  // of x that are in the model, the constant's included
  scratch<double> b;
  scratch<double> sequential_ss;  // what each column takes off the RSS of those before it
  double rss;                     // negative only when pairwise covariances contradict each other
  matrix root;                    // T, upper triangular, with T T' = inverse(X'WX)
};

// An essential column of x that adds nothing; or one whose pivot is clearly negative.
struct dependent_column {
  int column;
  bool negative;
};

std::variant<least_squares_fit, dependent_column> reg_least_squares(
    const least_squares_problem& problem);

}  // namespace durvomat
