// correlate: matrices of Pearson's, Spearman's or Kendall's correlations.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/ranks.h"
#include "runtime/arguments.h"
#include "runtime/groups.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/column_pair.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// The numbers are the values of `test` and the places in `titles`, so the three must change
// together.
enum class coefficient { pearson = 0, spearman = 1, kendall = 2 };
// What goes opposite the coefficients; the values are those of `p`.
enum class upper_triangle { coefficients = 0, counts = 1, p_values = 2 };

constexpr std::string_view titles[] = {"Pearson's Correlation", "Spearman's Rho Correlation",
                                       "Kendall's Tau Correlation"};

struct correlate_options {
  coefficient kind;
  std::vector<int> columns;
  upper_triangle upper;
  bool return_data;
  int by;
};

// `test` accepts 1 or 2 and defaults to 0, so Pearson is chosen by leaving it out. The braces
// evaluate their items in the order written, and arg_end comes after all of them.
correlate_options read_options(const array_handle& data) {
  correlate_options options{
      .kind = coefficient{arg_int("test", 1, 2, 0)},
      .columns = arg_columns("column", data),
      .upper = arg_enum("p", upper_triangle::p_values),
      .return_data = arg_switch("data"),
      .by = arg_column("by", data, no_column),
  };
  arg_end();
  return options;
}

struct correlation {
  value r;
  int pairs;
  // Stays missing where the coefficient exists but too few pairs are left for a test.
  value p = val_missing_value;
};

// ---- Pearson and Spearman.

// Pearson: F = r^2 (n - 2) / (1 - r^2) on 1 and n - 2 df. Spearman: z = r sqrt(n - 1).
value product_moment_p_value(const pair_moments_record& m, coefficient kind) {
  // A column without variation has no correlation.
  if (m.ss_x == 0 || m.ss_y == 0) return val_missing_value;
  // The columns hold ranks by now, so the moments already give Spearman's r. With r = 0.5 and n =
  // 17, z = 0.5 * 4 = 2.
  if (kind == coefficient::spearman) return prb_z_two_sided(m.r * std::sqrt(m.n - 1));
  // Must come before the next test: two points lie on a line, so r is 1 or -1 and would get a
  // p-value of 0 with no df left.
  if (m.n <= 2) return val_missing_value;
  // 1 - r^2 would be 0 or mere rounding error as a divisor.
  if (std::abs(m.r) >= 1 - val_tolerance_eps()) return 0;
  // For r = 0.6 and n = 18, F = 0.36 * 16 / 0.64 = 9 on 1 and 16 df.
  return prb_f_upper(1, m.n - 2, m.r * m.r * (m.n - 2) / (1 - m.r * m.r));
}

// ---- Kendall.

// Sums over the runs of t equal items.
struct tie_sums {
  double pairs = 0;     // t (t - 1) / 2
  double triples = 0;   // t (t - 1) (t - 2)
  double variance = 0;  // t (t - 1) (2t + 5)

  // A run of 1 adds nothing, so untied items need no special case; a run of 3 adds 3, 6 and 66. As
  // a double, t keeps the products from overflowing an int, which the last would do for t = 2000.
  void add_run(double t) {
    pairs += t * (t - 1) / 2;
    triples += t * (t - 1) * (t - 2);
    variance += t * (t - 1) * (2 * t + 5);
  }
};

// Equal keys must stand side by side, so `sorted` has to be in an order that groups them by `key`.
tie_sums ties_of(const auto& sorted, auto key) {
  tie_sums sums;
  for (std::size_t first = 0, end = 0; first < sorted.size(); first = end) {
    while (end < sorted.size() && key(sorted[end]) == key(sorted[first])) ++end;
    sums.add_run(static_cast<double>(end - first));
  }
  return sums;
}

// A merge sort that returns the number of pairs that were in strictly descending order.
double sort_counting_inversions(scratch<double>& y) {
  const std::size_t n = y.size();
  scratch<double> merged(n);
  std::size_t inversions = 0;
  // Bottom up: runs of 1, 2, 4 and so on are merged in pairs, and std::min cuts off the last pair
  // where the items run out.
  for (std::size_t run = 1; run < n; run *= 2) {
    for (std::size_t start = 0; start < n; start += 2 * run) {
      const std::size_t middle = std::min(start + run, n), end = std::min(middle + run, n);
      for (std::size_t left = start, right = middle, out = start; out < end; ++out) {
        // Strictly less, so equal items are taken from the left and tied pairs are not counted.
        const bool from_right = left == middle || (right < end && y[right] < y[left]);
        // The item passes everything still waiting in the left run, and each of those is larger.
        // For 3, 1, 2 the first pass counts 1 and gives 1, 3, 2; the second counts 1 more when 2
        // passes 3.
        if (from_right) inversions += middle - left;
        merged[out] = y[from_right ? right++ : left++];
      }
    }
    y.swap(merged);
  }
  return static_cast<double>(inversions);
}

