// km: Kaplan-Meier survival curves, their quartiles, and the logrank and Peto tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/axis.h"
#include "numeric/distributions.h"
#include "numeric/lu.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "statistics/level_limit.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr double least_tail = 2e-6;     // of a level that the chi-square quantile can resolve
constexpr double weight_slack = 0.001;  // so that a computed 2.9995 counts as 3

enum class curve_kind { none = 0, survival = 1, hazard = 2 };

struct km_options {
  int time_column, status_column, group_column, weight_column;
  std::vector<value> fail, censor;
  std::optional<std::string> title;
  bool return_data;
  double confidence;
  curve_kind curve;
};

km_options read_options(const array_handle& data) {
  km_options options{
      .time_column = arg_column("ycolumn", data, 1),
      .status_column = arg_column("status", data, 2),
      .group_column = arg_column("group", data, no_column),
      .weight_column = arg_column("weight", data, no_column),
      .fail = arg_value_list("fail", any_count),
      .censor = arg_value_list("censor", any_count),
      .title = arg_text("title"),
      .return_data = arg_switch("data"),
      .confidence = arg_real("confidence", default_confidence),
      .curve = arg_enum("sc", curve_kind::hazard),
  };
  arg_end();
  if (options.status_column > data.cols) err_raise(error_code::qualifier_value, "status");
  if (options.confidence < least_tail || options.confidence > 1 - least_tail) {
    options.confidence = default_confidence;
  }
  return options;
}

// ---- The cases.

enum class outcome { failure, censored, unusable };

outcome outcome_of(value status, const km_options& options) {
  if (options.fail.empty() && options.censor.empty()) {
    return status == 1 ? outcome::failure : status == 0 ? outcome::censored : outcome::unusable;
  }
  const auto is_status = [status](value listed) { return val_compare(listed, status) == 0; };
  if (std::ranges::any_of(options.fail, is_status)) return outcome::failure;
  if (std::ranges::any_of(options.censor, is_status)) return outcome::censored;
  if (val_is_missing(status)) return outcome::unusable;
  if (options.fail.empty()) return outcome::failure;
  return options.censor.empty() ? outcome::censored : outcome::unusable;
}

// The number of cases that a row stands for; 0 when the cell gives none.
double case_weight(value weight) {
  if (!val_is_number(weight)) return 0;
  if (weight < 0) err_raise(error_code::general, "Invalid negative weight values");
  return std::trunc(weight + weight_slack);
}

struct survival_case {
  int group;  // from 0
  double time;
  bool failed;
  double weight;
};

struct survival_sample {
  scratch<survival_case> cases;  // in time order; times that compare equal have been made equal
  scratch<value> group_values;
  scratch<double> group_sizes;

  int groups() const { return static_cast<int>(group_values.size()); }
};

survival_sample km_prepare(const array_handle& data, const km_options& options) {
  scratch<value> times = arr_column(data, options.time_column);
  scratch<value> groups = arr_column_or(data, options.group_column, 1);
  const scratch<value> statuses = arr_column(data, options.status_column);
  const scratch<value> weights = arr_column_or(data, options.weight_column, 1);

  survival_sample sample;
  std::size_t kept = 0;
  for (int i = 0; i < data.rows; ++i) {
    err_check_interrupt();
    const double weight = case_weight(weights[i]);
    const outcome end = outcome_of(statuses[i], options);
    if (weight == 0 || end == outcome::unusable) continue;
    if (!val_is_number(times[i]) || val_is_missing(groups[i])) continue;
    sample.cases.push_back(
        {.group = 0, .time = 0, .failed = end == outcome::failure, .weight = weight});
    times[kept] = times[i];
    groups[kept++] = groups[i];
  }
  if (kept == 0) err_raise(error_code::insufficient_rows);

  const levels time_levels = vec_levels(std::span(times).first(kept));
  const levels group_levels = vec_levels(std::span(groups).first(kept));
  sample.group_values = group_levels.values;
  if (sample.groups() == 1) sample.group_values[0] = 1;
  sample.group_sizes.assign(sample.groups(), 0);
  for (std::size_t i = 0; survival_case & c : sample.cases) {
    c.time = time_levels.values[time_levels.of_row[i] - 1];
    c.group = group_levels.of_row[i++] - 1;
    sample.group_sizes[c.group] += c.weight;
  }
  std::ranges::sort(sample.cases, {}, &survival_case::time);
  return sample;
}

using case_span = std::span<const survival_case>;

