// ttest: paired and two-sample t tests of pairs of columns.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "runtime/groups.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/column_pair.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// read_options takes the test by number and print_titles uses the same number as an index into
// test_names, so the two lists must keep the same order.
enum class t_test { pooled = 0, paired = 1, unpooled = 2 };

constexpr std::string_view test_names[] = {"Two sample t-test (pooled st.dev.)", "Paired t-test",
                                           "Two sample t-test (unpooled st.dev)"};

struct ttest_options {
  std::vector<int> x_columns, y_columns;  // equally long
  t_test test;
  int by;
  bool return_data;
  double confidence;
  std::optional<std::string> title;
};

// Both lists leave here equally long, with columns between 1 and data.cols, so test_pairs can walk
// them with one index.
ttest_options read_options(const array_handle& data) {
  ttest_options options{};
  options.x_columns = arg_int_list("xcolumns", at_most(data.cols), 1, data.cols, {1});
  const int pairs = static_cast<int>(options.x_columns.size());
  options.y_columns = arg_int_list("ycolumns", exactly(pairs), 1, data.cols);
  options.test = arg_enum("test", t_test::unpooled);
  options.by = arg_column("by", data, no_column);
  options.return_data = arg_switch("data");
  if (options.by != no_column && options.return_data) {
    err_raise(error_code::general, "You cannot specify both data and a by-column");
  }
  options.confidence = arg_confidence();
  options.title = arg_text("title");
  arg_end();

  // Without ycolumns, each x column is tested against column 2: xcolumns 1, 3, 4 gives the pairs
  // 1-2, 3-2 and 4-2.
  if (options.y_columns.empty()) {
    require_second_column(data);
    options.y_columns.assign(pairs, 2);
  }
  // This has to follow the filling in of column 2, so that a by-column of 2 is also refused when
  // ycolumns was left out.
  for (int i = 0; i < pairs; ++i) {
    if (options.x_columns[i] == options.by) {
      err_raise(error_code::general, "The by-column is also in the xcols");
    }
    if (options.y_columns[i] == options.by) {
      err_raise(error_code::general, "The by-column is also in the ycols");
    }
  }
  return options;
}

struct difference {
  int df;
  double mean, se;
};

// The sample variance ss / (n - 1), divided by n once more; for 1, 2, 3 it is 2 / 2 / 3 = 1/3.
// Callers make sure that n is at least 2, since n = 1 would divide by zero.
double variance_of_mean(const moments_record& m) { return m.ss / (m.n - 1) / m.n; }

// A one-sample test of the halved differences. Mean and standard error both scale with the data,
// so doubling them undoes the halving: pairs (5, 3) and (9, 3) give halves 1 and 3, with mean 2
// and standard error 1, hence a difference of 4 with standard error 2 and df 1.
std::optional<difference> paired_difference(std::span<const value> x, std::span<const value> y) {
  // Halved, since the difference of two ordinary numbers need not be one.
  scratch<double> halves;
  for (const number_pair pair : complete_pairs(x, y)) halves.push_back((pair.x - pair.y) / 2);
  const moments_record m = sta_vec_moments(halves);
  if (m.n < 2) return std::nullopt;
  return difference{m.n - 1, 2 * m.mean, 2 * std::sqrt(variance_of_mean(m))};
}

// Adds the sums of squares of both sides into one variance estimate. With three numbers on each
// side and ss 2 and 6, df is 4 and the squared standard error is 8 / 4 * (1/3 + 1/3) = 4/3.
difference pooled_difference(const moments_record& x, const moments_record& y) {
  const int df = x.n + y.n - 2;
  return {df, x.mean - y.mean, std::sqrt((x.ss + y.ss) / df * (1.0 / x.n + 1.0 / y.n))};
}

