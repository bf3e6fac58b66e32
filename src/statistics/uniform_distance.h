#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace durvomat {

// Kolmogorov's D: the largest distance between the uniform distribution function and the empirical
// one of the sorted probabilities; 0 when there are none.
inline double uniform_distance(std::span<const double> sorted) {
  const double n = static_cast<double>(sorted.size());
  double distance = 0;
  for (int i = 0; const double u : sorted) {
    distance = std::max({distance, std::abs(i / n - u), std::abs((i + 1) / n - u)});
    ++i;
  }
  return distance;
}

}  // namespace durvomat
