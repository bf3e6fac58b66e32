// What every fit yields, whatever its family.
#pragma once

#include <span>

#include "numeric/matrix.h"

namespace durvomat {

// In model order: the constants, the x columns, any indicator columns.
struct estimates {
  scratch<double> b;
  matrix covariance;

  int count() const { return static_cast<int>(b.size()); }

  // Missing unless the variance is a positive number.
  value standard_error(int j) const;

  // The listed coefficients (from 0), and `n` consecutive ones.
  estimates subset(std::span<const int> positions) const;
  estimates block(int first, int n) const;
};

// X' diag(w) X.
matrix reg_weighted_crossprod(const matrix& x, std::span<const double> w);

// The robust covariance V M V, where M = sum of u_i^2 x_i x_i' over the rows of X.
matrix reg_sandwich(const matrix& v, const matrix& x, std::span<const double> u);

}  // namespace durvomat
