#include "regression/cox_curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ranges>
#include <utility>

namespace durvomat {
namespace {

// A failure with this much of the risk, as a last lone one has, does not take the curve down to 0.
constexpr double whole_risk_set = 0.99999;

struct curve_point {
  int curve;
  double time;
  double survival;
};

// After each tie group, at the stratum's centre: Kalbfleisch and Prentice's product over the
// failures so far of (1 - e r)^(1 / e).
scratch<double> log_baseline(const cox_risk_sets& sets, const cox_rows& at) {
  scratch<double> logs;
  for (const cox_stratum& stratum : sets.strata) {
    double sum = 0;
    for (const tie_group& group : sets.groups_of(stratum)) {
      for (int i = group.first; i < group.first_censored; ++i) {
        const double e = at.risks[i], r = at.reciprocals[i];
        if (e * r < whole_risk_set) sum += e > 0 ? std::log1p(-e * r) / e : -r;
      }
      logs.push_back(sum);
    }
  }
  return logs;
}

// The risks in stratum k that a curve is the mean over: that of each row, or a single one.
scratch<double> curve_risks(const cox_risk_sets& sets, std::span<const double> b, int k,
                            std::span<const value> given, const curve_request& request) {
  const cox_stratum& stratum = sets.strata[k];
  const bool averaged =
      request.averaged && (given.empty() || !std::ranges::all_of(given, val_is_number));
  scratch<double> risks(averaged ? stratum.end - stratum.first : 1);
  for (int j = 0; j < sets.x.cols(); ++j) {
    const int column = request.column_of(k, j);
    if (column < std::ssize(given) && val_is_number(given[column])) {
      for (double& predictor : risks) predictor += b[j] * (given[column] - sets.centres(k, j));
    } else if (averaged) {
      vec_add_scaled(risks, b[j], sets.x.col(j).subspan(stratum.first, risks.size()));
    }
  }
  for (double& risk : risks) risk = std::exp(risk);
  return risks;
}

// The mean of exp(-H r) over the risks r, for cumulative hazards H that do not fall.
//
// A pass over the risks for every H would be quadratic in the rows, so one pass serves all H from
// T / 2 to T. With s = r - min r and d = 1 - H / T,
//   mean exp(-H s) = sum over k of P_k d^k,   P_k = mean exp(-T s) (T s)^k / k!.
// The P_k are Poisson probabilities and d <= 1/2, so the terms from the k-th on add less than 2^-k
// to a sum that is at least 1 / rows: the series is exact to rounding.
class mean_survival {
 public:
  explicit mean_survival(scratch<double> risks)
      : risks_(std::move(risks)), least_risk_(std::ranges::min(risks_)) {}

  double at(double hazard) {
    if (hazard == 0) return 1;
    const double best_survival = std::exp(-hazard * least_risk_);
    if (risks_.size() == 1 || best_survival == 0) return best_survival;
    if (hazard > top_) expand_at(2 * hazard);
    const double d = 1 - hazard / top_;
    double sum = 0;
    for (const double p : poisson_sums_ | std::views::reverse) sum = sum * d + p;
    return best_survival * sum / static_cast<double>(risks_.size());
  }

 private:
  static constexpr int terms = 72;
  static constexpr double negligible =
      1e-60;  // a row whose terms start below it has exp(-H s) < 1e-30

  void expand_at(double top) {
    err_check_interrupt();
    top_ = top;
    poisson_sums_.fill(0);
    for (const double risk : risks_) {
      const double mean = top * (risk - least_risk_);
      double p = std::exp(-mean);
      for (int k = 0; k < terms && p > negligible; ++k) {
        poisson_sums_[k] += p;
        p *= mean / (k + 1);
      }
    }
  }

  scratch<double> risks_;
  double least_risk_;
  double top_ = 0;
  std::array<double, terms> poisson_sums_{};
};

scratch<curve_point> survival_points(const cox_risk_sets& sets, const cox_solution& fit,
                                     const curve_request& request, int curves) {
  const scratch<double> baseline = log_baseline(sets, fit.rows);
  const int strata = static_cast<int>(sets.strata.size());
  scratch<curve_point> points;
  for (int c = 1; c <= curves; ++c) {
    scratch<value> given;
    for (int j = 1; request.values && j <= request.values->cols; ++j) {
      given.push_back(arr_get(*request.values, c, j));
    }
    for (int k = 0; k < strata; ++k) {
      mean_survival mean(curve_risks(sets, fit.all.b, k, given, request));
      const int number = request.joins_strata ? c : (c - 1) * strata + k + 1;
      const double start = request.joins_strata && k > 0 ? points.back().survival : 1;
      double survival = start;
      for (int g = sets.strata[k].first_group; g < sets.strata[k].end_group; ++g) {
        if (sets.groups[g].failures() > 0) survival = start * mean.at(-baseline[g]);
        points.push_back({number, sets.groups[g].time, survival});
      }
    }
  }
  return points;
}

// The share of the survivors that is lost in a unit of time since the point before.
double hazard_at(std::span<const curve_point> points, int i) {
  if (i == 0 || points[i - 1].curve != points[i].curve) return val_missing_value;
  const curve_point &before = points[i - 1], &now = points[i];
  const double exposure = (now.time - before.time) * before.survival;
  return exposure > 0 ? (before.survival - now.survival) / exposure : val_missing_value;
}

}  // namespace

array_ptr cox_survival_curves(const cox_risk_sets& sets, const cox_solution& fit,
                              const curve_request& request) {
  const int curves = request.values ? request.values->rows : 1;
  const std::int64_t rows = curves * std::ssize(sets.groups);
  // Made first, so that too long a result is refused before any work is done.
  array_ptr result = arr_filled(static_cast<int>(std::min<std::int64_t>(rows, INT32_MAX)), 3, 0);
  const scratch<curve_point> points = survival_points(sets, fit, request, curves);
  for (int i = 0; i < result->rows; ++i) {
    arr_put(*result, i + 1, 1, points[i].curve);
    arr_put(*result, i + 1, 2, points[i].time);
    arr_put(*result, i + 1, 3,
            val_number_or_missing(request.hazard ? hazard_at(points, i) : points[i].survival));
  }
  return result;
}

}  // namespace durvomat
