// cbet: the conditional binomial exact test of a 2 x 2 table, and Upton's chi-squared.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "numeric/matrix.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "statistics/pearson_test.h"

namespace durvomat {
namespace {

// Of a cell, a margin, the total and the prior sample.
constexpr int count_limit = 16378;

// What is known of the probability theta of the first column; by the value of `case`.
enum class prior { none = 0, uniform = 1, sample = 2, given = 3 };
enum class tests { exact = 1, upton = 2, both = 3 };

struct cbet_options {
  prior knowledge;
  int tails;
  tests wanted;
  bool return_data;
  double theta = 0;
  int prior_size = 0;
};

cbet_options read_options() {
  cbet_options options{
      .knowledge = arg_enum("case", prior::given),
      .tails = arg_int("tail", 1, 2, 2),
      .wanted = tests{arg_int("test", 1, 3, static_cast<int>(tests::both))},
      .return_data = arg_switch("data"),
  };
  if (options.wanted != tests::upton && options.knowledge >= prior::sample) {
    const std::optional<double> theta = arg_real("theta");
    if (!theta || *theta < 0 || *theta > 1) err_raise(error_code::qualifier_value, "theta");
    options.theta = *theta;
    if (options.knowledge == prior::sample) {
      options.prior_size = arg_int("nsam", 2, count_limit, 0);
      if (options.prior_size == 0) err_raise(error_code::insufficient_arguments);
    }
  }
  arg_end();
  return options;
}

// ---- The table.

struct fourfold {
  int a, b, c, d;  // row by row

