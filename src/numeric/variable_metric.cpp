#include "numeric/variable_metric.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/settings.h"

namespace durvomat {

bool ldl_factors::is_definite() const {
  return std::ranges::all_of(diagonal_, [](double d) { return d > 0; });
}

void ldl_factors::solve_lower(std::span<double> b) const {
  for (int j = 0; j < size(); ++j) {
    vec_add_scaled(b.subspan(j + 1), -b[j], lower_.col(j).subspan(j + 1));
  }
}

void ldl_factors::solve(std::span<double> b) const {
  solve_lower(b);
  for (int j = size() - 1; j >= 0; --j) {
    b[j] = b[j] / diagonal_[j] - vec_dot(b.subspan(j + 1), lower_.col(j).subspan(j + 1));
  }
}

// The t_0 .. t_n of `update` for a negative sigma. They are formed backward from a t_n that is not
// positive, so that rounding cannot change their sign.
scratch<double> ldl_factors::downdate_sums(double sigma, scratch<double> z, double margin) const {
  solve_lower(z);
  const auto term = [&](int j) { return diagonal_[j] > 0 ? z[j] * z[j] / diagonal_[j] : 0; };
  double last = 1 / sigma;
  for (int j = 0; j < size(); ++j) last += term(j);
  scratch<double> t(size() + 1, last > 0 ? margin / sigma : last);
  for (int j = size() - 1; j >= 0; --j) t[j] = t[j + 1] - term(j);
  return t;
}

// Fletcher and Powell's (1974) composite-t method: with L v = z, t_0 = 1 / sigma and
// t_j = t_(j-1) + v_j^2 / D_j, element D_j grows by the factor t_j / t_(j-1).
void ldl_factors::update(double sigma, scratch<double> z, double margin) {
  constexpr double large_growth = 4;  // beyond it the usual formula for L cancels
  if (size() == 1) {
    diagonal_[0] = std::max(diagonal_[0] + sigma * z[0] * z[0], 0.0);
    return;
  }
  if (sigma == 0) return;
  scratch<double> t =
      sigma < 0 ? downdate_sums(sigma, z, margin) : scratch<double>(size() + 1, 1 / sigma);
  for (int j = 0; j < size(); ++j) {
    const double v = z[j], d = diagonal_[j];
    const std::span column = lower_.col(j).subspan(j + 1), rest = std::span(z).subspan(j + 1);
    if (d == 0) {
      t[j + 1] = t[j];
      if (sigma < 0 || v == 0) continue;
      diagonal_[j] = v * v / t[j];  // the rank grows, and this column takes all that is left
      std::ranges::transform(rest, column.begin(), [v](double x) { return x / v; });
      return;
    }
    if (sigma > 0) t[j + 1] = t[j] + v * v / d;
    const double growth = t[j + 1] / t[j];
    diagonal_[j] *= growth;
    if (t[j + 1] == 0) return;
    const double beta = v / (d * t[j + 1]);
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const double before = rest[i];
      rest[i] -= v * column[i];
      column[i] =
          growth > large_growth ? column[i] / growth + beta * before : column[i] + beta * rest[i];
    }
  }
}

matrix ldl_factors::product() const {
  matrix scaled = lower_;
  for (int j = 0; j < size(); ++j) {
    for (double& x : scaled.col(j)) x *= diagonal_[j];
  }
  return arr_mul(scaled, mat_transpose(lower_));
}

namespace {

// What steps and differences in x are measured against.
double typical_size(double x) { return std::max(std::abs(x), 0.1); }

// Over a smaller share of that, a change of the function or its gradient is mostly rounding error.
constexpr double least_difference = 1e-7;

// The point reached, and the moves from it.
class search {
 public:
  search(const objective& f, std::span<double> x)
      : f_(f), x_(x), trial_(x.begin(), x.end()), value_(f(x)) {}

  double value() const { return value_; }

  bool is_central() const { return central_; }

  // After a failure: first to central differences, then to ever shorter ones.
  void refine_gradient() {
    if (central_) difference_ = std::max(difference_ / refinement, least_difference);
    central_ = true;
  }

  scratch<double> gradient() {
    scratch<double> g(x_.size());
    std::ranges::copy(x_, trial_.begin());
    for (std::size_t i = 0; i < x_.size(); ++i) g[i] = derivative(i);
    return g;
  }

  double relative_length(std::span<const double> s) const {
    double length = 0;
    for (std::size_t i = 0; i < x_.size(); ++i) {
      length = std::max(length, std::abs(s[i]) / typical_size(x_[i]));
    }
    return length;
  }

  // Moves downhill along s, trying the multiple alpha first. Returns the multiple moved; nothing
  // when only steps shorter than `least` were left.
  std::optional<double> move_along(std::span<const double> s, double alpha, double least) {
    const double start = value_;
    const double full = probe(s, alpha);
    if (accept(full)) return extend(s, alpha, start);
    const double moved = shorten(s, alpha, full, least);
    return moved > 0 && moved >= least ? std::optional(moved) : std::nullopt;
  }

 private:
  static constexpr double refinement = 10;

