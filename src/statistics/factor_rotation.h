// Rotations of factor loadings towards a simple structure.
#pragma once

#include "statistics/factor_extraction.h"

namespace durvomat {

struct rotated_factors {
  matrix loadings;      // the unrotated loadings times the rotation
  matrix rotation;      // k x k
  matrix correlations;  // of the factors: the inverse of rotation' rotation
};

// Kaiser's normalised varimax. Warns when it does not converge, and gives the last rotation.
rotated_factors factor_varimax(const matrix& unrotated, iteration_limits limits);

// The oblique promax rotation of Hendrickson and White, aimed at a power of the varimax loadings.
// Error 45 when the factors are linearly dependent.
rotated_factors factor_promax(const matrix& unrotated, const matrix& varimax, int power);

}  // namespace durvomat
