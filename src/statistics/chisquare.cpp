// chisquare: tests on a table that already holds counts.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "numeric/exact_test.h"
#include "numeric/matrix.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "statistics/mantel_haenszel.h"
#include "statistics/pearson_test.h"

namespace durvomat {
namespace {

// read_options picks one: the switches decide on the last two, the number of columns on the first
// two.
enum class analysis { goodness_of_fit, independence, exact, mantel_haenszel };

struct chisquare_options {
  analysis kind;
  std::vector<int> columns;
  // One for each row of the data; filled for goodness_of_fit only.
  std::vector<double> probabilities;
  bool return_data;
};

// Passes over cells that are no numbers, so a column without numbers sums to 0, which the tests
// take as having no counts.
double sum_of_numbers(std::span<const value> cells) {
  return std::accumulate(cells.begin(), cells.end(), 0.0,
                         [](double sum, value v) { return val_is_number(v) ? sum + v : sum; });
}

std::vector<double> read_probabilities(int categories) {
  // Without `prob` all categories are equally likely: 4 rows give 0.25 each.
  std::vector<double> p =
      arg_real_list("prob", exactly(categories), std::vector(categories, 1.0 / categories));
  // The sum is compared within a tolerance, because binary fractions seldom add up exactly: ten
  // times 0.1 gives 0.9999999999999999.
  if (std::ranges::min(p) < 0 || std::ranges::max(p) > 1 ||
      std::abs(sum_of_numbers(p) - 1) > val_tolerance_eps()) {
    err_raise(error_code::qualifier_value, "prob");
  }
  return p;
}

chisquare_options read_options(const array_handle& data) {
  chisquare_options options{};
  // `mh` goes before `fisher`: with both given, the second is not asked for. Neither of them reads
  // `column` or `prob`.
  if (arg_switch("mh")) {
    options.kind = analysis::mantel_haenszel;
  } else if (arg_switch("fisher")) {
    options.kind = analysis::exact;
  } else {
    options.columns = arg_columns("column", data);
    options.kind = options.columns.size() == 1 ? analysis::goodness_of_fit : analysis::independence;
    if (options.kind == analysis::goodness_of_fit) {
      options.probabilities = read_probabilities(data.rows);
    }
  }
  options.return_data = arg_switch("data");
  arg_end();
  return options;
}

// Cells that are no numbers stay; the tests pass over them.
matrix read_counts(const array_handle& data, std::span<const int> columns) {
  matrix counts = mat_from_columns(data, columns);
  // Counts of zero are allowed. The test for a number comes first, so that a missing value is
  // never compared with 0.
  if (std::ranges::any_of(counts.cells(), [](value v) { return val_is_number(v) && v < 0; })) {
    err_raise(error_code::invalid_value, "data values");
  }
  return counts;
}

// Pearson's statistic with E = p N. A count in a category of probability 0 leaves none.
chi_squared_test goodness_of_fit(std::span<const value> counts, std::span<const double> p) {
  // Carries the df, which are reported even where the statistic is undefined. They count every
  // row, also one whose cell is no number: 4 rows give 3.
  const chi_squared_test undefined{.df = static_cast<int>(counts.size()) - 1};
  const double total = sum_of_numbers(counts);
  if (total == 0) return undefined;
  double statistic = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (!val_is_number(counts[i])) continue;
    if (p[i] > 0) {
      // Counts of 10, 20 and 30 with equal probabilities: N = 60, each expected count is 20, and
      // the terms 5 + 0 + 5 give 10 on 2 df.
      statistic += pearson_term(counts[i], p[i] * total);
    } else if (counts[i] > 0) {
      return undefined;
    }
  }
  return {val_number_or_missing(statistic), undefined.df};
}

// Pearson's statistic with E = row sum * column sum / N. A row or column of zeros leaves none.
chi_squared_test independence(const matrix& counts) {
  const chi_squared_test undefined{.df = (counts.rows() - 1) * (counts.cols() - 1)};
  const double total = sum_of_numbers(counts.cells());
  if (total == 0) return undefined;
  // The row sums need a pass of their own, since the first column's expected counts already use
  // all of them. Column sums can be taken one at a time.
  scratch<double> row_sums(counts.rows());
  for (int j = 0; j < counts.cols(); ++j) {
    for (int i = 0; i < counts.rows(); ++i) {
      if (val_is_number(counts(i, j))) row_sums[i] += counts(i, j);
    }
  }
  double statistic = 0;
  for (int j = 0; j < counts.cols(); ++j) {
    const double column_sum = sum_of_numbers(counts.col(j));
    for (int i = 0; i < counts.rows(); ++i) {
      if (!val_is_number(counts(i, j))) continue;
      // For the rows (10, 20) and (30, 40), the first cell has 40 * 30 / 100 = 12.
      const double expected = column_sum * row_sums[i] / total;
      // Counts are not negative here, so this is a row or column whose numbers add up to 0. One
      // without any number does not get this far, as its cells are skipped, but it still counts in
      // the df.
      if (expected <= 0) return undefined;
      statistic += pearson_term(counts(i, j), expected);
    }
  }
  return {val_number_or_missing(statistic), undefined.df};
}

array_ptr pearson_analysis(const array_handle& data, const chisquare_options& options) {
  // Leaves before the columns are read or anything is printed.
  if (data.rows < 2) return nullptr;
  const matrix counts = read_counts(data, options.columns);
  const bool one_column = options.kind == analysis::goodness_of_fit;
  const chi_squared_test test =
      one_column ? goodness_of_fit(counts.col(0), options.probabilities) : independence(counts);

  out_putline();
  if (options.return_data) return table({test.statistic, test.df, test.p()}).to_array();
  out_putline(one_column ? "Goodness-of-fit test -" : "Independence test -");
  out_putline("Chi-squared:" + val_format(test.statistic) + " df:" + std::to_string(test.df) +
              " p-value:" + val_format(test.p()));
  return nullptr;
}

}  // namespace

array_ptr chisquare_cmd(const array_handle& data) {
  // Read in full before the analysis is chosen, so arg_end has run whichever branch follows.
  const chisquare_options options = read_options(data);
  if (options.kind == analysis::mantel_haenszel) {
    array_ptr result = chisquare_mantel_haenszel(data);
    out_putline("Mantel-Haenszel Analysis of 2 by 2 Tables ");
    return result;
  }
  if (options.kind == analysis::exact) {
    out_putline("Fisher's Exact test:" + val_format(xct_exact_pvalue(data)));
    return nullptr;
  }
  return pearson_analysis(data, options);
}

}  // namespace durvomat