  // The difference is shortened as far as is needed to stay within bounds; 0 at the very edge.
  double derivative(std::size_t i) {
    const auto shifted = [&](double by) {
      trial_[i] = x_[i] + by;
      const double there = f_(trial_);
      trial_[i] = x_[i];
      return there;
    };
    for (double share = difference_; share >= least_difference; share /= refinement) {
      const double h = share * typical_size(x_[i]);
      const double ahead = shifted(h), behind = central_ ? shifted(-h) : value_;
      if (std::max(ahead, behind) < out_of_bounds) return (ahead - behind) / (central_ ? 2 * h : h);
    }
    return 0;
  }

  double probe(std::span<const double> s, double alpha) {
    std::ranges::copy(x_, trial_.begin());
    vec_add_scaled(trial_, alpha, s);
    return f_(trial_);
  }

  // Moves to the point last probed if its value is lower.
  bool accept(double probed) {
    if (!(probed < value_)) return false;
    value_ = probed;
    std::ranges::copy(trial_, x_.begin());
    return true;
  }

  // Doubles the distance moved until the value rises, or until the parabola through the last three
  // values has its minimum near.
  double extend(std::span<const double> s, double moved, double start) {
    for (bool near_minimum = false; !near_minimum; moved *= 2) {
      const double middle = value_, end = probe(s, moved);
      if (!accept(end)) break;
      near_minimum = 2 * middle <= start + end && 12 * middle < 5 * start + 7 * end;
    }
    return moved;
  }

  // After a step that failed with the value `full`: tries half of it, then the minimum of the
  // parabola through the three values, and so on. Returns the multiple moved, or 0.
  double shorten(std::span<const double> s, double alpha, double full, double least) {
    constexpr double least_factor = 0.1;
    while (alpha >= least && alpha > 0) {
      alpha /= 2;
      const double half = probe(s, alpha);
      if (accept(half)) return alpha;
      const double curvature = value_ + full - 2 * half;
      alpha *= curvature > 0 ? std::max(least_factor, 1 + 0.5 * (value_ - full) / curvature)
                             : least_factor;
      full = probe(s, alpha);
      if (accept(full)) return alpha;
    }
    return 0;
  }

  const objective& f_;
  std::span<double> x_;
  scratch<double> trial_;
  double value_;
  bool central_ = false;
  double difference_ = std::sqrt(val_tolerance_eps());  // as a share of the typical size
};

// A step of alpha s from a point with that gradient.
struct step_record {
  scratch<double> gradient;
  scratch<double> s;
  double slope;  // gradient . s
  double alpha = 0;
};

step_record descent_direction(const ldl_factors& hessian, scratch<double> gradient) {
  scratch<double> s(gradient.size());
  vec_add_scaled(s, -1, gradient);
  if (hessian.is_definite()) hessian.solve(s);
  const double slope = vec_dot(gradient, s);
  return {std::move(gradient), std::move(s), slope};
}

// Expects the same decrease as last time from a quadratic, but never goes beyond the Newton step.
double first_step(double last_decrease, double slope, bool central) {
  constexpr double least_central_step = 0.1;
  const double alpha = last_decrease > 0 ? std::min(-2 * last_decrease / slope, 1.0) : 1;
  return central ? std::max(alpha, least_central_step) : alpha;
}

// Makes the Hessian agree with the change of the gradient over the step: by the DFP formula when
// the function curved more than the Hessian said, else by BFGS. Each is two changes of rank one.
void learn_curvature(ldl_factors& hessian, const step_record& step, scratch<double> gradient) {
  const double slope_change = vec_dot(gradient, step.s) - step.slope;
  if (!(slope_change > 0)) return;
  if (step.alpha * step.slope + slope_change > 0) {
    const double d = step.alpha / (slope_change - step.alpha * step.slope);
    hessian.update(-d, step.gradient, val_tolerance_eps());
    vec_add_scaled(gradient, d * slope_change - 1, step.gradient);
    hessian.update(1 / (d * slope_change * slope_change), std::move(gradient));
  } else {
    hessian.update(1 / step.slope, step.gradient);
    vec_add_scaled(gradient, -1, step.gradient);
    hessian.update(1 / (step.alpha * slope_change), std::move(gradient));
  }
}

}  // namespace

minimisation minimise(const objective& f, std::span<double> x, ldl_factors& hessian,
                      int max_iterations) {
  const double tolerance = cmd_settings.tolerance;
  search point(f, x);
  std::optional<step_record> last_step;  // when there is one to learn from
  double last_decrease = 0;
  for (int iteration = 1;; ++iteration) {
    err_check_interrupt();
    scratch<double> gradient = point.gradient();
    if (last_step) learn_curvature(hessian, *last_step, gradient);
    last_step.reset();
    if (iteration >= max_iterations) return {iteration, false};

    step_record step = descent_direction(hessian, std::move(gradient));
    const double length = point.relative_length(step.s), before = point.value();
    const std::optional<double> moved =
        length > 0 && std::isfinite(length) && step.slope < 0
            ? point.move_along(step.s, first_step(last_decrease, step.slope, point.is_central()),
                               tolerance / length)
            : std::nullopt;
    if (moved) {
      step.alpha = *moved;
      if (*moved * length > least_difference) last_step = std::move(step);
      last_decrease = before - point.value();
    } else if (point.is_central() && length <= tolerance) {
      return {iteration, true};
    } else {
      point.refine_gradient();
    }
  }
}

}  // namespace durvomat
