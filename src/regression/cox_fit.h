// Cox's partial likelihood and its maximum.
//
// With the risks e = exp(x b), the log-likelihood is the sum over the failures of
//   x b + log r,   r = 1 / (S + w G),
// where G sums e over the failures tied with this one and S over the rest of its risk set. Breslow
// takes w = 1; Efron gives F tied failures w = 1/F, 2/F, ..., 1.
#pragma once

#include "regression/cox_risk_sets.h"
#include "regression/diagnostics.h"
#include "regression/newton.h"

namespace durvomat {

// The values of the `ties` qualifier.
enum class tie_method { breslow = 1, efron = 2 };

struct cox_model {
  const cox_risk_sets& sets;
  tie_method ties;
  singular_handler singular;
};

// A model at some coefficients, row by row.
struct cox_rows {
  double log_likelihood = 0;
  scratch<double> risks;                // e
  scratch<double> reciprocals, shares;  // r and w; 0 for a row that is no failure
  matrix means;                         // of x over the risk set; a row for each failure
};

struct cox_solution {
  estimates all;  // missing-value indicators included
  cox_rows rows;  // of the last iteration
  int iterations;
};

// Warning 301 when the iterations do not converge.
cox_solution cox_fit(const cox_model& model, double lambda, int max_iterations);

// The refits from b without one case, of at most that many iterations; there is none without the
// only failure of a stratum. The model and b must outlive the function.
leave_out_refit cox_refits(const cox_model& model, std::span<const double> b, int iterations);

// The test of proportional hazards for covariate j: one normal tail of R sqrt((N - 2) / (1 - R^2)),
// R being the correlation of the N Schoenfeld residuals with the ranks of their times.
value cox_proportionality(const cox_risk_sets& sets, const cox_rows& at, int j);

}  // namespace durvomat
