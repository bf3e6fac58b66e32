// The constants are given to the digits that published results were computed with; a more exact
// 2 / pi or 1 / 3 would change the last printed figures.
#include "numeric/distributions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "numeric/polynomial.h"
#include "numeric/studentized_range.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

constexpr double half_pi = 1.5707963268;

// Hill's algorithm AS 66: two continued fractions. For any z but a NaN.
double normal_upper(double z) {
  constexpr double centre_limit = 1.28, tail_limit = 12.7;
  const double t = std::abs(z), y = t * t / 2;
  double tail = 0;
  if (t <= centre_limit) {
    double fraction = y + 2.62433121679 + 48.6959930692 / (y + 5.92885724438);
    fraction = y + 5.75885480458 - 29.8213557808 / fraction;
    tail = 0.5 - t * (0.398942280444 - 0.399903438504 * y / fraction);
  } else if (t <= tail_limit) {
    double fraction = t + 0.742380924027 + 30.789933034 / (t + 3.99019417011);
    fraction = t + 4.8385912808 - 15.1508972451 / fraction;
    fraction = t - 0.151679116635 + 5.29330324926 / fraction;
    fraction = t + 0.000398064794 + 1.98615381364 / fraction;
    tail = 0.398942280385 * std::exp(-y) / (t - 3.8052e-8 + 1.00000615302 / fraction);
  }
  return z < 0 ? 1 - tail : tail;
}

// ---- F.

// 1 + x a / b + x^2 a (a + 2) / (b (b + 2)) + ..., from the last of its terms down.
double ratio_series(int terms, int a, int b, double x) {
  double sum = 1;
  for (int k = terms - 2; k >= 0; --k) sum = 1 + sum * x * (a + 2 * k) / (b + 2 * k);
  return sum;
}

// The finite series for whole degrees of freedom (Abramowitz and Stegun 26.6.4, 26.6.5, 26.6.8).
double f_upper_series(int m, int n, double x) {
  constexpr double two_over_pi = 0.6366198;
  const double w = x * m / n, z = 1 / (1 + w), y = w * z;
  if (m % 2 == 0) return std::pow(z, n / 2.0) * ratio_series(m / 2, n, 2, y);
  if (n % 2 == 0) return 1 - std::pow(y, m / 2.0) * ratio_series(n / 2, m, 2, z);

  const double sin_cos = std::sqrt(w) * z;
  double theta = std::atan(std::sqrt(w));
  if (n >= 3) theta += sin_cos * ratio_series(n / 2, 2, 3, z);
  if (m >= 3) {
    double factor = sin_cos;
    for (int k = 2; k < n; k += 2) factor *= z * k / (k - 1);
    theta -= factor * ratio_series(m / 2, n + 1, 3, y);
  }
  return 1 - two_over_pi * theta;
}

// Paulson's approximation: the cube root of F is a ratio of two nearly normal variables.
double f_upper_paulson(int m, int n, double x) {
  constexpr double third = 0.33333333, ninth = 0.11111111;
  const double f = std::pow(x, third), g1 = ninth / (m / 2.0), g2 = ninth / (n / 2.0);
  return normal_upper(((1 - g2) * f + g1 - 1) / std::sqrt(g2 * f * f + g1));
}

double f_upper(int m, int n, double x) {
  constexpr int series_limit = 500, few_df = 5, many_df = 496;
  if (x < val_tolerance_eps()) return 1;
  if (m > series_limit - n) {
    if (m >= few_df && n >= few_df) return f_upper_paulson(m, n, x);
    (m < few_df ? n : m) = many_df;
  }
  return std::clamp(f_upper_series(m, n, x), 0.0, 1.0);
}

// ---- Chi-square.

// Hill and Pike, CACM algorithm 299: Q(df + 2) = Q(df) + a^(df / 2) exp(-a) / gamma(df / 2 + 1)
// with a = x / 2. For a large x the terms are formed in logarithms.
double chi2_upper_series(double x, int df) {
  constexpr double large_x = 35, inverse_root_pi = 0.564189583, log_root_pi = 0.572364943;
  const bool even = df % 2 == 0;
  const double a = x / 2, first = even ? 1 : 0.5, last = (df - 1) / 2.0;
  const double base = even ? std::exp(-a) : 2 * normal_upper(std::sqrt(x));
  double sum = 0;
  if (x > large_x) {
    const double log_a = std::log(a);
    double log_gamma = even ? 0 : log_root_pi;
    for (double z = first; z <= last; ++z) {
      log_gamma += std::log(z);
      sum += std::exp(log_a * z - a - log_gamma);
    }
    return base + sum;
  }
  double term = even ? 1 : inverse_root_pi / std::sqrt(a);
  for (double z = first; z <= last; ++z) {
    term *= a / z;
    sum += term;
  }
  return base + sum * std::exp(-a);
}

