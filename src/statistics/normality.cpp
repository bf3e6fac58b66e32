#include "statistics/normality.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/polynomial.h"
#include "statistics/uniform_distance.h"

namespace durvomat {
namespace {

bool is_testable(const moments_record& m, int fewest) {
  return m.n >= fewest && m.sd() >= val_tolerance_eps();
}

// ---- Shapiro-Wilk, after Royston (1982): algorithms AS 177.3 and AS 181.

constexpr int sw_largest_sample = 2000;
constexpr int sw_largest_tabulated = 6;  // up to here the coefficients are exact
constexpr int sw_largest_small = 20;     // where the approximations change

// The correction to the tail area of the i-th largest of n normal order statistics, for n >= 7.
double sw_score_correction(int i, int n) {
  constexpr double c1[] = {9.5, 28.7, 1.9, 0, -7.0, -6.2, -1.6};
  constexpr double c2[] = {-6195, -9569, -6728, -17614, -8278, -3570, 1075};
  constexpr double c3[] = {93380, 175160, 410400, 2157000, 2376000, 2065000, 2065000};
  if (i > std::ssize(c1) || n > (i == 4 ? 40 : 20)) return 0;
  return polynomial(1.0 / (n * n), {c1[i - 1], c2[i - 1], c3[i - 1]}) * 1e-6;
}

// The expected values of the n / 2 largest normal order statistics, the largest first.
scratch<double> sw_normal_scores(int n) {
  struct rank_constants {
    double eps, dl1, dl2, gam, lam;
  };
  constexpr rank_constants by_rank[] = {{0.419885, 0.112063, 0.080122, 0.474798, 0.282765},
                                        {0.450536, 0.121770, 0.111348, 0.469051, 0.304856},
                                        {0.456936, 0.239299, -0.211867, 0.208597, 0.407708},
                                        {0.468488, 0.215159, -0.115049, 0.259784, 0.414093}};
  constexpr int inner_ranks = 4;  // all ranks from here on share the last constants
  constexpr double bb = -0.283833, d = -0.106136;

  scratch<double> scores;
  for (int i = 1; i <= n / 2; ++i) {
    const rank_constants& c = by_rank[std::min(i, inner_ranks) - 1];
    const double e1 = (i - c.eps) / (n + c.gam);
    const double e2 = std::pow(e1, i < inner_ranks ? c.lam : c.lam + bb / (i + d));
    const double tail = e1 + e2 * (c.dl1 + e2 * c.dl2) / n - sw_score_correction(i, n);
    scores.push_back(-prb_normal_quantile(tail));
  }
  return scores;
}

// The weights of the n / 2 nested ranges, the widest first. Beyond the tables they are
// proportional to the normal scores, but for the first, which has a formula of its own.
scratch<double> sw_coefficients(int n) {
  if (n == 3) return {0.70710678};
  if (n == 4) return {0.6869, 0.1678};
  if (n == 5) return {0.6647, 0.2412};
  if (n == 6) return {0.6431, 0.2806, 0.0875};

  scratch<double> a = sw_normal_scores(n);
  const std::span<const double> inner = std::span(a).subspan(1);
  const double inner_ss = 8 * vec_dot(inner, inner);
  const double m = n <= sw_largest_small ? n - 1 : n;
  const double first_squared =
      (6 * m + 7) / (6 * m + 13) *
      std::exp((1 + (m - 2) * std::log(m + 1) - (m - 1) * std::log(m + 2)) / 2);
  const double first_ss = inner_ss / (1 / first_squared - 2);
  const double norm = std::sqrt(inner_ss + 2 * first_ss);
  for (double& weight : a) weight *= 2 / norm;
  a[0] = std::sqrt(first_ss) / norm;
  return a;
}

// (1 - W)^lambda is nearly normal; lambda, its mean and its deviation are fitted in log n.
double sw_p_value_by_power(double w, int n) {
  const auto upper_tail = [w](double lambda, double log_mean, double log_sd) {
    return prb_normal_upper((std::pow(1 - w, lambda) - std::exp(log_mean)) / std::exp(log_sd));
  };
  if (n <= sw_largest_small) {
    const double u = std::log(n) - 3;
    return upper_tail(polynomial(u, {0.118898, 0.133414, 0.327907}),
                      polynomial(u, {-0.37542, -0.492145, -1.124332, -0.199422}),
                      polynomial(u, {-3.15805, 0.729399, 3.01855, 1.558776}));
  }
  const double u = std::log(n) - 5;
  return upper_tail(
      polynomial(u, {0.480385, 0.318828, 0, -0.0241665, 0.00879701, 0.002989646}),
      polynomial(u, {-1.91487, -1.37888, -0.04183209, 0.1066339, -0.03513666, -0.01504614}),
      polynomial(
          u, {-3.73538, -1.015807, -0.331885, 0.1773538, -0.01638782, -0.03215018, 0.003852646}));
}

// The exact distribution for three numbers: 6 / pi (asin(sqrt(W)) - pi / 3).
double sw_p_value_of_three(double w) {
  return std::clamp(6 / std::numbers::pi * std::asin(std::sqrt(w)) - 2, 0.0, 1.0);
}

// For 4 to 6 numbers: from u = log((W - least W) / (1 - W)) to the same of an equally extreme
// sample of three.
double sw_logit_of_three(double u, int n) {
  constexpr double second_fit_from = 1.4;
  if (u < second_fit_from) {
    if (n == 4) return polynomial(u, {-1.26233, 1.87969, 0.0649583, -0.0475604, -0.0139682});
    if (n == 5) return polynomial(u, {-2.28135, 2.26186, 0, 0, -0.00865763});
    return polynomial(u, {-3.30623, 2.76287, -0.83484, 1.20857, -0.507590});
  }
  const double v = std::log(u);
  if (n == 4) return std::exp(polynomial(v, {-0.287696, 1.78953, -0.180114}));
  if (n == 5) return std::exp(polynomial(v, {-1.63638, 5.60924, -3.63738, 1.08439}));
  return std::exp(polynomial(v, {-5.991908, 21.04575, -24.58061, 13.78661, -2.835295}));
}

double sw_p_value(double w, double least_w, int n) {
  if (w >= 1) return 1;
  if (n > sw_largest_tabulated) return sw_p_value_by_power(w, n);
  if (w <= least_w) return 0;
  if (n == 3) return sw_p_value_of_three(w);

  constexpr double fitted_from[] = {-3.8, -3.0, -1.0}, fitted_to[] = {8.6, 5.8, 5.4};
  constexpr double least_w_of_three = 0.75;
  const double u = std::log((w - least_w) / (1 - w));
  if (u < fitted_from[n - 4]) return 0;
  if (u > fitted_to[n - 4]) return 1;
  const double odds = std::exp(sw_logit_of_three(u, n));
  return sw_p_value_of_three((odds + least_w_of_three) / (1 + odds));
}

// ---- Lilliefors.

// The approximation of Dallal and Wilkinson (1986), which scales a larger sample down to 100.
double lilliefors_p_value(double distance, int size) {
  constexpr double largest_fitted = 100;
  const double n = std::min<double>(size, largest_fitted);
  const double z = distance * std::pow(size / n, 0.49) * std::sqrt(n + 2.78019);
  const double log_p = polynomial(z, {-0.122119, 2.99587, -7.01256}) +
                       polynomial(1 / std::sqrt(n), {0, 0.974598, 1.67997});
  return std::min(1.0, std::exp(log_p));
}

// ---- K-squared.

// D'Agostino's (1970) normal deviate, from a Johnson S_U curve.
double skewness_deviate(double skewness, double n) {
  const double y = skewness * std::sqrt((n + 1) * (n + 3) / (6 * (n - 2)));
  const double beta2 =
      3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
  const double w2 = std::sqrt(2 * (beta2 - 1)) - 1;
  return std::asinh(y * std::sqrt((w2 - 1) / 2)) / std::sqrt(std::log(w2) / 2);
}

// Anscombe and Glynn's (1983) normal deviate, by the Wilson-Hilferty cube root.
double kurtosis_deviate(double kurtosis, double n) {
  const double mean = 3 * (n - 1) / (n + 1);
  const double variance = 24 * n * (n - 2) * (n - 3) / ((n + 1) * (n + 1) * (n + 3) * (n + 5));
  const double skew = 6 * (n * n - 5 * n + 2) / ((n + 7) * (n + 9)) *
                      std::sqrt(6 * (n + 3) * (n + 5) / (n * (n - 2) * (n - 3)));
  const double a = 6 + 8 * (2 + std::sqrt(skew * skew + 4)) / (skew * skew);
  const double x = (kurtosis - mean) / std::sqrt(variance);
  const double t = (1 - 2 / a) / (1 + x * std::sqrt(2 / (a - 4)));
  return (1 - 2 / (9 * a) - std::cbrt(t)) / std::sqrt(2 / (9 * a));
}

}  // namespace

// W = (sum of a[i] (x[n + 1 - i] - x[i]))^2 / sum of (x - mean)^2.
test_result shapiro_wilk_test(std::span<const double> sorted) {
  if (sorted.size() > sw_largest_sample) return lilliefors_test(sorted);
  const moments_record m = sta_vec_moments(sorted);
  if (!is_testable(m, 3)) return {};
  const scratch<double> a = sw_coefficients(m.n);
  double sum = 0;
  for (int i = 0; i < m.n / 2; ++i) sum += a[i] * (sorted[m.n - 1 - i] - sorted[i]);
  const double w = std::min(1.0, sum * sum / m.ss);
  return {w, sw_p_value(w, a[0] * a[0] * m.n / (m.n - 1), m.n)};
}

test_result lilliefors_test(std::span<const double> sorted) {
  const moments_record m = sta_vec_moments(sorted);
  if (!is_testable(m, 5)) return {};
  const double sd = m.sd();
  scratch<double> probabilities(m.n);
  std::ranges::transform(sorted, probabilities.begin(),
                         [&](double x) { return 1 - prb_normal_upper((x - m.mean) / sd); });
  const double distance = uniform_distance(probabilities);
  return {distance, lilliefors_p_value(distance, m.n)};
}

test_result k_squared_test(double skewness, double kurtosis, int size) {
  constexpr int fewest = 8;
  if (size < fewest) return {};
  const double z1 = skewness_deviate(skewness, size), z2 = kurtosis_deviate(kurtosis, size);
  const value k_squared = val_number_or_missing(z1 * z1 + z2 * z2);
  return {k_squared, prb_chi2_upper(k_squared, 2)};
}

}  // namespace durvomat
