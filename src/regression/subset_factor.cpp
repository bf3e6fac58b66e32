#include "regression/subset_factor.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace durvomat {
namespace {

// A variable is redundant when no more than this share of its sum of squares is its own.
constexpr double redundant_share = 2e-16;

// An entry this far below that tolerance is rounding error, and must not start a row of R.
constexpr double noise_share = 1e-8;

constexpr double square(double x) { return x * x; }

}  // namespace

subset_factor::subset_factor(const matrix& x, int variables, std::span<const double> y,
                             std::span<const double> weights)
    : order_(variables),
      tolerance_(variables),
      d_(variables),
      rows_(variables + 1, variables),
      rss_(variables + 1) {
  std::iota(order_.begin(), order_.end(), 0);
  for (int j = 0; j < variables; ++j) {
    for (int i = 0; i < x.rows(); ++i) {
      tolerance_[j] += redundant_share * std::abs(weights[i]) * square(x(i, j));
    }
  }

  // The removals come last, when there is something to remove them from.
  scratch<double> incoming(variables + 1);
  for (const int sign : {1, -1}) {
    for (int i = 0; i < x.rows(); ++i) {
      if (sign * weights[i] <= val_tolerance_eps()) continue;
      err_check_interrupt();
      for (int j = 0; j < variables; ++j) incoming[j] = x(i, j);
      incoming.back() = y[i];
      include(weights[i], incoming, 0);
      rank_ = std::min(rank_ + 1, variables);
    }
  }

  // What the row of a redundant variable has absorbed belongs to the later ones.
  for (int i = 0; i < variables; ++i) {
    if (!is_redundant(i)) continue;
    const double weight = d_[i];
    std::ranges::copy(row(i), incoming.begin());
    clear_row(i);
    include(weight, incoming, i + 1);
  }
  for (int k = variables - 1; k >= 0; --k) rss_[k] = rss_[k + 1] + d_[k] * square(theta(k));
}

// With the incoming entry x under row i:  d' = d + w x^2,  r' = (d r + w x v) / d'  for each later
// entry v, which goes on as  v - x r  with the weight  w d / d'.
void subset_factor::include(double weight, std::span<double> incoming, int first) {
  for (int i = first; i < variables() && weight != 0; ++i) {
    const double x = incoming[i];
    const double added = weight * square(x);
    if (added == 0 || (d_[i] == 0 && std::abs(added) <= noise_share * tolerance_[i])) continue;
    const double d = d_[i] + added;
    if (added < 0 && std::abs(d) <= tolerance_[i]) return clear_row(i);
    const double kept = d_[i] / d, taken = weight * x / d;
    const std::span r = row(i);
    for (int j = i + 1; j <= variables(); ++j) {
      const double v = incoming[j];
      incoming[j] = v - x * r[j];
      r[j] = kept * r[j] + taken * v;
    }
    d_[i] = d;
    weight *= kept;
  }
  rss_.back() += weight * square(incoming.back());
}

void subset_factor::clear_row(int i) {
  d_[i] = 0;
  std::ranges::fill(row(i), 0.0);
}

// The same rotation, between two neighbouring rows whose columns have changed places.
void subset_factor::exchange(int upper) {
  const int lower = upper + 1;
  const std::span a = row(upper), b = row(lower);
  const double x = a[lower];
  const double d = d_[lower] + d_[upper] * square(x);
  if (d <= tolerance_[order_[lower]]) {
    std::swap_ranges(a.begin() + lower + 1, a.end(), b.begin() + lower + 1);
    std::swap(d_[upper], d_[lower]);
    a[lower] = 0;
  } else {
    const double kept = d_[lower] / d, taken = d_[upper] * x / d;
    for (int j = lower + 1; j <= variables(); ++j) {
      const double v = a[j];
      a[j] = kept * b[j] + taken * v;
      b[j] = v - x * b[j];
    }
    a[lower] = taken;
    d_[lower] = d_[upper] * kept;
    d_[upper] = d;
    if (d_[lower] == 0) clear_row(lower);
  }
  for (int i = 0; i < upper; ++i) std::swap(row(i)[upper], row(i)[lower]);
  std::swap(order_[upper], order_[lower]);
  rss_[lower] = rss_[lower + 1] + d_[lower] * square(theta(lower));
}

void subset_factor::move(int from, int to) {
  err_check_interrupt();
  for (; from < to; ++from) exchange(from);
  for (; from > to; --from) exchange(from - 1);
}

// (x'y)^2 / x'x, for what the first k variables leave of x and y.
std::optional<double> subset_factor::gain(int k, int position) const {
  double xx = d_[position], xy = d_[position] * theta(position);
  for (int i = k; i < position; ++i) {
    const double r = row(i)[position];
    xx += d_[i] * square(r);
    xy += d_[i] * r * theta(i);
  }
  if (!(xx > tolerance_[order_[position]])) return std::nullopt;
  return square(xy) / xx;
}

// Follows a copy of the variable's row through the exchanges that would take it to position k - 1.
double subset_factor::loss(int k, int position) const {
  if (is_redundant(position)) return 0;
  double weight = d_[position];
  scratch<double> sinking(row(position).begin(), row(position).end());
  for (int i = position + 1; i < k; ++i) {
    const double x = sinking[i];
    const double d = d_[i] + weight * square(x);
    if (d <= tolerance_[order_[i]]) continue;
    weight *= d_[i] / d;
    vec_add_scaled(std::span(sinking).subspan(i + 1), -x, row(i).subspan(i + 1));
  }
  return weight * square(sinking.back());
}

}  // namespace durvomat