// df is a whole number, though perhaps too large for an int.
double chi2_upper(double x, double df) {
  constexpr double series_limit = 100, third = 0.333333333;
  if (x <= val_tolerance_eps()) return 1;
  if (df <= series_limit) return std::min(1.0, chi2_upper_series(x, static_cast<int>(df)));
  // Wilson and Hilferty: the cube root of x / df is nearly normal.
  return normal_upper((std::pow(x / df, third) + 2 / (9 * df) - 1) * std::sqrt(4.5 * df));
}

// Legendre's continued fraction for the upper incomplete gamma ratio, without its leading factor.
value incomplete_gamma_fraction(double x, double shape, int max_terms) {
  constexpr double overflow = 0x1p98;
  const double eps = val_tolerance_eps();
  double a = 1 - shape, b = a + x + 1;
  std::array<double, 4> pn{1, x, x + 1, x * b};  // the last two convergents
  double fraction = pn[2] / pn[3];
  for (int term = 1; term <= max_terms; ++term) {
    a += 1;
    b += 2;
    pn = {pn[2], pn[3], b * pn[2] - a * term * pn[0], b * pn[3] - a * term * pn[1]};
    if (pn[3] != 0) {
      const double next = pn[2] / pn[3];
      if (std::abs(fraction - next) <= eps * std::min(1.0, next)) return fraction;
      fraction = next;
    }
    if (std::abs(pn[2]) >= overflow) {
      for (double& element : pn) element /= overflow;
    }
  }
  return val_missing_value;
}

// One seven-term Taylor step of AS 91 from the estimate ch, where t is the shortfall in probability
// over twice the density and c = df / 2 - 1.
double chi2_taylor_step(double ch, double t, double c) {
  const double b = t / ch, a = t / 2 - b * c;
  const double s1 = polynomial(a, {210, 140, 105, 84, 70, 60}) / 420;
  const double s2 = polynomial(a, {420, 735, 966, 1141, 1278}) / 2520;
  const double s3 = polynomial(a, {210, 462, 707, 932}) / 2520;
  const double s4 = (polynomial(a, {252, 672, 1182}) + c * polynomial(a, {294, 889, 1740})) / 5040;
  const double s5 = (84 + 264 * a + c * (175 + 606 * a)) / 2520;
  const double s6 = polynomial(c, {120, 346, 127}) / 5040;
  return ch + t * (1 + t * s1 / 2 - b * c * polynomial(-b, {s1, s2, s3, s4, s5, s6}));
}

// Solves f(x) = p on [eps, hi] for a falling f. The trial point divides the bracket in the ratio of
// the misses at its ends, with a bisection whenever one end has moved three times running.
value solve_falling(auto f, double p, double hi, auto close_enough) {
  constexpr int patience = 3;
  constexpr double narrowest_bracket = 1e-9;
  double lo = val_tolerance_eps(), f_lo = f(lo), f_hi = f(hi);
  if (p >= f_lo) return 0;
  if (p <= f_hi) return val_missing_value;
  int lo_moves = 0, hi_moves = 0;
  while (true) {
    const bool stalled = lo_moves >= patience || hi_moves >= patience;
    const double x = stalled ? (lo + hi) / 2 : lo + (p - f_hi) * (hi - lo) / (f_lo - f_hi);
    const double f_x = f(x);
    if (close_enough(f_x) || hi - lo <= narrowest_bracket * hi) return x;
    if (f_x >= p) {
      lo = x;
      f_lo = f_x;
      ++lo_moves;
      hi_moves = 0;
    } else {
      hi = x;
      f_hi = f_x;
      ++hi_moves;
      lo_moves = 0;
    }
  }
}

}  // namespace

// Pike and Hill, CACM algorithm 291: Stirling's series, after gamma(x + 1) = x gamma(x) has moved
// the argument up to 7.
value prb_lgamma(double x) {
  constexpr double stirling_limit = 7, log_root_two_pi = 0.918938533204673;
  if (!val_is_number(x) || x <= val_tolerance_eps()) return val_missing_value;
  double product = 1;
  for (; x < stirling_limit; x += 1) product *= x;
  const double series = polynomial(
      1 / (x * x), {0.083333333333333, -0.002777777777778, 0.000793650793651, -0.000595238095238});
  return val_number_or_missing(-std::log(product) + (x - 0.5) * std::log(x) - x + log_root_two_pi +
                               series / x);
}

// Hastings' polynomial on [1, 2], and gamma(x + 1) = x gamma(x) elsewhere.
value prb_gamma(double x) {
  constexpr double largest = 34.844;
  if (!(x >= val_tolerance_eps() && x <= largest)) return val_missing_value;
  double factor = 1;
  while (x > 2) factor *= --x;
  if (x < 1) factor /= x++;
  return val_number_or_missing(factor *
                               polynomial(x - 1, {1, -0.5771017, 0.985854, -0.8764218, 0.8328212,
                                                  -0.5684729, 0.2548205, -0.0514993}));
}