  int first_row() const { return a + b; }
  int second_row() const { return c + d; }
  int first_column() const { return a + c; }
  int second_column() const { return b + d; }
  int total() const { return a + b + c + d; }
};

fourfold read_table(const array_handle& data) {
  const matrix m = mat_from_array(data);
  if (!std::ranges::all_of(m.cells(), val_is_number)) {
    err_raise(error_code::invalid_value, "data values");
  }
  if (std::ranges::any_of(m.cells(), [](double v) { return v < 0 || v >= count_limit; })) {
    err_raise(error_code::out_of_range, "non-negative");
  }
  constexpr double nearly_whole = 0.001;
  const auto count = [&](int i, int j) { return static_cast<int>(m(i, j) + nearly_whole); };
  const fourfold t{count(0, 0), count(0, 1), count(1, 0), count(1, 1)};

  const auto [least, most] =
      std::minmax({t.first_row(), t.second_row(), t.first_column(), t.second_column()});
  if (most >= count_limit) err_raise(error_code::overflow, "sum of cell values too large");
  if (least == 0) err_raise(error_code::general, "margin value equal to zero");
  if (t.total() >= count_limit) err_raise(error_code::overflow, "margin value too large");
  return t;
}

// Whether chi-squared alone will do: one cell, or two, three or all four, are above a bound.
bool is_large(const fourfold& t) {
  constexpr std::array bounds{75, 150, 1500, 2500};
  std::array cells{t.a, t.b, t.c, t.d};
  std::ranges::sort(cells);
  return !std::ranges::equal(cells, bounds, std::ranges::less_equal{});
}

// ---- The exact test.

// ln 0!, ln 1!, ..., ln n!
scratch<double> log_factorials(int n) {
  scratch<double> table(n + 1);
  for (int k = 2; k <= n; ++k) table[k] = table[k - 1] + std::log(k);
  return table;
}

// ln C(n, x) for x = 0..n.
scratch<double> log_binomials(int n) {
  const scratch<double> f = log_factorials(n);
  scratch<double> row(n + 1);
  for (int x = 0; x <= n; ++x) row[x] = f[n] - f[x] - f[n - x];
  return row;
}

double common_probability(const fourfold& t, const cbet_options& options) {
  if (options.knowledge != prior::given) {
    return (options.prior_size * options.theta + t.first_column()) /
           (options.prior_size + t.total());
  }
  const double eps = val_tolerance_eps();  // keeps the logarithms finite
  return options.theta == 0 ? eps : options.theta == 1 ? 1 - eps : options.theta;
}

// For x = 0..N, the log probability of one sequence of N trials with x successes:
// theta^x (1 - theta)^(N - x), or with a prior its mean over theta ~ Beta(k + 1, s - k + 1), for k
// successes in the s trials of the table and the prior sample together.
scratch<double> log_sequence_probabilities(const fourfold& t, const cbet_options& options) {
  const int n = t.total();
  const double theta = common_probability(t, options);
  scratch<double> logs(n + 1);
  if (options.knowledge == prior::none || options.knowledge == prior::given) {
    for (int x = 0; x <= n; ++x) logs[x] = x * std::log(theta) + (n - x) * std::log1p(-theta);
    return logs;
  }
  const int s = n + options.prior_size, k = static_cast<int>(s * theta + 0.5);
  const scratch<double> f = log_factorials(n + s + 1);
  const auto log_beta = [&](int successes, int trials) {
    return f[successes] + f[trials - successes] - f[trials + 1];
  };
  for (int x = 0; x <= n; ++x) logs[x] = log_beta(k + x, s + n) - log_beta(k, s);
  return logs;
}

// The probability of the tables with these row totals whose difference of proportions is at least
// the observed one.
double exact_p_value(const fourfold& t, const cbet_options& options) {
  constexpr double tie_margin = 1e-8, negligible_log = -38;
  const int m1 = t.first_row(), m2 = t.second_row();
  const auto difference = [&](double x1, double x2) {
    const double d = x1 / m1 - x2 / m2;
    return options.tails == 2 ? std::abs(d) : d;
  };
  const double least_extreme = difference(t.a, t.c) - tie_margin;
  const scratch<double> ways1 = log_binomials(m1), ways2 = log_binomials(m2);
  const scratch<double> sequence = log_sequence_probabilities(t, options);

  double p = 0;
  for (int x1 = 0; x1 <= m1; ++x1) {
    err_check_interrupt();
    for (int x2 = 0; x2 <= m2; ++x2) {
      const double log_p = ways1[x1] + ways2[x2] + sequence[x1 + x2];
      if (log_p > negligible_log && difference(x1, x2) >= least_extreme) p += std::exp(log_p);
    }
  }
  return std::min(p, 1.0);
}

// Pearson's statistic times (N - 1) / N, which is (N - 1) (ad - bc)^2 over the four margins.
chi_squared_test cbet_upton_chi2(const fourfold& t) {
  const double cross = t.a * t.d - t.b * t.c;
  return {(t.total() - 1) * cross * cross / t.first_row() / t.second_row() / t.first_column() /
              t.second_column(),
          1};
}

// ---- The results.

std::string prior_text(const fourfold& t, const cbet_options& options) {
  if (options.knowledge == prior::none) return "without prior info., ";
  if (options.knowledge == prior::uniform) return "with uniform prior, ";
  std::string text = "with prior " + val_format(common_probability(t, options));
  if (options.knowledge == prior::sample) {
    text += " from sample size " + std::to_string(options.prior_size);
  }
  return text + ",";
}

struct cbet_results {
  std::optional<double> exact_p;
  std::optional<chi_squared_test> upton;
};

void print_results(const cbet_results& r, const fourfold& t, const cbet_options& options) {
  if (r.exact_p) {
    out_putline("Conditional Binomial " + prior_text(t, options) + std::to_string(options.tails) +
                " tail p-value : " + val_format(*r.exact_p));
  }
  if (r.upton) {
    out_putline("Upton's Chi-Squared : " + val_format(r.upton->statistic) +
                ", p-value : " + val_format(r.upton->p()));
  }
  out_putline();
}

array_ptr results_array(const cbet_results& r) {
  if (!r.upton) return arr_scalar(*r.exact_p);
  table result = table::blank(0, 2);
  if (r.exact_p) result.add_row({cell(), *r.exact_p});
  result.add_row({r.upton->statistic, r.upton->p()});
  return result.to_array();
}

}  // namespace

array_ptr cbet_cmd(const array_handle& data) {
  if (data.rows != 2 || data.cols != 2) {
    err_raise(error_code::general, "The input array must have 2 columns and 2 rows");
  }
  const cbet_options options = read_options();
  const fourfold t = read_table(data);

  cbet_results results;
  if (options.wanted == tests::exact || (options.wanted == tests::both && !is_large(t))) {
    results.exact_p = exact_p_value(t, options);
  }
  if (options.wanted != tests::exact) results.upton = cbet_upton_chi2(t);

  if (options.return_data) return results_array(results);
  print_results(results, t, options);
  return nullptr;
}

}  // namespace durvomat
