// describe: summaries of columns, each with at most one test of its location or its normality.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/quantile.h"
#include "numeric/ranks.h"
#include "runtime/arguments.h"
#include "runtime/groups.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "statistics/normality.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// Numbered as the `test` qualifier; the z test is chosen by `sigma`.
enum class column_test { none = 0, t, signed_rank, shapiro_wilk, lilliefors, k_squared, z };

// read_options fills this in an order that matters: the column list fixes how many sigmas are
// accepted, and the sigmas decide whether `test` is read at all.
struct describe_options {
  std::vector<int> columns;
  int by;
  bool return_data, quartiles, moments;
  std::vector<double> sigmas;  // one for each column, or none
  // Stays z when sigmas are given, as read_options then leaves it alone.
  column_test test = column_test::z;
};

describe_options read_options(const array_handle& data) {
  describe_options options{
      .columns = arg_columns("columns", data),
      .by = arg_column("by", data, no_column),
      .return_data = arg_switch("data"),
      .quartiles = arg_switch("quartiles"),
      .moments = arg_switch("moments"),
  };
  options.sigmas = arg_real_list("sigma", exactly(static_cast<int>(options.columns.size())));
  // The z test indexes sigmas by column, so without them the test must come from the qualifier
  // instead.
  if (options.sigmas.empty()) {
    options.test = arg_enum("test", column_test::k_squared);
  }
  arg_end();
  return options;
}

using cells = std::vector<cell>;

void append(cells& row, const cells& more) { row.insert(row.end(), more.begin(), more.end()); }

// ---- The statistics of at least one number.

struct shape {
  // Kurtosis is the plain ratio, not the excess over 3 that a normal distribution has.
  double skewness = 0, kurtosis = 0;
};

// The moment ratios m3 / m2^1.5 and m4 / m2^2; both 0 without spread.
shape shape_of(std::span<const double> numbers, const moments_record& m) {
  if (m.ss == 0) return {};
  // The divisor is n, not n - 1. For 0, 0, 3 the mean is 1 and ss is 6, so m2 = 2, the skewness is
  // 0.71 and the kurtosis 1.5.
  const double scale = std::sqrt(m.ss / m.n);
  double cubes = 0, fourth_powers = 0;
  for (const double x : numbers) {
    const double z = (x - m.mean) / scale;
    cubes += z * z * z;
    fourth_powers += z * z * z * z;
  }
  return {cubes / m.n, fourth_powers / m.n};
}

// The correlation of each number with the next; 1 when either side is constant.
value serial_correlation(std::span<const double> numbers) {
  if (numbers.size() < 2) return val_missing_value;
  // Both spans have n - 1 elements and pair each number with its successor: 1, 2, 4 gives (1, 2)
  // and (2, 4). The numbers must therefore still be in row order.
  const auto m = sta_pair_moments(numbers.first(numbers.size() - 1), numbers.subspan(1));
  return m.ss_x == 0 || m.ss_y == 0 ? 1 : m.r;
}

// Sorts its own copy, because the caller's numbers must keep the row order that serial_correlation
// depends on.
scratch<double> sorted_copy(scratch<double> numbers) {
  vec_sort_real(numbers);
  return numbers;
}

cells quartiles(scratch<double> numbers) {
  return {sta_select_quantile(numbers, 0.25), sta_select_quantile(numbers, 0.5),
          sta_select_quantile(numbers, 0.75)};
}

// ---- The tests. Each gives its cells as far as they can be formed.

cells t_test(const moments_record& m) {
  // One number leaves no degrees of freedom. The row then ends early, short of the test's
  // headings.
  if (m.n < 2) return {};
  const double se = m.sd() / std::sqrt(m.n);
  // Equal numbers have a standard error of 0, which is shown alone since t would divide by it.
  if (se == 0) return {se};
  // The hypothesis is a mean of 0: mean 2, sd 4 and n = 16 give a standard error of 1 and t = 2 on
  // 15 degrees of freedom.
  return {se, m.mean / se, prb_t_two_sided(m.mean / se, m.n - 1)};
}

// The standard error rests on the sigma given for the column, not on the sample's own deviation,
// so even a single number can be tested.
cells z_test(const moments_record& m, double sigma) {
  const double se = sigma / std::sqrt(m.n);
  if (se <= 0) return {};
  return {se, m.mean / se, prb_z_two_sided(m.mean / se)};
}

// Wilcoxon's test, zeros left out. The normal deviate of the smaller rank sum is corrected for
// ties, and shrunk by 1 - 0.5^(n / 2 + 1.5) for small samples.
cells signed_rank_test(scratch<double> numbers) {
  // Zeros go before the ranking, so that they neither take up ranks nor count in n.
  std::erase(numbers, 0.0);
  if (numbers.empty()) return {};
  // The magnitudes are ranked in a copy; the signs stay in `numbers`, at the same index as their
  // rank.
  scratch<double> sizes = numbers;
  for (double& x : sizes) x = std::abs(x);
  const ranking ranked = sta_rank_column(sizes, tie_rule::scaled);

  double positive = 0, negative = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    (numbers[i] > 0 ? positive : negative) += ranked.ranks[i];
  }
  const double n = static_cast<double>(numbers.size()), total = positive + negative;
  // With ranks that sum to n(n + 1) / 2, the first term is the usual n(n + 1)(2n + 1) / 24. Rank
  // sums of 7 and 3 without ties give a variance of 7.5 and z = -0.73 * 0.91 = -0.67.
  const double variance = (2 * n + 1) * total / 12 - ranked.tie_sum / 48;
  const double z = (std::min(positive, negative) - total / 2) / std::sqrt(variance) *
                   (1 - std::pow(0.5, n / 2 + 1.5));
  return {positive, negative, z, prb_z_two_sided(z)};
}

