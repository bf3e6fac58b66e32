// Tests of whether a sample comes from a normal distribution. A sample that is too small, or has no
// spread, gives missing values.
#pragma once

#include <span>

#include "statistics/test_result.h"

namespace durvomat {

// W, for 3 to 2000 sorted numbers. A larger sample gets the Lilliefors test in its place.
test_result shapiro_wilk_test(std::span<const double> sorted);

// The Kolmogorov-Smirnov distance from the fitted normal, for at least 5 sorted numbers. The
// p-value is accurate below 0.1.
test_result lilliefors_test(std::span<const double> sorted);

// D'Agostino's K-squared, from the moment ratios of at least 8 numbers.
test_result k_squared_test(double skewness, double kurtosis, int size);

}  // namespace durvomat
