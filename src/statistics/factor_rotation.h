// Rotations of factor loadings towards a simple structure.
#pragma once

#include <span>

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
// It is fitted to the loadings on the scale of the correlations, row i times scale[i] (see
// `unit_diagonal_scale`), so that the factors it finds do not depend on the units of the
// variables; the loadings it gives are in the units of `unrotated`. Error 45 when the factors are
// linearly dependent.
rotated_factors factor_promax(const matrix& unrotated, const matrix& varimax,
                              std::span<const double> scale, int power);

}  // namespace durvomat