// Welch and Satterthwaite: 1 / df = w^2 / (nx - 1) + (1 - w)^2 / (ny - 1), where w is the share of
// x in the variance of the difference; rounded to a whole number.
difference unpooled_difference(const moments_record& x, const moments_record& y) {
  const double variance = variance_of_mean(x) + variance_of_mean(y);
  // Two constant columns would make w 0 / 0. The pooled form still gives a df, and a standard
  // error of 0.
  if (variance == 0) return pooled_difference(x, y);
  const double w = variance_of_mean(x) / variance;
  const double df = 1 / (w * w / (x.n - 1) + (1 - w) * (1 - w) / (y.n - 1));
  // Adding 0.5 and truncating rounds, as df is positive. Two sides of five numbers with equal
  // variances have w = 0.5 and df 8, as when pooled; w = 1 gives 4.
  return {static_cast<int>(df + 0.5), x.mean - y.mean, std::sqrt(variance)};
}

// None without two numbers on each side.
std::optional<difference> difference_of(std::span<const value> x, std::span<const value> y,
                                        t_test test) {
  // The paired test must see both columns together to match their rows, whereas the other two
  // reduce each column by itself, so their counts may differ.
  if (test == t_test::paired) return paired_difference(x, y);
  const moments_record mx = sta_vec_moments(x), my = sta_vec_moments(y);
  if (mx.n < 2 || my.n < 2) return std::nullopt;
  return test == t_test::pooled ? pooled_difference(mx, my) : unpooled_difference(mx, my);
}

std::vector<cell> test_row(const std::optional<difference>& d, double confidence) {
  if (!d) return {};
  // A standard error within the tolerance leaves t missing instead of dividing by it; the
  // difference and its interval are still given.
  const value t = d->se > val_tolerance_eps() ? d->mean / d->se : val_missing_value;
  // The quantile is taken for one tail: a confidence of 0.95 leaves 0.025 on either side.
  const double margin = prb_t_quantile((1 - confidence) / 2, d->df) * d->se;
  return {d->df, d->mean, d->se, t, prb_t_two_sided(t, d->df), d->mean - margin, d->mean + margin};
}

// A cell holds seven decimals of a level; further ones come from its rounding.
double as_typed(double confidence) {
  return val_settings.double_precision ? confidence : std::round(confidence * 1e7) / 1e7;
}

// The rows are named when there are labels.
table test_pairs(const row_group& group, const ttest_options& options,
                 std::span<const value> labels) {
  std::vector<cell> headings{"DF", "Diff", "StErr", "t", "p-value", cell(), "CI"};
  if (!labels.empty()) headings.insert(headings.begin(), "Name");
  table result(headings);
  // The second last column is the empty heading before "CI", with or without "Name", so the level
  // stands right before it. The two columns together head the limits of the interval.
  result.put_setting(1, result.cols() - 1, as_typed(options.confidence));
  result.style.header_row = true;
  for (std::size_t i = 0; i < options.x_columns.size(); ++i) {
    const int x = options.x_columns[i], y = options.y_columns[i];
    std::vector<cell> row =
        test_row(difference_of(group.column(x), group.column(y), options.test), options.confidence);
    // An untestable pair has an empty row from test_row, so with labels its row holds the name
    // alone.
    if (!labels.empty()) {
      row.insert(row.begin(),
                 arr_label_text(labels, x, "Col") + " - " + arr_label_text(labels, y, "Col"));
    }
    result.add_row(row);
  }
  return result;
}

void print_titles(const ttest_options& options) {
  if (options.title) {
    out_putline(*options.title);
    out_putline();
  }
  out_putline(test_names[static_cast<int>(options.test)]);
}

}  // namespace

// Labels are fetched once for all groups, and not at all when data is returned, which keeps the
// text column "Name" out of the returned table.
array_ptr ttest_cmd(const array_handle& data) {
  const ttest_options options = read_options(data);
  const scratch<value> labels = options.return_data ? scratch<value>{} : arr_column_labels(data);
  return for_each_group(data, options.by, [&](const row_group& group) {
    out_putline();
    out_group_header(group);
    const table result = test_pairs(group, options, labels);
    if (!options.return_data) print_titles(options);
    return print_or_return(result, options.return_data);
  });
}

}  // namespace durvomat
