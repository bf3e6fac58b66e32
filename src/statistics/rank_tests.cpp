#include "statistics/rank_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/ranks.h"
#include "runtime/output.h"
#include "store/selection.h"

namespace durvomat {
namespace {

struct rank_test {
  std::array<value, 3> figures;  // the last is the p-value
  std::string text;              // the printed line up to the p-value
};

array_ptr present(const rank_test& test, bool return_data) {
  if (return_data) return arr_from_values(1, 3, test.figures);
  out_putline(test.text + ", p-value:" + val_format(test.figures.back()));
  return nullptr;
}

void require_groups(std::span<const int> columns) {
  if (columns.size() < 2) {
    err_raise(error_code::insufficient_columns, "at least 2 columns required");
  }
}

// The ratio I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) / (1 + d1 / (1 + d2 / (1 + ...))), by Lentz's
// method (Abramowitz and Stegun 26.5.8). The fraction converges quickly below the mean; above it,
// I_x(a, b) = 1 - I_(1 - x)(b, a).
double twoway_incomplete_beta(double x, double a, double b) {
  constexpr int max_terms = 10000;
  constexpr double precision = 1e-14, tiny = 1e-300;
  const bool mirrored = x > (a + 1) / (a + b + 2);
  if (mirrored) {
    std::swap(a, b);
    x = 1 - x;
  }
  const auto nonzero = [](double v) { return v == 0 ? tiny : v; };
  double fraction = 1, numerators = 1, denominators = 0;
  for (int term = 1; term <= max_terms; ++term) {
    const int m = term / 2;
    const double d =
        (term % 2 == 0 ? m * (b - m) : -(a + m) * (a + b + m)) * x / ((a + term - 1) * (a + term));
    numerators = nonzero(1 + d / numerators);
    denominators = 1 / nonzero(1 + d * denominators);
    fraction *= numerators * denominators;
    if (std::abs(numerators * denominators - 1) < precision) break;
  }
  const double log_beta = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
  const double tail = std::exp(a * std::log(x) + b * std::log1p(-x) - log_beta) / (a * fraction);
  return mirrored ? 1 - tail : tail;
}

// ---- One-way tests.

struct ranked_group {
  double size, rank_sum;
};

struct ranked_groups {
  scratch<ranked_group> groups;
  double size = 0, tie_sum = 0;
};

ranked_groups rank_together(const array_handle& data, std::span<const int> columns) {
  ranked_groups all;
  scratch<double> stack;
  for (const int j : columns) {
    const scratch<double> numbers = arr_numbers(data, j);
    if (numbers.empty()) err_raise(error_code::all_missing);
    stack.insert(stack.end(), numbers.begin(), numbers.end());
    all.groups.push_back({static_cast<double>(numbers.size()), 0});
  }
  const ranking ranked = sta_rank_column(stack, tie_rule::scaled);
  auto rank = ranked.ranks.begin();
  for (ranked_group& group : all.groups) {
    for (int i = 0; i < group.size; ++i) group.rank_sum += *rank++;
  }
  all.size = static_cast<double>(stack.size());
  all.tie_sum = ranked.tie_sum;
  return all;
}

// Wallace's (1959) approximation: H / (N - 1) is beta with the parameters (k - 1) f and (N - k) f,
// where f, a little off 1/2, gives it the exact variance.
value twoway_beta_pvalue(value h, const ranked_groups& all) {
  const double n = all.size, k = static_cast<double>(all.groups.size());
  if (!val_is_number(h) || n == k) return val_missing_value;
  double imbalance = -k * k / n;
  for (const ranked_group& group : all.groups) imbalance += 1 / group.size;
  const double v = 0.5 * n * (n + 1) * imbalance / ((k - 1) * (n - k));
  const double f = 0.5 - 0.6 * (n + 1) / (n - 1) / (n / (1 - v) + 1.2);
  const double x = std::clamp(h / (n - 1), 0.0, 1.0);
  return val_number_or_missing(twoway_incomplete_beta(1 - x, (n - k) * f, (k - 1) * f));
}

// W is the smaller rank sum; z = (W - n1 (N + 1) / 2) / sqrt(n1 n2 (N + 1) / 12), ties ignored.
rank_test wilcoxon_test(const ranked_groups& all) {
  constexpr int normal_from = 15, z_shown_from = 20;
  const auto [n1, w] = std::ranges::min(all.groups, {}, &ranked_group::rank_sum);
  const double n = all.size, n2 = n - n1, smaller = std::min(n1, n2);
  const double z = (w - n1 * (n + 1) / 2) / std::sqrt(n1 * n2 * (n + 1) / 12);
  const value p = smaller >= normal_from ? prb_z_two_sided(z) : twoway_beta_pvalue(z * z, all);
  rank_test test{{w, z, p}, "Wilcoxon rank sum test - W:" + val_format(w)};
  if (smaller >= z_shown_from) test.text += ", Zvalue:" + val_format(z);
  return test;
}

// H = (N - 1) * the share of the ranks' sum of squares that lies between the groups.
rank_test kruskal_wallis_test(const ranked_groups& all) {
  constexpr int chi_square_from_df = 7;
  const double n = all.size;
  double between = 0;
  for (const ranked_group& group : all.groups) {
    between += std::pow(group.rank_sum - group.size * (n + 1) / 2, 2) / group.size;
  }
  const double total = ((n * n - 1) * n - all.tie_sum) / 12;
  const value h = total > 0 ? (n - 1) * between / total : val_missing_value;

  const int df = static_cast<int>(all.groups.size()) - 1;
  const bool many = df >= chi_square_from_df;
  const value p = many ? prb_chi2_upper(h, df) : twoway_beta_pvalue(h, all);
  rank_test test{{h, static_cast<double>(df), p}, "Kruskal Wallis test - H:" + val_format(h)};
  if (many) test.text += ", df:" + std::to_string(df);
  return test;
}

// ---- Friedman's test.

// Each column's sum of the ranks that its cells have within their blocks of q rows.
scratch<double> block_rank_sums(const matrix& cells, int blocks, int q) {
  scratch<double> sums(cells.cols()), block;
  for (int b = 0; b < blocks; ++b) {
    err_check_interrupt();
    block.clear();
    for (int j = 0; j < cells.cols(); ++j) {
      const std::span<const double> part = cells.col(j).subspan(b * q, q);
      block.insert(block.end(), part.begin(), part.end());
    }
    if (!std::ranges::all_of(block, val_is_number)) {
      err_raise(error_code::mixed_data, "twoway non-parametric analysis");
    }
    const ranking ranked = sta_rank_column(block, tie_rule::scaled);
    for (std::size_t i = 0; i < block.size(); ++i) sums[i / q] += ranked.ranks[i];
  }
  return sums;
}

}  // namespace

array_ptr one_way_rank_test(const array_handle& data, std::span<const int> columns,
                            bool return_data) {
  require_groups(columns);
  const ranked_groups all = rank_together(data, columns);
  return present(columns.size() == 2 ? wilcoxon_test(all) : kruskal_wallis_test(all), return_data);
}

// With b blocks of k columns and q rows: 12 sum of (R - mean R)^2 / (b k q^2 (k q + 1)), ties
// ignored.
array_ptr friedman_test(const array_handle& data, std::span<const int> columns, int replicates,
                        bool return_data) {
  require_groups(columns);
  const int blocks = data.rows / replicates, df = static_cast<int>(columns.size()) - 1;
  const matrix cells = mat_from_columns(data, columns);
  const double b = blocks, k = df + 1, q = replicates;
  const double ss = sta_vec_moments(block_rank_sums(cells, blocks, replicates)).ss;
  const double chi_square = 12 * ss / (b * k * q * q * (k * q + 1));
  return present(
      {{chi_square, k - 1, prb_chi2_upper(chi_square, df)},
       "Friedman's test - Chi-square:" + val_format(chi_square) + ", df:" + std::to_string(df)},
      return_data);
}

}  // namespace durvomat
