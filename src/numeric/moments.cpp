// Two passes: first the mean, then the deviations from it. The mean is summed as an offset from the
// first number, which makes it exact for equal numbers and their sum of squares exactly 0.
#include "numeric/moments.h"

#include <algorithm>
#include <cmath>

namespace durvomat {
namespace {

class running_mean {
 public:
  void add(double x) {
    if (n_++ == 0) first_ = x;
    offsets_ += x - first_;
  }
  int count() const { return n_; }
  double mean() const { return n_ > 0 ? first_ + offsets_ / n_ : 0; }

 private:
  double first_ = 0, offsets_ = 0;
  int n_ = 0;
};

// r = cross_xy / sqrt(ss_x ss_y), without forming a product that might underflow.
double correlation(const pair_moments_record& m) {
  if (m.n < 1) return 0;
  if (m.ss_x == 0 || m.ss_y == 0) return m.ss_x == m.ss_y ? 1 : 0;
  const double scale = m.ss_x == m.ss_y ? m.ss_x : std::sqrt(m.ss_x) * std::sqrt(m.ss_y);
  return std::clamp(m.cross_xy / scale, -1.0, 1.0);
}

// The symmetric matrix of figure(moments of columns j and k).
matrix pairwise(const matrix& data, double (*figure)(const pair_moments_record&)) {
  matrix result(data.cols(), data.cols());
  sta_each_pair(data, [&](int j, int k, const pair_moments_record& m) {
    result(j, k) = result(k, j) = figure(m);
  });
  return result;
}

}  // namespace

moments_record sta_vec_moments(std::span<const value> column) {
  moments_record m;
  running_mean centre;
  for (const value x : column) {
    if (!val_is_number(x)) continue;
    centre.add(x);
    m.min = std::min(m.min, x);
    m.max = std::max(m.max, x);
  }
  m.n = centre.count();
  m.mean = centre.mean();
  for (const value x : column) {
    if (val_is_number(x)) m.ss += (x - m.mean) * (x - m.mean);
  }
  return m;
}

value sta_vec_mean(std::span<const value> column) {
  const moments_record m = sta_vec_moments(column);
  return m.n > 0 ? m.mean : val_missing_value;
}

void sta_standardise(std::span<value> column) {
  const moments_record m = sta_vec_moments(column);
  if (m.n <= 1) return;
  const double sd = m.sd();
  for (value& x : column) {
    if (val_is_number(x)) x = sd > 0 ? (x - m.mean) / sd : val_missing_value;
  }
}

pair_moments_record sta_pair_moments(std::span<const value> x, std::span<const value> y) {
  const auto is_pair = [&](std::size_t i) { return val_is_number(x[i]) && val_is_number(y[i]); };
  running_mean centre_x, centre_y;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!is_pair(i)) continue;
    centre_x.add(x[i]);
    centre_y.add(y[i]);
  }

  pair_moments_record m{.mean_x = centre_x.mean(), .mean_y = centre_y.mean()};
  m.n = centre_x.count();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!is_pair(i)) continue;
    const double dx = x[i] - m.mean_x, dy = y[i] - m.mean_y;
    m.ss_x += dx * dx;
    m.ss_y += dy * dy;
    m.cross_xy += dx * dy;
  }
  m.r = correlation(m);
  return m;
}

// Columns without gaps are centred once, so that a pair of them costs one dot product.
void sta_each_pair(const matrix& data, const pair_visitor& visit) {
  const int n = data.rows(), p = data.cols();
  matrix centred = data;
  scratch<moments_record> alone(p);
  for (int j = 0; j < p; ++j) {
    alone[j] = sta_vec_moments(data.col(j));
    for (double& x : centred.col(j)) x -= alone[j].mean;
  }

  const auto moments_of = [&](int j, int k) {
    const moments_record &x = alone[j], &y = alone[k];
    if (x.n < n || y.n < n) return sta_pair_moments(data.col(j), data.col(k));
    const double cross = vec_dot(centred.col(j), centred.col(k));
    pair_moments_record m{x.mean, y.mean, x.ss, y.ss, cross, 0, n};
    m.r = correlation(m);
    return m;
  };

  for (int j = 0; j < p; ++j) {
    err_check_interrupt();
    for (int k = 0; k <= j; ++k) visit(j, k, moments_of(j, k));
  }
}

matrix sta_corr_matrix(const matrix& data) {
  matrix r = pairwise(data, [](const pair_moments_record& m) { return m.r; });
  for (int j = 0; j < r.cols(); ++j) r(j, j) = 1;
  return r;
}

matrix sta_covariance_matrix(const matrix& data) {
  return pairwise(data, [](const pair_moments_record& m) {
    return m.n > 1 ? m.cross_xy / (m.n - 1) : val_missing_value;
  });
}

}  // namespace durvomat
