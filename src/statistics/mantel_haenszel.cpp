#include "statistics/mantel_haenszel.h"

#include <algorithm>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/matrix.h"
#include "runtime/table.h"
#include "statistics/pearson_test.h"

namespace durvomat {
namespace {

constexpr int cells_of_a_stratum = 4;

struct stratum {
  double a = 0, b = 0, c = 0, d = 0;

  double events() const { return a + b; }
  double total() const { return a + b + c + d; }
};

struct odds_ratio {
  value estimate = val_missing_value;
  value log_se = val_missing_value;  // the standard error of its logarithm

  bool has_interval() const { return val_is_number(estimate) && val_is_number(log_se); }
};

scratch<stratum> read_strata(const array_handle& data) {
  if (data.cols != cells_of_a_stratum) {
    err_raise(error_code::general, "Input table must have four columns");
  }
  const matrix m = mat_from_array(data);
  if (!std::ranges::all_of(m.cells(), val_is_number)) err_raise(error_code::mixed_data, "data");
  if (std::ranges::min(m.cells()) < 0) err_raise(error_code::invalid_value, "data values");
  scratch<stratum> strata;
  for (int i = 0; i < m.rows(); ++i) {
    strata.push_back({m(i, 0), m(i, 1), m(i, 2), m(i, 3)});
    if (strata.back().total() == 0) err_raise(error_code::general, "too many zero counts");
  }
  return strata;
}

stratum pooled(std::span<const stratum> strata) {
  stratum sum;
  for (const stratum& s : strata) sum = {sum.a + s.a, sum.b + s.b, sum.c + s.c, sum.d + s.d};
  return sum;
}

// ad / bc, with Woolf's variance 1/a + 1/b + 1/c + 1/d.
odds_ratio odds_ratio_of(const stratum& s) {
  if (std::min({s.a, s.b, s.c, s.d}) == 0) return {};
  return {s.a * s.d / s.b / s.c, std::sqrt(1 / s.a + 1 / s.b + 1 / s.c + 1 / s.d)};
}

// R / S, the sums of ad / n and bc / n. With P = (a + d) / n and Q = (b + c) / n the variance of
// Robins, Breslow and Greenland is (sum PR / R^2 + sum (PS + QR) / RS + sum QS / S^2) / 2.
odds_ratio common_odds_ratio(std::span<const stratum> strata) {
  double sum_r = 0, sum_s = 0, sum_pr = 0, sum_mixed = 0, sum_qs = 0;
  for (const stratum& t : strata) {
    const double n = t.total();
    const double r = t.a * t.d / n, s = t.b * t.c / n, p = (t.a + t.d) / n, q = (t.b + t.c) / n;
    sum_r += r;
    sum_s += s;
    sum_pr += p * r;
    sum_mixed += p * s + q * r;
    sum_qs += q * s;
  }
  if (sum_s == 0) return {};
  if (sum_r == 0) return {.estimate = 0};
  const double variance =
      (sum_pr / (sum_r * sum_r) + sum_mixed / (sum_r * sum_s) + sum_qs / (sum_s * sum_s)) / 2;
  return {sum_r / sum_s, std::sqrt(variance)};
}

// Woolf's test: the sum of ((ln OR - L) / SE)^2 about L, the mean of ln OR weighted by 1 / SE^2.
chi_squared_test homogeneity(std::span<const odds_ratio> ratios) {
  const int df = static_cast<int>(ratios.size()) - 1;
  if (!std::ranges::all_of(ratios, &odds_ratio::has_interval)) return {.df = df};
  double weights = 0, weighted_logs = 0;
  for (const odds_ratio& r : ratios) {
    const double weight = 1 / (r.log_se * r.log_se);
    weights += weight;
    weighted_logs += weight * std::log(r.estimate);
  }
  double statistic = 0;
  for (const odds_ratio& r : ratios) {
    const double z = (std::log(r.estimate) - weighted_logs / weights) / r.log_se;
    statistic += z * z;
  }
  return {statistic, df};
}

// The sum of a - E(a) over the root of the sum of the hypergeometric variances. A stratum of one
// observation says nothing about association.
value association_z(std::span<const stratum> strata) {
  double excess = 0, variance = 0;
  for (const stratum& s : strata) {
    const double n = s.total();
    if (n <= 1) continue;
    excess += (s.a * s.d - s.b * s.c) / n;
    variance += (s.a + s.b) * (s.c + s.d) * (s.a + s.c) * (s.b + s.d) / (n * n * (n - 1));
  }
  return variance > 0 ? excess / std::sqrt(variance) : val_missing_value;
}

void add_ratio(table& result, cell name, double events, const odds_ratio& r) {
  const auto limit = [&](double z) {
    return r.has_interval() ? r.estimate * std::exp(z * r.log_se) : val_missing_value;
  };
  result.add_row({name, events, r.estimate, r.log_se, limit(-prb_z_95), limit(prb_z_95)});
}

}  // namespace

array_ptr chisquare_mantel_haenszel(const array_handle& data) {
  const scratch<stratum> strata = read_strata(data);

  table result({"Strata", "Events", "OddsRatio", "SE(lnOR)", "95%", "C Int"});
  scratch<odds_ratio> ratios;
  for (const stratum& s : strata) {
    ratios.push_back(odds_ratio_of(s));
    add_ratio(result, ratios.size(), s.events(), ratios.back());
  }
  if (strata.size() > 1) {
    const stratum all = pooled(strata);
    add_ratio(result, "Crude OddsR:", all.events(), odds_ratio_of(all));
    add_ratio(result, "M-H OddsR:", all.events(), common_odds_ratio(strata));
    const chi_squared_test woolf = homogeneity(ratios);
    result.add_row({"Homog test:", woolf.df, "df, Chisq:", woolf.statistic, "p-value:", woolf.p()});
  }
  const value z = association_z(strata);
  const value statistic = val_is_number(z) ? z * z : val_missing_value;
  result.add_row({"M-H test:", 1, "df, ChiSq:", statistic, "p-value:", prb_z_two_sided(z)});
  return result.to_array();
}

}  // namespace durvomat
