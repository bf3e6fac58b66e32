/*
 * Climbs to the maximum of a log-likelihood in a loop that evaluates a point, judges it against
 * the last accepted one, and then steps on or falls back. All progress lives in newton_state: `b`
 * is the point to try next, while `accepted_b` and `accepted` belong together and are where steps
 * start. The policy decides where in an iteration the step falls, what a rejection does and when
 * to stop. Singular information ends the run through an error, not a return value.
 */
#include "regression/newton.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/cholesky.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

constexpr double damping_growth = 100;
constexpr double heaviest_damping = 1e20;

// A pivot below this share of its diagonal element is the rounding error of the sums.
constexpr double least_pivot_share = 1e-13;

// U' inverse(I) U is the squared distance to the maximum in standard errors, so its limit must not
// grow with the rows as -2 log-likelihood does. At the default tolerance this allows a tenth of
// one.
constexpr double largest_deviance = 1000;

scratch<double> newton_step(const likelihood_point& at, double lambda,
                            const newton_policy& policy) {
  matrix damped = at.information;
  // The damping is a share of each diagonal element, so it follows the scale of the columns;
  // lambda 0 gives the plain step.
  for (int j = 0; j < damped.cols(); ++j) damped(j, j) *= 1 + lambda;
  return arr_mul_vec(reg_invert_information(std::move(damped), policy.singular), at.score);
}

void take_step(newton_state& state, const newton_policy& policy) {
  state.b = state.accepted_b;
  vec_add_scaled(state.b, 1, newton_step(state.accepted, state.lambda, policy));
}

// Must run before the next take_step, which overwrites the state.b that is saved here.
void accept(newton_state& state, likelihood_point at) {
  if (!std::isfinite(at.log_likelihood)) err_raise(error_code::overflow, "try scaling the data");
  state.accepted = std::move(at);
  state.accepted_b = state.b;
}

void reject(newton_state& state, const newton_policy& policy) {
  state.lambda = state.lambda > 0 ? std::min(state.lambda * damping_growth, heaviest_damping) : 1;
  // With on_acceptance the next iteration evaluates this same point again, and then steps from it
  // with the larger lambda.
  state.b = state.accepted_b;
  if (policy.rejection == after_rejection::restart) {
    std::ranges::fill(state.b, 0.0);
    // An empty point has log-likelihood -infinity, so judge has nothing to compare b = 0 with and
    // cannot reject it.
    state.accepted = {};
  }
}

enum class verdict { accepted, rejected, converged };

// Of the k-th iteration of a run; `previous` is not finite when nothing has been accepted yet.
verdict judge(const likelihood_point& at, double previous, int k, const newton_policy& policy) {
  const double now = at.log_likelihood;
  const bool comparable = std::isfinite(previous);
  // For an impossible first point `accepted` is no approval: it leads to accept, which raises the
  // error.
  if (!std::isfinite(now)) return comparable ? verdict::rejected : verdict::accepted;
  if (k >= policy.first_perfect_test && now > policy.perfect_fit) return verdict::converged;
  // An accepted point that is evaluated again after a rejection shows no change, and so looks
  // settled; the undamped decrement keeps it from passing for the maximum.
  if (k >= policy.first_test && comparable && policy.settled(now, previous)) {
    const double decrement = vec_dot(at.score, newton_step(at, 0, policy));
    return decrement <= policy.decrement_limit(now) ? verdict::converged : verdict::accepted;
  }
  // For a negative log-likelihood the factor sets a floor: from -100, a worst_first_step of 3 lets
  // the first step fall to -300. The default, infinity, puts the floor at -infinity.
  const double least =
      k > 1 ? previous - policy.tolerated_fall : previous * policy.worst_first_step;
  return now < least ? verdict::rejected : verdict::accepted;
}

}  // namespace

singular_handler reg_blame_x_column(const model_terms& terms) {
  return [terms](int column) {
    // With a constant, column 3 gives x = 2 and so x_columns[1]. The constant itself gives 0, and
    // an indicator column a number above x_count; neither has a data column to name.
    const int x = column - terms.constant;
    if (x < 1 || x > terms.x_count()) err_raise(error_code::singular_matrix, x);
    err_raise(error_code::singular_variable, terms.x_columns[x - 1]);
  };
}

int reg_dependent_column(const matrix& information) {
  matrix factor = information;
  const int failed = mat_cholesky(factor);
  // If the factorisation fails at column 4, only columns 1 to 3 of the factor are tested, and a
  // nearly dependent one among them is reported instead of 4. The squared diagonal of the factor
  // is the pivot.
  for (int j = 0; j < (failed ? failed - 1 : factor.cols()); ++j) {
    if (factor(j, j) * factor(j, j) < least_pivot_share * information(j, j)) return j + 1;
  }
  return failed;
}

matrix reg_invert_information(matrix information, const singular_handler& singular) {
  if (const int column = reg_dependent_column(information)) {
    if (singular) singular(column);
    err_raise(error_code::singular_matrix, column);
  }
  return mat_sym_inverse(std::move(information));
}

newton_policy reg_relative_policy() {
  const double tolerance = cmd_settings.tolerance;
  return {
      .settled = [=](double now,
                     double previous) { return std::abs(1 - now / previous) < tolerance; },
      .decrement_limit =
          [=](double now) { return tolerance * std::min(-2 * now, largest_deviance); },
  };
}

bool reg_newton(newton_state& state, const likelihood_function& model, const newton_policy& policy,
                int limit) {
  state.accepted = {};
  if (policy.timing == step_timing::opens_iteration) accept(state, model(state.b));
  // k counts within this run and state.iteration across runs, so a second run again waits for
  // first_test before it can settle, yet shares the limit with the first.
  for (int k = 1; state.iteration <= limit; ++k, ++state.iteration) {
    err_check_interrupt();
    if (policy.timing == step_timing::opens_iteration) take_step(state, policy);
    likelihood_point at = model(state.b);
    state.log_likelihood = at.log_likelihood;
    const double previous = state.accepted.log_likelihood;

    switch (judge(at, previous, k, policy)) {
      case verdict::converged:
        accept(state, std::move(at));
        if (policy.final_step) {
          if (state.log_likelihood > previous) take_step(state, policy);
          policy.trace(state);
        }
        return true;
      case verdict::accepted:
        accept(state, std::move(at));
        if (policy.timing == step_timing::on_acceptance) take_step(state, policy);
        state.lambda *= damping_decay;
        break;
      case verdict::rejected:
        reject(state, policy);
        if (policy.rejection == after_rejection::stop) return false;
        break;
    }
    if (policy.timing == step_timing::closes_iteration) take_step(state, policy);
    policy.trace(state);
  }
  return false;
}

void reg_maximise(newton_state& state, const likelihood_function& model,
                  const newton_policy& policy, int limit) {
  if (!reg_newton(state, model, policy, limit)) err_raise(warning_code::no_convergence, limit);
}

scratch<double> reg_refit(std::span<const double> b, const likelihood_function& model,
                          const newton_policy& policy, int limit) {
  newton_state state{.b = {b.begin(), b.end()}};
  reg_newton(state, model, policy, limit);
  return std::move(state.b);
}

}  // namespace durvomat
