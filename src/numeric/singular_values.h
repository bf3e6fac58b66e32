// The singular value decomposition.
#pragma once

#include "numeric/matrix.h"

namespace durvomat {

// A = U diag(w) V'.
struct svd_factors {
  matrix u;           // shaped like A, with orthonormal columns
  scratch<double> w;  // not negative, and in no order
  matrix v;           // orthogonal
};

// A has at least as many rows as columns. Error 54 when one singular value is not found within
// `max_passes` passes, the last of which only tests for convergence.
svd_factors mat_svd(matrix a, int max_passes);

}  // namespace durvomat
