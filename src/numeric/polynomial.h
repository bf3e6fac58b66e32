#pragma once

#include <initializer_list>
#include <iterator>

namespace durvomat {

// c[0] + c[1] x + c[2] x^2 + ..., by Horner's rule.
inline double polynomial(double x, std::initializer_list<double> c) {
  double sum = 0;
  for (auto term = std::rbegin(c); term != std::rend(c); ++term) sum = sum * x + *term;
  return sum;
}

}  // namespace durvomat
