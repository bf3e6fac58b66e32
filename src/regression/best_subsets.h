// The search for the subsets of variables with the least residual sum of squares.
#pragma once

#include <span>

#include "regression/selection.h"

namespace durvomat {

struct subset_request {
  const selection_options& options;
  const model_terms& terms;  // with the invariables first; a constant is in every subset
  const matrix& x;           // begins with a column for each term
  std::span<const double> y, weights;
  int observations;                 // as counted by Cp, Prob and the F tests
  bool announces_constant = false;  // in the heading
};

// Prints the best subsets met of each size, with Mallows' Cp, or returns that table. Error 20 when
// no row carries any weight.
array_ptr reg_best_subsets(const subset_request& request);

}  // namespace durvomat
