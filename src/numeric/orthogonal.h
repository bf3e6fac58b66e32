// The orthogonal transformations from which the eigen and singular value decompositions are made.
#pragma once

#include <cmath>
#include <span>

#include "numeric/matrix.h"

namespace durvomat {

// The Householder reflection H = I - u u' / h; h = 0 stands for the identity.
struct reflection {
  double h = 0;
  double image = 0;  // the one element of H x that is not 0
};

// The sign that a zero is taken to have. It settles the signs of the resulting vectors.
enum class zero_sign { positive, negative };

// Turns x into the u of the reflection that clears all of x but element `kept`. The image has the
// opposite sign to that element, so that nothing cancels. A vector of zeros stays as it is.
inline reflection make_reflection(std::span<double> x, int kept, zero_sign zero) {
  double scale = 0;  // keeps the squares from underflowing
  for (const double element : x) scale += std::abs(element);
  if (scale == 0) return {};
  for (double& element : x) element /= scale;

  const double squares = vec_dot(x, x), f = x[kept];
  const bool positive = f == 0 ? zero == zero_sign::positive : f > 0;
  const double g = positive ? -std::sqrt(squares) : std::sqrt(squares);
  x[kept] = f - g;
  return {squares - f * g, scale * g};
}

// x becomes H x.
inline void reflect(std::span<double> x, std::span<const double> u, double h) {
  vec_add_scaled(x, -vec_dot(u, x) / h, u);
}

// The plane rotation (x, y) -> (c x + s y, c y - s x).
inline void rotate(std::span<double> x, std::span<double> y, double c, double s) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double old_x = x[i], old_y = y[i];
    x[i] = c * old_x + s * old_y;
    y[i] = c * old_y - s * old_x;
  }
}

// Zeros stay positive.
inline void negate(std::span<double> x) {
  for (double& element : x) element = 0 - element;
}

}  // namespace durvomat
