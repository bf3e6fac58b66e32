// The maximum-likelihood fit of a log-linear model to counts with a fixed total.
#pragma once

#include <span>

#include "numeric/matrix.h"

namespace durvomat {

struct llin_estimates {
  double added = 0;           // to every count before the fit: 1 / N when one is 0
  double adjusted_total = 0;  // of the counts that were fitted
  double constant = 0;
  scratch<double> parameters;  // one for each column of the design
  matrix covariance;
  scratch<double> fitted;  // of the adjusted counts
  double deviance = 0;     // G^2, likewise
  int iterations = 0;
};

// Fits ln m = constant + design * parameters to counts that are not negative and not all 0. It has
// converged when no fitted value changes by the fraction `tolerance`; otherwise it ends after
// `max_iterations` with warning 301.
//
// Error 55 when the design's columns and a constant are dependent, error 52 when a step overflows,
// error 56 when the information matrix becomes singular.
llin_estimates llin_fit(std::span<const double> counts, const matrix& design, int max_iterations,
                        double tolerance);

}  // namespace durvomat
