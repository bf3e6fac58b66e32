// ks: the Kolmogorov-Smirnov tests of one column of probabilities, and of two samples.
#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/column_pair.h"
#include "statistics/commands.h"
#include "statistics/test_result.h"
#include "statistics/uniform_distance.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr int largest_exact_sample = 25;

struct ks_options {
  int y_column;
  bool one_sample;
  int x_column = 2;
  bool return_data = false;
};

ks_options read_options(const array_handle& data) {
  ks_options options{
      .y_column = arg_column("ycolumn", data, 1),
      .one_sample = arg_switch("prob", data.cols == 1),
  };
  if (!options.one_sample) options.x_column = arg_column("xcolumn", data, options.x_column);
  options.return_data = arg_switch("data");
  arg_end();
  if (!options.one_sample && options.x_column == 2) require_second_column(data);
  return options;
}

// Kolmogorov's limit for z = sqrt(n) D: 2 (exp(-2 z^2) - exp(-8 z^2) + exp(-18 z^2) - ...). The
// series fails to settle only for a z so small that the answer is 1.
double limiting_p_value(double z) {
  constexpr int max_terms = 100;
  constexpr double of_previous = 0.001, of_sum = 1e-8;
  double sum = 0, previous = 0;
  for (int j = 1; j <= max_terms; ++j) {
    const double term = 2 * std::exp(-2 * j * j * z * z);
    sum += j % 2 == 1 ? term : -term;
    if (term <= of_previous * previous || term <= of_sum * sum) return std::min(sum, 1.0);
    previous = term;
  }
  return 1;
}

// x^k / k!
double power_over_factorial(double x, int k) {
  double product = 1;
  for (int i = 1; i <= k; ++i) product *= x / i;
  return product;
}

// Durbin's (1968) recursion, with t = n D: P(D_n < D) = q(n) n! / n^n, where q(i) is i^i / i! less
// the paths that cross a boundary while i <= 2 floor(t), and after that
// q(i) = sum over j <= 2t of (-1)^(j - 1) (2t - j)^j / j! q(i - j).
double exact_p_value(int n, double distance) {
  if (distance >= 1) return 0;
  const double t = n * distance;
  if (2 * t < 1) return 1;
  const int m = static_cast<int>(t), terms = static_cast<int>(2 * t);

  std::array<double, largest_exact_sample + 1> q{1};
  for (int i = 1; i <= n; ++i) {
    if (i <= 2 * m) {
      q[i] = power_over_factorial(i, i);
      for (int j = 0; j <= i - t; ++j) {
        q[i] -= 2 * t / (t + j) * power_over_factorial(t + j, j) *
                power_over_factorial(i - t - j, i - j);
      }
    } else {
      for (int j = 1; j <= terms; ++j) {
        q[i] += (j % 2 == 1 ? 1 : -1) * power_over_factorial(2 * t - j, j) * q[i - j];
      }
    }
  }
  return std::clamp(1 - q[n] / power_over_factorial(n, n), 0.0, 1.0);
}

test_result ks_one_sample(std::span<const double> sorted) {
  const int n = static_cast<int>(sorted.size());
  const double d = uniform_distance(sorted);
  return {d, n <= largest_exact_sample ? exact_p_value(n, d) : limiting_p_value(std::sqrt(n) * d)};
}

// The distribution functions are compared only after all values equal to the smallest have been
// passed in both samples.
test_result ks_two_sample(std::span<const double> a, std::span<const double> b) {
  if (a.empty() || b.empty()) return {};
  const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
  double d = 0;
  for (int i = 0, j = 0; i < na && j < nb;) {
    const double smallest = std::min(a[i], b[j]);
    while (i < na && a[i] == smallest) ++i;
    while (j < nb && b[j] == smallest) ++j;
    d = std::max(d, std::abs(i / na - j / nb));
  }
  return {d, limiting_p_value(std::sqrt(na * nb / (na + nb)) * d)};
}

}  // namespace

array_ptr ks_cmd(const array_handle& data) {
  const ks_options options = read_options(data);
  const scratch<double> y = vec_sorted_numbers(vec_arr(data, options.y_column));
  const test_result test =
      options.one_sample ? ks_one_sample(y)
                         : ks_two_sample(y, vec_sorted_numbers(vec_arr(data, options.x_column)));

  table result = table::blank(0, 2);
  result.add_row({"D:", test.statistic});
  result.add_row({"P:", test.p});
  if (options.return_data) return result.to_array(1, 2);
  out_putline("Kolmogorov-Smirnov Test");
  result.style.line_width = cmd_settings.line_width;
  result.print();
  return nullptr;
}

}  // namespace durvomat
