// A quasi-Newton minimiser that needs no derivatives.
//
// Gradients are forward differences, and central ones once those fail to give progress. The
// Hessian is approximated by factors L D L', which every step updates by the BFGS or the DFP
// formula, chosen by Fletcher's (1970) rule.
#pragma once

#include <functional>
#include <span>

#include "numeric/matrix.h"

namespace durvomat {

// L D L', with L unit lower triangular and no element of D negative. The identity at first.
class ldl_factors {
 public:
  explicit ldl_factors(int n) : lower_(mat_identity(n)), diagonal_(n, 1) {}

  bool is_definite() const;

  // b becomes (L D L')^-1 b; the factors must be definite.
  void solve(std::span<double> b) const;

  // Adds sigma z z'. A negative sigma that would make the matrix indefinite is weakened, so that
  // the determinant shrinks by the factor `margin`.
  void update(double sigma, scratch<double> z, double margin = 0);

  matrix product() const;

 private:
  int size() const { return lower_.rows(); }
  void solve_lower(std::span<double> b) const;
  scratch<double> downdate_sums(double sigma, scratch<double> z, double margin) const;

  matrix lower_;
  scratch<double> diagonal_;
};

using objective = std::function<double(std::span<const double>)>;

// What an objective returns where it is not defined; all its other values lie far below.
inline constexpr double out_of_bounds = 0x1p98;

struct minimisation {
  int iterations;
  bool converged;
};

// Moves x to a minimum, to within the `tolerance` setting relative to max(|x_i|, 0.1). The Hessian
// goes in as a first guess and comes out as the final approximation.
minimisation minimise(const objective& f, std::span<double> x, ldl_factors& hessian,
                      int max_iterations);

}  // namespace durvomat
