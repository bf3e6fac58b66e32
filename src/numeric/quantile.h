// Quantiles of at least one number, as every command defines them: with m = n * fraction, the mean
// of the m-th smallest and the next when m is within 0.05 of a whole number, else the one whose
// position is m rounded up.
#pragma once

#include <algorithm>
#include <span>
#include <utility>

namespace durvomat {

// The two indices into n sorted numbers whose values are averaged: the same, or neighbours.
inline std::pair<std::size_t, std::size_t> sta_quantile_indices(std::size_t count,
                                                                double fraction) {
  // 3 * 0.35 falls just short of 1.05; rounding must not decide which side of a bound it is on.
  constexpr double rounding = 1e-9;
  const double n = static_cast<double>(count);
  const auto index = [n](double position) {
    return static_cast<std::size_t>(std::clamp(position + rounding, 1.0, n)) - 1;
  };
  return {index(n * fraction + 0.95), index(n * fraction + 1.05)};
}

inline double sta_quantile(std::span<const double> sorted, double fraction) {
  const auto [low, high] = sta_quantile_indices(sorted.size(), fraction);
  return (sorted[low] + sorted[high]) / 2;
}

// The same of numbers in any order, which it changes; for a few quantiles, faster than sorting.
inline double sta_select_quantile(std::span<double> numbers, double fraction) {
  const auto [low, high] = sta_quantile_indices(numbers.size(), fraction);
  std::ranges::nth_element(numbers, numbers.begin() + low);
  return (numbers[low] + std::ranges::min(numbers.subspan(high))) / 2;
}

}  // namespace durvomat