// Tau-b = S / sqrt(pairs untied in x * pairs untied in y), with S = concordant - discordant pairs.
// Knight's method: in the order of (x, y), the discordant pairs are the inversions of y.
// The p-value is one normal tail, with Kendall's variance for ties and a continuity correction.
correlation correlate_kendall_tau(scratch<number_pair> points) {
  const int n = static_cast<int>(points.size());
  if (n == 0) return {0, 0};
  // Within equal x the y ascend, so pairs tied in x add no inversions.
  std::ranges::sort(points);
  scratch<double> y(n);
  std::ranges::transform(points, y.begin(), &number_pair::y);
  // Also leaves y sorted, which ties_of needs for in_y below.
  const double discordant = sort_counting_inversions(y);

  tie_sums all;
  all.add_run(n);
  const tie_sums in_x = ties_of(points, [](number_pair p) { return p.x; });
  const tie_sums in_y = ties_of(y, std::identity{});
  const tie_sums in_both = ties_of(points, std::identity{});
  const double untied_x = all.pairs - in_x.pairs, untied_y = all.pairs - in_y.pairs;
  // All x or all y are equal, which includes the case of a single pair.
  if (untied_x == 0 || untied_y == 0) return {val_missing_value, n};

  // Pairs tied in both were taken off twice and are added back, which leaves concordant +
  // discordant. The points (1, 1), (1, 2), (2, 2), (3, 1) have 6 pairs, 1 tied in x, 2 in y, none
  // in both: 3 - 2 * 2 = -1.
  const double s = untied_x - in_y.pairs + in_both.pairs - 2 * discordant;
  const double tau = s / std::sqrt(untied_x * untied_y);
  // With two pairs all.triples is 0, and the variance below would divide by it.
  if (n < 3) return {tau, n};
  const double variance = (all.variance - in_x.variance - in_y.variance) / 18 +
                          in_x.triples * in_y.triples / (9 * all.triples) +
                          in_x.pairs * in_y.pairs / all.pairs;
  // The correction must not take S = 0 below zero, so z stops at 0.
  return {tau, n, prb_normal_upper(std::max(std::abs(s) - 1, 0.0) / std::sqrt(variance))};
}

// ---- The matrix.

// The group's chosen columns; for Spearman, their ranks.
matrix correlated_columns(const row_group& group, const correlate_options& options) {
  matrix columns(static_cast<int>(group.rows.size()), static_cast<int>(options.columns.size()));
  for (int k = 0; const int j : options.columns) {
    scratch<value> cells = group.column(j);
    if (options.kind == coefficient::spearman) {
      // Ranked within the group and before pairs are formed, so a cell whose partner is missing
      // still takes part in the ranking.
      cells = sta_rank_column(cells, tie_rule::exact).ranks;
    }
    std::ranges::copy(cells, columns.col(k++).begin());
  }
  return columns;
}

matrix correlation_matrix(const matrix& columns, const correlate_options& options) {
  matrix result(columns.cols(), columns.cols());
  // One call fills two mirrored cells: (i, j) gets the coefficient, (j, i) what `p` selects.
  sta_each_pair(columns, [&](int i, int j, const pair_moments_record& m) {
    if (i == j) {
      result(i, i) = options.upper == upper_triangle::counts ? m.n : 1;
      return;
    }
    err_check_interrupt();
    const correlation c =
        options.kind == coefficient::kendall
            ? correlate_kendall_tau(complete_pairs(columns.col(i), columns.col(j)))
            : correlation{m.r, m.n, product_moment_p_value(m, options.kind)};
    result(i, j) = c.r;
    result(j, i) = options.upper == upper_triangle::p_values ? c.p
                   : options.upper == upper_triangle::counts ? c.pairs
                                                             : c.r;
  });
  return result;
}

void print_matrix(const matrix& figures, const row_group& group, const correlate_options& options) {
  std::vector<cell> headings{"Col"};
  headings.insert(headings.end(), options.columns.begin(), options.columns.end());
  table shown(headings);
  shown.style = {.line_width = cmd_settings.line_width,
                 .row_separators = {1},
                 .column_separators = {1},
                 .header_row = true};
  const scratch<value> labels = arr_column_labels(group.data);
  for (int i = 0; i < figures.rows(); ++i) {
    std::vector<cell> row{label_or_number(labels, options.columns[i])};
    for (int j = 0; j < figures.cols(); ++j) row.push_back(figures(i, j));
    shown.add_row(row);
  }

  out_putline();
  out_puts(titles[static_cast<int>(options.kind)]);
  out_puts(group.by == no_column ? "\n" : ", ");
  out_group_header(group);
  shown.print();
}

// The row of missing values on top sets a group's matrix off from the one before; three columns
// make four rows.
matrix below_missing_row(const matrix& figures) {
  matrix result(figures.rows() + 1, figures.cols(), val_missing_value);
  for (int j = 0; j < figures.cols(); ++j) {
    std::ranges::copy(figures.col(j), result.col(j).begin() + 1);
  }
  return result;
}

}  // namespace

array_ptr correlate_cmd(const array_handle& data) {
  const correlate_options options = read_options(data);
  bool first = true;
  return for_each_group(data, options.by, [&](const row_group& group) -> array_ptr {
    const matrix figures = correlation_matrix(correlated_columns(group, options), options);
    if (options.return_data) {
      // `first` is shared by the calls for all groups, and std::exchange clears it while returning
      // its old value, so only the first matrix goes without the separating row.
      return mat_to_array(std::exchange(first, false) ? figures : below_missing_row(figures));
    }
    print_matrix(figures, group, options);
    return nullptr;
  });
}

}  // namespace durvomat
