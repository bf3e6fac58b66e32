// The correlation R that estimating equations assume among the rows of a group: its estimate from
// the residuals, by moments, and the solution of R z = y.
#pragma once

#include <span>

#include "numeric/matrix.h"

namespace durvomat {

// All but the last are the values of the `corr` qualifier.
enum class correlation_structure {
  exchangeable = 0,
  m_dependence = 1,
  independence = 2,
  unspecified = 3,
  given = 4,
};

// Consecutive rows of the model data.
struct row_run {
  int first, size;

  template <class T>
  std::span<T> of(std::span<T> column) const {
    return column.subspan(first, size);
  }
};

int largest_size(std::span<const row_run> groups);

struct correlation_model {
  correlation_structure structure = correlation_structure::independence;
  int coefficients = 0;  // k, which the divisors allow for unless the groups are pooled
  bool pool = false;     // every group counts the same, whatever its size
  int lags = 0;          // of m-dependence
  matrix given;          // at least as large as the largest group
};

class working_correlation {
 public:
  // From the standardised residuals of those groups, which for an unspecified structure are all of
  // one size. Error 20 when they are too few for the coefficients, error 56 when R is singular.
  working_correlation(const correlation_model& model, std::span<const row_run> groups,
                      std::span<const double> residuals);

  // The variance of the residuals, phi.
  double scale() const { return scale_; }

  // The one correlation of the exchangeable structure, or one for each lag of m-dependence.
  std::span<const double> parameters() const { return parameters_; }

  // R itself, when it is unspecified or given.
  const matrix& pattern() const { return pattern_; }

  // One group's values y become inverse(R) y.
  void solve(std::span<double> y) const;

 private:
  double element(int i, int j) const;
  void factorise(int size);

  double& factor(int i, int j) { return factors_(band_ + j - i, i); }
  double factor(int i, int j) const { return factors_(band_ + j - i, i); }

  correlation_structure structure_;
  double scale_;
  scratch<double> parameters_;
  matrix pattern_;
  int band_ = 0;    // R(i, j) is 0 when i and j are further apart
  matrix factors_;  // L and U of R = L U within the band, a column for each of their rows
};

}  // namespace durvomat