// Bhattacharjee's algorithm AS 32: a continued fraction in the upper tail, else the power series.
value prb_incomplete_gamma(double x, double shape, double log_gamma) {
  constexpr int max_terms = 1'000'000;
  if (!val_is_number(x) || !val_is_number(shape) || !val_is_number(log_gamma) || x < 0 ||
      shape <= 0) {
    return val_missing_value;
  }
  if (x == 0) return 0;
  const double factor = std::exp(shape * std::log(x) - x - log_gamma);
  if (x > 1 && x >= shape) {
    const value fraction = incomplete_gamma_fraction(x, shape, max_terms);
    return val_is_number(fraction) ? val_number_or_missing(1 - factor * fraction) : fraction;
  }
  double sum = 1, term = 1;
  for (int k = 1; k <= max_terms; ++k) {
    term *= x / (shape + k);
    sum += term;
    if (term <= val_tolerance_eps()) return val_number_or_missing(sum * factor / shape);
  }
  return val_missing_value;
}

value prb_normal_upper(double z) { return val_is_number(z) ? normal_upper(z) : val_missing_value; }

value prb_f_upper(int df1, int df2, double x) {
  return df1 >= 1 && df2 >= 1 && val_is_number(x) ? f_upper(df1, df2, x) : val_missing_value;
}

value prb_chi2_upper(double x, int df) {
  return df >= 1 && val_is_number(x) ? chi2_upper(x, df) : val_missing_value;
}

value prb_t_two_sided(double t, int df) {
  return df >= 1 && val_is_number(t) ? f_upper(1, df, t * t) : val_missing_value;
}

value prb_z_two_sided(double z) {
  return val_is_number(z) ? 2 * normal_upper(std::abs(z)) : val_missing_value;
}

// The terms are formed in logarithms, since the first, (1 - p)^n, may underflow.
double prb_binomial_cdf::partial_sums::up_to(int k, int n, double p) {
  if (sums.empty()) {
    log_term = n * std::log1p(-p);
    sums.push_back(std::exp(log_term));
  }
  for (int i = static_cast<int>(sums.size()); i <= k; ++i) {
    log_term += std::log((n - i + 1) * p / (i * (1 - p)));
    sums.push_back(sums.back() + std::exp(log_term));
  }
  return std::min(1.0, sums[k]);
}

value prb_binomial_cdf::operator()(int k) {
  if (k < 0) return 0;
  if (k >= n_ || p_ == 0) return 1;
  if (!(p_ > 0 && p_ <= 1)) return val_missing_value;
  if (p_ == 1) return 0;
  if (k <= n_ * p_) return successes_.up_to(k, n_, p_);
  // Above the mean the other tail is the smaller one, unless p is too small to show in 1 - p.
  return 1 - p_ == 1 ? 1 : 1 - failures_.up_to(n_ - k - 1, n_, 1 - p_);
}

// Wichura's algorithm AS 241 in its seven-digit form: three rational approximations.
value prb_normal_quantile(double p) {
  constexpr double centre_limit = 0.425, far_tail = 5;
  const double tail = std::min(p, 1 - p), d = p - 0.5;
  if (!(tail > 0) || tail * tail == 0) return val_missing_value;
  if (std::abs(d) <= centre_limit) {
    const double r = 0.180625 - d * d;
    return d * polynomial(r, {3.3871327179F, 50.434271938F, 159.29113202F, 59.109374720F}) /
           polynomial(r, {1, 17.895169469F, 78.757757664F, 67.187563600F});
  }
  const double r = std::sqrt(-std::log(tail));
  const double z =
      r <= far_tail
          ? polynomial(r - 1.6, {1.4234372777F, 2.7568153900F, 1.3067284816F, 0.17023821103F}) /
                polynomial(r - 1.6, {1, 0.73700164250F, 0.12021132975F})
          : polynomial(r - 5, {6.6579051150F, 3.0812263860F, 0.42868294337F, 0.017337203997F}) /
                polynomial(r - 5, {1, 0.24197894225F, 0.012258202635F});
  return std::copysign(z, d);
}

