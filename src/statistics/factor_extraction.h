// The common factor model R = L L' + Psi, fitted to a correlation or covariance matrix.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

struct factor_solution {
  matrix loadings;               // L, p x k; no column has more negative than positive elements
  scratch<double> uniquenesses;  // the diagonal of Psi
  double discrepancy = 0;        // of maximum likelihood: the least F found
};

struct iteration_limits {
  int iterations;
  double tolerance;
};

// The k leading principal components, strongest first.
factor_solution factor_principal_components(const matrix& dispersion, int k);

// Maximum likelihood, the weakest factor first. A matrix that is not positive definite is error 45,
// 55 or 56; a search that does not converge gives a warning and its last estimates.
factor_solution factor_maximum_likelihood(const matrix& dispersion, int k, iteration_limits limits);

}  // namespace durvomat
