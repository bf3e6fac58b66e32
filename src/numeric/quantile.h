#pragma once

#include <algorithm>
#include <span>

namespace durvomat {

// The quantile of at least one sorted number, as every command defines it: with m = n * fraction,
// the mean of the m-th value and the next when m is within 0.05 of a whole number, else the value
// whose position is m rounded up.
inline double sta_quantile(std::span<const double> sorted, double fraction) {
  const double n = static_cast<double>(sorted.size());
  const auto at = [&](double position) {
    return sorted[static_cast<std::size_t>(std::clamp(position, 1.0, n)) - 1];
  };
  return (at(n * fraction + 0.95) + at(n * fraction + 1.05)) / 2;
}

}  // namespace durvomat
