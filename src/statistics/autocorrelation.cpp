/*
 * Correlations come from deviations rather than raw cells: a column becomes a centred_series, and
 * sums of products of two such series at each lag are divided by the roots of their sums of
 * squares. Autocorrelations from lag 1 on can then feed the partial ones, a recursion that builds
 * each order on the one before.
 */
#include "statistics/autocorrelation.h"

#include <cmath>
#include <cstdlib>

#include "numeric/moments.h"

namespace durvomat {

centred_series::centred_series(std::span<const value> column) {
  const moments_record moments = sta_vec_moments(column);
  ss = moments.ss;
  n = moments.n;
  deviations.reserve(column.size());
  // A cell that is no number keeps its place in time, and its 0 adds nothing to the sums.
  for (const value x : column) deviations.push_back(val_is_number(x) ? x - moments.mean : 0);
}

scratch<double> cf_cross_correlations(const centred_series& x, const centred_series& y,
                                      int first_lag, int count) {
  scratch<double> r(count);
  if (x.ss == 0 || y.ss == 0) return r;
  const double divisor = std::sqrt(x.ss) * std::sqrt(y.ss);
  for (int i = 0; i < count; ++i) {
    err_check_interrupt();
    const int lag = first_lag + i;
    // The sum of x_t y_(t-3) is that of y_t x_(t+3), so a negative lag swaps the series.
    const std::span leading = (lag < 0 ? y : x).deviations, trailing = (lag < 0 ? x : y).deviations;
    const std::size_t shift = std::abs(lag);
    if (shift < trailing.size()) r[i] = vec_dot(trailing.subspan(shift), leading) / divisor;
  }
  return r;
}

// Durbin and Levinson's recursion. With phi the best predictor of order k - 1,
//   p_k = (r_k - sum phi_j r_(k-j)) / (1 - sum phi_j r_j),   phi_j -= p_k phi_(k-j),   phi_k = p_k.
scratch<value> cf_partial_autocorrelations(std::span<const value> r) {
  scratch<value> partial(r.size(), val_missing_value);
  scratch<double> phi, previous;
  for (std::size_t k = 0; k < r.size() && val_is_number(r[k]); ++k) {
    err_check_interrupt();
    double unexplained = r[k];
    for (std::size_t j = 0; j < k; ++j) unexplained -= phi[j] * r[k - 1 - j];
    // With r = 0.5, 0.4 the second step gives (0.4 - 0.25) / (1 - 0.25) = 0.2.
    const double p = unexplained / (1 - vec_dot(phi, r));
    if (!val_is_number(p)) break;
    partial[k] = p;
    // The update reads phi from both ends, so it needs the old coefficients intact.
    previous = phi;
    for (std::size_t j = 0; j < k; ++j) phi[j] -= p * previous[k - 1 - j];
    phi.push_back(p);
  }
  return partial;
}

}  // namespace durvomat
