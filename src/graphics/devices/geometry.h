// Positions on a page: integers in the units of the device, from the top left corner, y downwards.
#pragma once

#include <algorithm>

namespace durvomat {

// Far beyond every page, yet the sum of two such numbers fits the 16 bits of a binary plot file.
inline constexpr int max_device_units = 16000;

// A computed position or size: cut towards zero, and saturated. NaN gives 0.
constexpr int device_units(double amount) {
  if (amount >= max_device_units) return max_device_units;
  if (amount <= -max_device_units) return -max_device_units;
  return amount == amount ? static_cast<int>(amount) : 0;
}

struct point {
  int x, y;

  bool operator==(const point&) const = default;
};

// The edges belong to it.
struct rectangle {
  int left, top, right, bottom;

  bool operator==(const rectangle&) const = default;

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool contains(point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

// The rectangle with these opposite corners.
constexpr rectangle spanned_by(point a, point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace durvomat
