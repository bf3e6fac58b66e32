// Maximum likelihood by Newton's method with Marquardt's damping.
//
// A step is b += inverse(I + lambda diag(I)) U, with the score U and the information I. lambda
// falls to a quarter after an accepted step and grows a hundredfold (from 0, to 1) after a step
// that lowers the likelihood. A model brings its likelihood, and a policy that says when to stop
// and what follows a rejected step.
#pragma once

#include <functional>
#include <limits>
#include <span>

#include "regression/model_data.h"
#include "runtime/output.h"

namespace durvomat {

inline constexpr double damping_decay = 0.25;

// A model at some coefficients. Where they are impossible the log-likelihood is not finite, and the
// rest is not looked at.
struct likelihood_point {
  double log_likelihood = -std::numeric_limits<double>::infinity();
  scratch<double> score;
  matrix information;  // only the upper triangle is read
};

using likelihood_function = std::function<likelihood_point(std::span<const double> b)>;

// Raises the model's error for an information matrix that is singular at that column (from 1).
using singular_handler = std::function<void(int column)>;

// Error 56 with the data column when it is one of the x columns, else error 45.
singular_handler reg_blame_x_column(const model_terms& terms);

// The first column (from 1) that depends on those before it; else 0.
int reg_dependent_column(const matrix& information);

// Error 45 when there is no handler.
matrix reg_invert_information(matrix information, const singular_handler& singular = {});

struct newton_state {
  scratch<double> b;
  double lambda = 0;
  int iteration = 1;  // at the end, the one that converged, or the limit + 1

  double log_likelihood = 0;  // of the last evaluation, accepted or not
  scratch<double> accepted_b;
  likelihood_point accepted;  // at accepted_b
};

// Every iteration evaluates the likelihood once and judges it. Its step is taken:
enum class step_timing {
  on_acceptance,     // after that, only when accepted, and before lambda falls
  closes_iteration,  // after that, always, and with the new lambda
  opens_iteration,   // before that; the start values are evaluated ahead of the first iteration
};

enum class after_rejection {
  go_back,  // to the last accepted coefficients
  restart,  // from b = 0; for step_timing::on_acceptance
  stop,     // with the last accepted coefficients; for refits
};

struct newton_policy {
  step_timing timing = step_timing::on_acceptance;
  after_rejection rejection = after_rejection::go_back;
  double tolerated_fall = 0;  // of the log-likelihood, before a step is rejected

  // For step_timing::opens_iteration: a first step that lowers the log-likelihood is kept, unless
  // it multiplies it by more than this, so that the way back could outlast the iterations.
  double worst_first_step = std::numeric_limits<double>::infinity();

  // From iteration `first_test` of a run on, the fit has converged when the log-likelihood has
  // settled and U' inverse(I) U, undamped, is at most its limit. Without that second test a step
  // that only the damping kept small would pass for the maximum.
  int first_test = 4;
  std::function<bool(double log_likelihood, double previous)> settled;
  std::function<double(double log_likelihood)> decrement_limit;

  // From iteration `first_perfect_test` on, a log-likelihood above this also ends the fit.
  double perfect_fit = std::numeric_limits<double>::infinity();
  int first_perfect_test = 4;

  // Whether the converging iteration still takes its step, if the likelihood rose, and is traced.
  bool final_step = false;

  singular_handler singular;
  std::function<void(const newton_state&)> trace = [](const newton_state& state) {
    out_iter_trace(state.b, state.log_likelihood);
  };
};

// The default policy, with both tests relative: the `tolerance` setting bounds the change of the
// log-likelihood as a share of itself, and U' inverse(I) U as a share of -2 log-likelihood, or of
// 1000 if that is less.
newton_policy reg_relative_policy();

// Iterates from state.b until the fit converges (true) or state.iteration passes the limit. A
// second run on the same state carries on its count and its lambda. Impossible start values are
// error 51.
bool reg_newton(newton_state& state, const likelihood_function& model, const newton_policy& policy,
                int limit);

// The same for a command's main fit: warning 301 when it does not converge.
void reg_maximise(newton_state& state, const likelihood_function& model,
                  const newton_policy& policy, int limit);

// The coefficients after at most `limit` iterations from b, undamped at first, without a warning.
scratch<double> reg_refit(std::span<const double> b, const likelihood_function& model,
                          const newton_policy& policy, int limit);

}  // namespace durvomat
