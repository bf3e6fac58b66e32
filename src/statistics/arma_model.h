// The ARMA model w_t = sum phi_k w_(t-k) + e_t - sum theta_k e_(t-k), and its exact likelihood.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "store/memory.h"

namespace durvomat {

// The coefficients of one side of the model, at distinct lags.
class lag_polynomial {
 public:
  lag_polynomial(std::span<const int> lags, std::span<const double> coefficients);

  // The largest lag.
  int order() const { return static_cast<int>(by_lag_.size()) - 1; }

  // 0 at a lag that has no coefficient.
  double operator[](int lag) const { return lag <= order() ? by_lag_[lag] : 0; }

  // The sum of c_k x_(t-k) over the lags that do not reach before x_0.
  double past(std::span<const double> x, int t) const {
    double sum = 0;
    for (const int lag : lags_) {
      if (lag <= t) sum += by_lag_[lag] * x[t - lag];
    }
    return sum;
  }

  // The coefficients at lags 1 to the order.
  std::span<const double> coefficients() const { return std::span(by_lag_).subspan(1); }

 private:
  std::vector<int> lags_;
  scratch<double> by_lag_;
};

struct arma_model {
  lag_polynomial phi, theta;
};

// The first `count` weights of w_t = sum psi_k e_(t-k); psi_0 is 1.
scratch<double> arma_psi_weights(const arma_model& model, int count);

// At lags 0 to count - 1, which must reach both orders, in units of the variance of e. Nothing when
// the model is not stationary; error 55 when it very nearly is not.
std::optional<scratch<double>> arma_model_autocovariances(const arma_model& model, int count);

struct arma_likelihood {
  double sum_of_squares;  // of the residuals
  double criterion;       // that sum times det(V)^(1/N), V the correlation structure of the series
};

// The minimum of the criterion is the maximum of the Gaussian likelihood. The residuals are the
// errors of prediction, scaled to the variance of e. Nothing when the model is not stationary or
// not invertible; error 55 when the recursions break down.
std::optional<arma_likelihood> arma_criterion(const arma_model& model, std::span<const double> w,
                                              std::span<double> residuals);

}  // namespace durvomat