// Removes from the front of the cases those that share the first one's member, and returns them.
case_span take_run(case_span& cases, auto member) {
  const auto end = std::ranges::find_if(
      cases, [&](const survival_case& c) { return c.*member != cases.front().*member; });
  const case_span run(cases.begin(), end);
  cases = cases.subspan(run.size());
  return run;
}

struct tally {
  double cases = 0, failures = 0;
};

tally count_cases(case_span cases) {
  tally sum;
  for (const survival_case& c : cases) {
    sum.cases += c.weight;
    if (c.failed) sum.failures += c.weight;
  }
  return sum;
}

// ---- The tests of equal survival.

// The failures in the groups at one time, under the hypothesis: of N at risk, n_k in group k, d
// fail. Their counts are hypergeometric, with mean n_k d / N and covariance
// (N n_k [j = k] - n_j n_k) d (N - d) / (N^2 (N - 1)).
struct risk_table {
  scratch<double> at_risk;  // n_k
  double total;             // N
};

// A weighted sum over the failure times of observed less expected failures, in every group but the
// last, and its covariance matrix.
//
// n_k sums the weights of the cases of group k that have yet to leave. So the sum over the times of
// v n_j n_k is gathered case by case as they leave, from the running sums of v n_j, and a time
// costs as much as there are groups, not their square.
class rank_test {
 public:
  explicit rank_test(int df) : score_(df), running_sums_(df), variance_(df, df) {}

  void add(const risk_table& risk, case_span tied, double failures, double weight) {
    const int df = variance_.rows();
    const double total = risk.total;
    const std::span at_risk = std::span(risk.at_risk).first(df);
    for (const survival_case& c : tied) {
      if (c.failed && c.group < df) score_[c.group] += weight * c.weight;
    }
    vec_add_scaled(score_, -weight * failures / total, at_risk);
    if (total <= 1) return;
    const double v =
        weight * weight * failures * (total - failures) / (total * total * (total - 1));
    vec_add_scaled(running_sums_, v, at_risk);
    for (int k = 0; k < df; ++k) variance_(k, k) += v * at_risk[k] * (total - at_risk[k]);
  }

  // For every case, once its time has been added.
  void leave(const survival_case& c) {
    if (c.group == variance_.rows()) return;
    for (int j = 0; j < variance_.rows(); ++j) {
      if (j != c.group) variance_(j, c.group) -= c.weight * running_sums_[j];
    }
  }

  double chi_square() const { return vec_dot(score_, arr_mul_vec(mat_inverse(variance_), score_)); }

 private:
  scratch<double> score_, running_sums_;
  matrix variance_;
};

struct equality_tests {
  int df;
  double logrank, peto;
};

// The logrank test weights every time by 1, Peto's by the pooled survival just after it.
equality_tests test_equality(const survival_sample& sample) {
  const int df = sample.groups() - 1;
  rank_test logrank(df), peto(df);
  risk_table risk{sample.group_sizes, count_cases(sample.cases).cases};
  double pooled_survival = 1;
  for (case_span rest = sample.cases; !rest.empty();) {
    err_check_interrupt();
    const case_span tied = take_run(rest, &survival_case::time);
    const tally here = count_cases(tied);
    if (here.failures > 0) {
      for (const survival_case& c : tied) {
        if (c.failed) pooled_survival *= (risk.total - c.weight) / risk.total;
      }
      logrank.add(risk, tied, here.failures, 1);
      peto.add(risk, tied, here.failures, pooled_survival);
    }
    for (const survival_case& c : tied) {
      risk.at_risk[c.group] -= c.weight;
      logrank.leave(c);
      peto.leave(c);
    }
    risk.total -= here.cases;
  }
  return {df, logrank.chi_square(), peto.chi_square()};
}

// ---- The curves.

struct curve_point {
  double time, next_time;  // equal at the last point
  double at_risk, failures;
  double survival, standard_error;
  int rows;  // of the data that end here
};

struct group_curve {
  value group;
  tally count;
  scratch<curve_point> points;
};

// The product-limit estimate S = prod (1 - d / n), and Greenwood's variance
// S^2 sum d / (n (n - d)).
scratch<curve_point> product_limit(case_span cases, double size) {
  scratch<curve_point> points;
  double at_risk = size, survival = 1, greenwood = 0;
  while (!cases.empty()) {
    const case_span tied = take_run(cases, &survival_case::time);
    const tally here = count_cases(tied);
    survival *= 1 - here.failures / at_risk;
    if (at_risk > here.failures) greenwood += here.failures / (at_risk * (at_risk - here.failures));
    points.push_back({.time = tied.front().time,
                      .next_time = (cases.empty() ? tied : cases).front().time,
                      .at_risk = at_risk,
                      .failures = here.failures,
                      .survival = survival,
                      .standard_error = survival * std::sqrt(greenwood),
                      .rows = static_cast<int>(tied.size())});
    at_risk -= here.cases;
  }
  return points;
}

