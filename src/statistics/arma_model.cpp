#include "statistics/arma_model.h"

#include <algorithm>
#include <cmath>

#include "errors/error.h"
#include "store/value.h"

namespace durvomat {

lag_polynomial::lag_polynomial(std::span<const int> lags, std::span<const double> coefficients)
    : lags_(lags.begin(), lags.end()), by_lag_(lags.empty() ? 1 : std::ranges::max(lags) + 1) {
  for (std::size_t i = 0; i < lags.size(); ++i) by_lag_[lags[i]] = coefficients[i];
}

namespace {

// x_j becomes (x_j + t x_(n-1-j)) / (1 - t^2), for all n elements at once.
void add_reversed(std::span<double> x, double t) {
  err_check_interrupt();
  const double d = 1 - t * t;
  for (int i = 0, j = static_cast<int>(x.size()) - 1; i <= j; ++i, --j) {
    const double front = x[i], back = x[j];
    x[i] = (front + t * back) / d;
    x[j] = (back + t * front) / d;
  }
}

// The Durbin-Levinson recursion run backward: the first k - 1 coefficients of an autoregression of
// order k become those of order k - 1. The k-th, which stays, is its partial autocorrelation; the
// roots lie outside the unit circle just when all of these lie within (-1, 1).
bool step_down(std::span<double> a, int k) {
  if (!(std::abs(a[k - 1]) < 1)) return false;
  add_reversed(a.first(k - 1), a[k - 1]);
  return true;
}

bool is_invertible(const lag_polynomial& theta) {
  scratch<double> a(theta.coefficients().begin(), theta.coefficients().end());
  for (int k = theta.order(); k >= 1; --k) {
    if (!step_down(a, k)) return false;
  }
  return true;
}

scratch<double> moving_average_autocovariances(const lag_polynomial& theta, int count) {
  scratch<double> c(count);
  for (int lag = 0; lag <= theta.order(); ++lag) {
    err_check_interrupt();
    c[lag] = lag == 0 ? 1 : -theta[lag];
    for (int i = 1; i + lag <= theta.order(); ++i) c[lag] += theta[i] * theta[i + lag];
  }
  return c;
}

// The Kalman filter of a stationary model in Chandrasekhar's form, which carries the change of the
// state's covariance, of rank one, in place of the matrix (Melard 1984).
class innovation_filter {
 public:
  innovation_filter(const arma_model& model, std::span<const double> autocovariances)
      : variance_(autocovariances[0]) {
    const int p = model.phi.order(), q = model.theta.order(), size = std::max(p, q + 1);
    const scratch<double> psi = arma_psi_weights(model, q + 1);
    state_.assign(size + 1, 0);
    phi_ = gain_ = state_;
    for (int k = 1; k <= size; ++k) {
      err_check_interrupt();
      double covariance = 0;  // of w_t with element k of the next state
      for (int j = k; j <= p; ++j) covariance += model.phi[j] * autocovariances[j - k];
      for (int j = k; j <= q; ++j) covariance -= model.theta[j] * psi[j - k];
      gain_[k - 1] = covariance;
      phi_[k - 1] = model.phi[k];
    }
    change_ = gain_;
  }

  // Of the next value: its prediction, and the variance of the error in units of that of e.
  double prediction() const { return state_[0]; }
  double variance() const { return variance_; }

  void observe(double error) {
    const double predicted = state_[0], weight = error / variance_;
    const double leading = change_[0], ratio = leading / variance_;
    variance_ -= ratio * leading;
    for (std::size_t j = 0; j + 1 < state_.size(); ++j) {
      const double moved = change_[j + 1] + phi_[j] * leading;
      state_[j] = state_[j + 1] + phi_[j] * predicted + weight * gain_[j];
      change_[j] = moved - ratio * gain_[j];
      gain_[j] -= ratio * moved;
    }
  }

 private:
  double variance_;
  scratch<double> phi_, state_, gain_, change_;  // each ends in a 0
};

}  // namespace

scratch<double> arma_psi_weights(const arma_model& model, int count) {
  scratch<double> psi(count, 1);
  for (int k = 1; k < count; ++k) psi[k] = model.phi.past(psi, k) - model.theta[k];
  return psi;
}

// Tunnicliffe Wilson's (1979) method. The autocovariances of the moving-average part are carried
// along as the autoregressive part steps down to order 0, and up again; that leaves the numerator
// of the one-sided generating function c_0 / 2 + c_1 B + ..., whose denominator is phi(B).
std::optional<scratch<double>> arma_model_autocovariances(const arma_model& model, int count) {
  const int p = model.phi.order(), q = model.theta.order();
  scratch<double> c = moving_average_autocovariances(model.theta, count);
  scratch<double> a(model.phi.coefficients().begin(), model.phi.coefficients().end());
  for (int k = std::max(p, q); k >= 1; --k) {
    if (k <= p) {
      if (!step_down(a, k)) return std::nullopt;
      if (1 - a[k - 1] * a[k - 1] <= val_tolerance_eps()) {
        err_raise(error_code::general, "Near non-stationarity");
      }
    }
    if (k > q) continue;
    for (int j = std::max(k - p, 1); j < k; ++j) c[j] += a[k - j - 1] * c[k];
  }
  c[0] /= 2;
  for (int k = 1; k <= p; ++k) add_reversed(std::span(c).first(k + 1), a[k - 1]);
  for (int lag = 1; lag < count; ++lag) c[lag] += model.phi.past(c, lag);
  c[0] *= 2;
  return c;
}

std::optional<arma_likelihood> arma_criterion(const arma_model& model, std::span<const double> w,
                                              std::span<double> residuals) {
  if (!is_invertible(model.theta)) return std::nullopt;
  const int order = std::max(model.phi.order(), model.theta.order());
  const auto autocovariances = arma_model_autocovariances(model, order + 1);
  if (!autocovariances) return std::nullopt;

  const int n = static_cast<int>(w.size());
  const double eps = val_tolerance_eps();
  double log_determinant = 0, sum_of_squares = 0;
  int t = 0;
  for (innovation_filter filter(model, *autocovariances); t < n; ++t) {
    err_check_interrupt();
    const double variance = filter.variance();
    if (t >= order && (model.theta.order() == 0 || std::abs(variance - 1) < eps)) break;
    if (!(variance > eps)) err_raise(error_code::general, "Bad Numerical behaviour");
    const double error = w[t] - filter.prediction();
    residuals[t] = error / std::sqrt(variance);
    sum_of_squares += residuals[t] * residuals[t];
    log_determinant += std::log(variance);
    filter.observe(error);
  }
  // Once the filter has settled, the model's own equation gives the same errors for less.
  for (; t < n; ++t) {
    residuals[t] = w[t] - model.phi.past(w, t) + model.theta.past(residuals, t);
    sum_of_squares += residuals[t] * residuals[t];
  }
  return arma_likelihood{sum_of_squares, sum_of_squares * std::exp(log_determinant / n)};
}

}  // namespace durvomat
