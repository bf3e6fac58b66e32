// The correlation functions of time series. A cell that is no ordinary number counts as the mean.
#pragma once

#include <span>

#include "store/memory.h"
#include "store/value.h"

namespace durvomat {

struct centred_series {
  explicit centred_series(std::span<const value> column);

  scratch<double> deviations;  // from the mean
  double ss;                   // the sum of their squares
  int n;                       // of ordinary numbers
};

// r_k = sum x_t y_(t+k) / sqrt(ss_x ss_y) at `count` lags from `first_lag`, which may be negative.
// It is 0 at a lag without pairs, and everywhere when a series is constant.
scratch<double> cf_cross_correlations(const centred_series& x, const centred_series& y,
                                      int first_lag, int count);

inline scratch<double> cf_autocorrelations(const centred_series& x, int first_lag, int count) {
  return cf_cross_correlations(x, x, first_lag, count);
}

// From the autocorrelations at lags 1, 2, ...; missing from the first lag that cannot be computed.
scratch<value> cf_partial_autocorrelations(std::span<const value> r);

}  // namespace durvomat