cells as_cells(const test_result& result) { return {result.statistic, result.p}; }

cells omnibus_test(std::span<const double> numbers, const moments_record& m) {
  // shape_of would return zeros here, which stand for no shape at all and must not be tested as if
  // they were measured.
  if (m.ss == 0) return {};
  const shape s = shape_of(numbers, m);
  return as_cells(k_squared_test(s.skewness, s.kurtosis, m.n));
}

// Of entry k of the column list.
cells test_cells(const scratch<double>& numbers, const moments_record& m,
                 const describe_options& options, std::size_t k) {
  switch (options.test) {
    case column_test::none:
      break;
    case column_test::t:
      return t_test(m);
    case column_test::z:
      return z_test(m, options.sigmas[k]);
    case column_test::signed_rank:
      return signed_rank_test(numbers);
    case column_test::shapiro_wilk:
      return as_cells(shapiro_wilk_test(sorted_copy(numbers)));
    case column_test::lilliefors:
      return as_cells(lilliefors_test(sorted_copy(numbers)));
    case column_test::k_squared:
      return omnibus_test(numbers, m);
  }
  return {};
}

// The headings must agree in number and order with the cells of test_cells; a new test needs a
// case in both.
cells test_headings(column_test test) {
  switch (test) {
    case column_test::none:
      break;
    case column_test::t:
      return {"StErr", "tvalue", "p-value"};
    case column_test::z:
      return {"StErr", "Zvalue", "p-value"};
    case column_test::signed_rank:
      return {"U(+)", "U(-)", "Zvalue", "p-value"};
    case column_test::shapiro_wilk:
      return {"S-W", "p-value"};
    case column_test::lilliefors:
      return {"Lill", "p-value"};
    case column_test::k_squared:
      return {"K-sq", "p-value"};
  }
  return {};
}

// ---- The table.

cells summary_headings(const describe_options& options) {
  // The optional parts must come in the same order as in summary, since cells meet their headings
  // by position alone.
  cells row{"Size", "Mean", "StDev", "Min"};
  if (options.quartiles) append(row, {"LQ", "Median", "UQ"});
  row.push_back("Max");
  if (options.moments) append(row, {"Skew", "Kurt", "SerCor"});
  append(row, test_headings(options.test));
  return row;
}

cells summary(const scratch<double>& numbers, const describe_options& options, std::size_t k) {
  // Without numbers there are no moments or extremes, so the row holds just the size.
  if (numbers.empty()) return {0};
  const moments_record m = sta_vec_moments(numbers);
  cells row{m.n, m.mean, m.sd(), m.min};
  if (options.quartiles) append(row, quartiles(numbers));
  row.push_back(m.max);
  if (options.moments) {
    const shape s = shape_of(numbers, m);
    append(row, {s.skewness, s.kurtosis, serial_correlation(numbers)});
  }
  append(row, test_cells(numbers, m, options, k));
  return row;
}

// A printed table names the columns; a returned one ends with the group's level.
table summarise(const row_group& group, const describe_options& options,
                std::span<const value> labels) {
  const bool with_names = !options.return_data && !labels.empty();
  const bool with_level = options.return_data && options.by != no_column;
  cells headings{"Col"};
  if (with_names) headings.push_back("Name");
  append(headings, summary_headings(options));
  if (with_level) headings.emplace_back();

  table result(headings);
  // j is the column's number and k its place in the list, which is what the sigmas go by: for
  // columns 5 and 2, column 5 has k = 0.
  for (std::size_t k = 0; const int j : options.columns) {
    cells row{j};
    if (with_names) row.push_back(as_is(arr_label(labels, j)));
    append(row, summary(group.numbers(j), options, k++));
    result.add_row(row);
    // Put by position, not appended, because a summary that ended early would otherwise have the
    // level under the wrong heading.
    if (with_level) result.put(result.rows(), result.cols(), as_is(group.level));
  }
  return result;
}

}  // namespace

array_ptr describe_cmd(const array_handle& data) {
  const describe_options options = read_options(data);
  // The labels belong to the columns, so one reading serves every group.
  const scratch<value> labels = arr_column_labels(data);
  return for_each_group(data, options.by, [&](const row_group& group) {
    const table result = summarise(group, options, labels);
    if (!options.return_data) {
      out_putline();
      out_group_header(group);
    }
    return print_or_return(result, options.return_data);
  });
}

}  // namespace durvomat