std::vector<group_curve> km_estimate(const survival_sample& sample) {
  scratch<survival_case> cases = sample.cases;
  std::ranges::stable_sort(cases, {}, &survival_case::group);
  std::vector<group_curve> curves;
  for (case_span rest = cases; !rest.empty();) {
    const case_span group = take_run(rest, &survival_case::group);
    const tally count = count_cases(group);
    curves.push_back(
        {sample.group_values[group.front().group], count, product_limit(group, count.cases)});
  }
  return curves;
}

// When the curve first reaches the level; the middle of the step if it meets the level exactly.
value time_to_reach(std::span<const curve_point> points, double level) {
  for (const curve_point& point : points) {
    const int order = val_compare(point.survival, level);
    if (order <= 0) return order == 0 ? (point.time + point.next_time) / 2 : point.time;
  }
  return val_missing_value;
}

// Brookmeyer and Crowley's interval: the times at which a test does not reject S = 1/2.
value_range median_interval(std::span<const curve_point> points, value median, double critical) {
  value_range interval;
  if (val_is_number(median)) interval.include(median);
  for (const curve_point& point : points) {
    const double distance = point.survival - 0.5, error = point.standard_error;
    if (point.at_risk > point.failures && distance * distance <= critical * error * error) {
      interval.include(point.time);
    }
  }
  return interval;
}

// The fraction of those at risk who fail, over the time to the next point.
double hazard(const curve_point& point) {
  if (point.next_time == point.time) return val_missing_value;
  return point.failures / point.at_risk / (point.next_time - point.time);
}

// ---- The results.

table summary_table(const std::vector<group_curve>& curves, double confidence) {
  const double critical = prb_chi2_quantile(1 - confidence, 1);
  table result(
      {"Group", "size", "%Cen", "LQ", "Median", "UQ", format_fixed(confidence, 2), "Med CI"});
  for (const auto& [group, count, points] : curves) {
    const value lower_quartile = time_to_reach(points, 0.75);
    const value median = time_to_reach(points, 0.5);
    const value upper_quartile = time_to_reach(points, 0.25);
    const value_range interval = median_interval(points, median, critical);
    result.add_row({as_is(group), count.cases, 100 * (1 - count.failures / count.cases),
                    lower_quartile, median, upper_quartile,
                    val_is_number(lower_quartile) ? cell(interval.low) : cell(),
                    val_is_number(upper_quartile) ? cell(interval.high) : cell()});
  }
  return result;
}

void add_test_row(table& result, const equality_tests& tests, bool figures_only) {
  const value logrank_p = prb_chi2_upper(tests.logrank, tests.df);
  const value peto_p = prb_chi2_upper(tests.peto, tests.df);
  result.add_separator();
  if (figures_only) {
    result.add_row({tests.df, tests.logrank, logrank_p, {}, {}, {}, tests.peto, peto_p});
  } else {
    result.add_row({labelled("df:", tests.df), "Logrank:", tests.logrank, "p-value:", logrank_p,
                    "Peto:", tests.peto, labelled("p-value:", peto_p)});
  }
}

array_ptr curve_array(const std::vector<group_curve>& curves, curve_kind kind) {
  table result = table::blank(0, 5);
  for (const group_curve& curve : curves) {
    for (const curve_point& point : curve.points) {
      const std::vector<cell> row{as_is(curve.group), point.time,
                                  kind == curve_kind::hazard ? hazard(point) : point.survival,
                                  point.at_risk, point.standard_error};
      for (int i = 0; i < point.rows; ++i) result.add_row(row);
    }
  }
  return result.to_array();
}

}  // namespace

array_ptr km_cmd(const array_handle& data) {
  const km_options options = read_options(data);
  const survival_sample sample = km_prepare(data, options);
  check_level_pairs(sample.groups(), sample.groups());
  const std::vector<group_curve> curves = km_estimate(sample);

  table result = summary_table(curves, options.confidence);
  if (sample.groups() > 1) add_test_row(result, test_equality(sample), options.return_data);
  if (options.return_data) return result.body();

  out_putline();
  if (options.title) out_putline(*options.title);
  result.print();
  return options.curve == curve_kind::none ? nullptr : curve_array(curves, options.curve);
}

}  // namespace durvomat