// Hill, CACM algorithm 396: closed forms for 1 and 2 degrees of freedom, else a series in the far
// tail and an expansion about the normal quantile elsewhere.
value prb_t_quantile(double p, int df) {
  if (df < 1 || !(p > 0 && p < 1)) return val_missing_value;
  if (p == 0.5) return 0;
  const double n = df, both_tails = 2 * std::min(p, 1 - p);
  const auto with_sign = [p](double t) { return val_number_or_missing(p < 0.5 ? t : -t); };
  if (df == 1) return with_sign(1 / std::tan(both_tails * half_pi));
  if (df == 2) return with_sign(std::sqrt(2 / ((2 - both_tails) * both_tails) - 2));

  const double a = 1 / (n - 0.5), b = 48 / (a * a);
  double c = ((20700 * a / b - 98) * a - 16) * a + 96.36;
  const double d = std::sqrt(a * half_pi) * ((94.5 / (b + c) - 3) / b + 1) * n;
  double y = std::pow(d * both_tails, 2 / n);
  if (y <= a + 0.05) {
    const double inner = (n + 2) * ((n + 6) / (n * y) - 0.089 * d - 0.822) * 3;
    y = 1 / y + (n + 1) * ((0.5 / (n + 4) + 1 / inner) * y - 1) / (n + 2);
  } else {
    const value x = prb_normal_quantile(both_tails / 2);
    if (!val_is_number(x)) return val_missing_value;
    if (df < 5) c += 0.3 * (n - 4.5) * (x + 0.6);
    c += polynomial(x, {b, -2, -7, -5, 0.05 * d});
    y = ((polynomial(x * x, {94.5, 36, 6.3, 0.4}) / c - x * x - 3) / b + 1) * x;
    y = a * y * y;
    y = y <= 0.002 ? y + 0.5 * y * y : std::exp(y) - 1;
  }
  return with_sign(std::sqrt(n * y));
}

// Best and Roberts' algorithm AS 91: a first estimate, then Taylor steps on the incomplete gamma
// ratio.
value prb_chi2_quantile(double p, int df, value log_gamma) {
  constexpr double log_two = 0.6931471805;
  constexpr int max_steps = 50;
  const double eps = val_tolerance_eps();
  if (df < 1 || !(p >= eps && p <= 1 - eps)) return val_missing_value;
  if (!val_is_number(log_gamma)) return prb_quantile_search(p, df, 0, quantile_of::chi2_upper);

  const double lower = 1 - p, shape = df / 2.0, c = shape - 1;
  const double log_constant = log_gamma + shape * log_two;
  double ch = 0;
  if (df < -1.24 * std::log(lower)) {  // near 0
    ch = std::pow(lower * shape * std::exp(log_constant), 1 / shape);
    if (ch < eps) return ch;
  } else {  // Wilson and Hilferty, or the asymptotic form far in the tail
    const double variance = 0.222222 / df;
    ch = df * std::pow(prb_normal_quantile(lower) * std::sqrt(variance) + 1 - variance, 3);
    if (ch > 2.2 * df + 6) ch = -2 * (std::log(p) - c * std::log(ch / 2) + log_gamma);
  }
  // The ratio is itself good to eps only, so the steps may come to wander within that noise.
  for (int step = 0; step < max_steps; ++step) {
    const value reached = prb_incomplete_gamma(ch / 2, shape, log_gamma);
    if (!val_is_number(reached)) return val_missing_value;
    const double t = (lower - reached) * std::exp(log_constant + ch / 2 - c * std::log(ch));
    const double before = std::exchange(ch, chi2_taylor_step(ch, t, c));
    if (std::abs(before / ch - 1) <= eps) break;
  }
  return val_number_or_missing(ch);
}

value prb_quantile_search(double p, int a, int b, quantile_of tail) {
  constexpr double largest_chi2 = 500, largest_f = 6000;
  if (!val_is_number(p) || a < 1) return val_missing_value;
  const double tolerance = cmd_settings.tolerance;
  const auto relative = [=](double f) { return std::abs(f - p) <= std::max(f, p) * tolerance; };
  switch (tail) {
    case quantile_of::chi2_upper:
      return solve_falling([a](double x) { return chi2_upper(x, a); }, p, largest_chi2, relative);
    case quantile_of::f_upper:
      if (b < 1) break;
      return solve_falling([a, b](double x) { return f_upper(a, b, x); }, p, largest_f, relative);
    case quantile_of::studrange_lower:
      return prb_studrange_quantile(p, a, b);
  }
  return val_missing_value;
}

// The tail grows with d: doubling brackets the answer and bisection finds it.
value prb_poisson_quantile(double p, double c) {
  if (!val_is_number(p) || !val_is_number(c) || p >= 1) return val_missing_value;
  const auto enough = [=](double d) { return chi2_upper(c, d) >= p; };
  double lo = 2, hi = std::max(lo, std::trunc(c + 0.01));
  if (enough(lo)) return lo;
  while (!enough(hi)) lo = std::exchange(hi, 2 * hi);
  while (true) {
    const double middle = std::floor((lo + hi) / 2);
    if (middle == lo || middle == hi) return val_number_or_missing(hi);
    (enough(middle) ? hi : lo) = middle;
  }
}

}  // namespace durvomat
