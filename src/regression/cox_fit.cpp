#include "regression/cox_fit.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "numeric/distributions.h"
#include "numeric/moments.h"

namespace durvomat {
namespace {

constexpr int no_case = -1;

// A log-likelihood above this means that the covariates put the failures in their exact order.
constexpr double perfect_log_likelihood = -0.25;

// From the last time to the first, so that each risk set is the one before it and one more group.
void sum_risks(const cox_model& model, std::span<const double> predictors, int left_out,
               cox_rows& at) {
  const cox_risk_sets& sets = model.sets;
  for (const cox_stratum& stratum : sets.strata) {
    double rest = 0;
    for (const tie_group& group : sets.groups_of(stratum) | std::views::reverse) {
      for (int i = group.first_censored; i < group.end; ++i) rest += at.risks[i];
      double tied = 0, failures = 0, rank = 0;
      for (int i = group.first; i < group.first_censored; ++i) {
        tied += at.risks[i];
        failures += sets.cases[i] != left_out;
      }
      for (int i = group.first; i < group.first_censored; ++i) {
        if (sets.cases[i] == left_out) continue;
        at.shares[i] = model.ties == tie_method::efron ? ++rank / failures : 1;
        at.reciprocals[i] = 1 / (rest + at.shares[i] * tied);
        at.log_likelihood += predictors[i] + std::log(at.reciprocals[i]);
      }
      rest += tied;
    }
  }
}

// The same pass for the sums of x e.
void average_over_risk_sets(const cox_risk_sets& sets, int j, cox_rows& at) {
  const std::span<const double> x = sets.x.col(j);
  const std::span<double> means = at.means.col(j);
  for (const cox_stratum& stratum : sets.strata) {
    double rest = 0;
    for (const tie_group& group : sets.groups_of(stratum) | std::views::reverse) {
      for (int i = group.first_censored; i < group.end; ++i) rest += x[i] * at.risks[i];
      double tied = 0;
      for (int i = group.first; i < group.first_censored; ++i) tied += x[i] * at.risks[i];
      for (int i = group.first, k = group.earlier_failures; i < group.first_censored; ++i, ++k) {
        means[k] = at.reciprocals[i] * (rest + at.shares[i] * tied);
      }
      rest += tied;
    }
  }
}

cox_rows evaluate(const cox_model& model, std::span<const double> b, int left_out = no_case) {
  const cox_risk_sets& sets = model.sets;
  const scratch<double> predictors = arr_mul_vec(sets.x, b), zeros(sets.rows());
  cox_rows at{0, zeros, zeros, zeros, matrix(sets.failures, sets.x.cols())};
  for (int i = 0; i < sets.rows(); ++i) {
    if (sets.cases[i] != left_out) at.risks[i] = std::exp(predictors[i]);
  }
  sum_risks(model, predictors, left_out, at);
  for (int j = 0; j < sets.x.cols(); ++j) average_over_risk_sets(sets, j, at);
  return at;
}

// Each row's risk times the baseline hazard that has built up by its time. A failure is exposed to
// only its share of the steps of its own group.
scratch<double> expected_counts(const cox_risk_sets& sets, const cox_rows& at) {
  scratch<double> expected(sets.rows());
  for (const cox_stratum& stratum : sets.strata) {
    double hazard = 0;
    for (const tie_group& group : sets.groups_of(stratum)) {
      double hazard_of_failures = hazard;
      for (int i = group.first; i < group.first_censored; ++i) {
        hazard += at.reciprocals[i];
        hazard_of_failures += at.shares[i] * at.reciprocals[i];
      }
      if (hazard == 0) continue;  // these rows are in no risk set, and their e may be infinite
      for (int i = group.first; i < group.end; ++i) {
        expected[i] = at.risks[i] * (i < group.first_censored ? hazard_of_failures : hazard);
      }
    }
  }
  return expected;
}

// With the expected counts A and the risk-set means E:
//   U = sum of (failed - A) x,   I = sum of A x x' - sum over the failures of E E'.
likelihood_point derivatives(const cox_risk_sets& sets, const cox_rows& at) {
  if (!std::isfinite(at.log_likelihood)) return {};
  scratch<double> counts = expected_counts(sets, at);
  matrix information = reg_weighted_crossprod(sets.x, counts);
  vec_add_scaled(information.cells(), -1, arr_crossprod(at.means).cells());
  if (!std::ranges::all_of(information.cells(), [](double v) { return std::isfinite(v); })) {
    return {};
  }
  for (int i = 0; i < sets.rows(); ++i) counts[i] = (at.shares[i] > 0) - counts[i];
  return {at.log_likelihood, arr_tmul_vec(sets.x, counts), std::move(information)};
}

likelihood_function partial_likelihood(const cox_model& model, int left_out = no_case) {
  return [&model, left_out](std::span<const double> b) {
    return derivatives(model.sets, evaluate(model, b, left_out));
  };
}

newton_policy cox_policy(const cox_model& model, after_rejection rejection) {
  newton_policy policy = reg_relative_policy();
  policy.rejection = rejection;
  policy.perfect_fit = perfect_log_likelihood;
  policy.first_perfect_test = 1;
  policy.final_step = true;
  policy.singular = model.singular;
  return policy;
}

bool is_only_failure_of_a_stratum(const cox_risk_sets& sets, int c) {
  const auto is_its_failure = [&](const tie_group& group) {
    return group.failures() > 0 && sets.cases[group.first] == c;
  };
  return std::ranges::any_of(sets.strata, [&](const cox_stratum& stratum) {
    return stratum.failures == 1 && std::ranges::any_of(sets.groups_of(stratum), is_its_failure);
  });
}

}  // namespace

cox_solution cox_fit(const cox_model& model, double lambda, int max_iterations) {
  newton_state state{.b = scratch<double>(model.sets.x.cols()), .lambda = lambda};
  reg_maximise(state, partial_likelihood(model), cox_policy(model, after_rejection::restart),
               max_iterations);

  // When the last iteration was a restart, nothing but b = 0 is left to describe.
  const bool restarted = !std::isfinite(state.accepted.log_likelihood);
  cox_rows rows = evaluate(model, restarted ? state.b : state.accepted_b);
  if (restarted) state.accepted = derivatives(model.sets, rows);
  return {{std::move(state.b), reg_invert_information(state.accepted.information, model.singular)},
          std::move(rows),
          state.iteration};
}

leave_out_refit cox_refits(const cox_model& model, std::span<const double> b, int iterations) {
  return [&model, b, iterations](int c) {
    if (is_only_failure_of_a_stratum(model.sets, c)) return scratch<double>();
    return reg_refit(b, partial_likelihood(model, c), cox_policy(model, after_rejection::stop),
                     iterations);
  };
}

value cox_proportionality(const cox_risk_sets& sets, const cox_rows& at, int j) {
  if (sets.failures < 2) return 1;
  scratch<double> ranks(sets.failures), residuals(sets.failures);
  for (const cox_stratum& stratum : sets.strata) {
    for (const tie_group& group : sets.groups_of(stratum)) {
      for (int i = group.first, k = group.earlier_failures; i < group.first_censored; ++i, ++k) {
        ranks[k] = (group.first + 1.0 + group.end) / 2 - stratum.first;
        residuals[k] = sets.x(i, j) - at.means(k, j);
      }
    }
  }
  const pair_moments_record pairs = sta_pair_moments(ranks, residuals);
  if (pairs.n <= 2 || pairs.ss_x == 0 || pairs.ss_y == 0) return val_missing_value;
  const double unexplained = 1 - pairs.r * pairs.r;
  if (unexplained <= 0) return 0;
  return prb_normal_upper(std::abs(pairs.r) * std::sqrt((pairs.n - 2) / unexplained));
}

}  // namespace durvomat
