// percentile: chosen percentiles of columns.
#include <algorithm>
#include <vector>

#include "numeric/quantile.h"
#include "runtime/arguments.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// A column with fewer numbers than this gives a missing value for each percentile, not an error.
constexpr int fewest_numbers = 3;

struct percentile_options {
  std::vector<int> columns;
  std::vector<double> percents;
  bool return_data;
};

percentile_options read_options(const array_handle& data) {
  percentile_options options{
      .columns = arg_columns("columns", data),
      .percents = arg_real_list("percentiles", any_count),
      .return_data = arg_switch("data"),
  };
  arg_end();
  if (options.percents.empty()) err_raise(error_code::must_specify, "percentiles");
  // Both ends are allowed, since 0 and 100 become the quantiles 0 and 1.
  if (std::ranges::any_of(options.percents, [](double p) { return p < 0 || p > 100; })) {
    err_raise(error_code::general, "Values in percentiles must be between 0 and 100");
  }
  return options;
}

double percentile(std::span<const double> sorted, double percent) {
  // The numbers must already be in ascending order; a percent of 25 asks for the quantile 0.25.
  return sorted.size() < fewest_numbers ? val_missing_value : sta_quantile(sorted, percent / 100);
}

}  // namespace

array_ptr percentile_cmd(const array_handle& data) {
  const percentile_options options = read_options(data);
  const scratch<value> labels = arr_column_labels(data);
  // Decides both the width of the table and whether a row starts with its label, so the two stay
  // in step: three percentiles make four columns with labels and three without.
  const bool with_labels = !labels.empty() && !options.return_data;

  table result = table::blank(0, with_labels + static_cast<int>(options.percents.size()));
  for (const int j : options.columns) {
    // Sorted once for each column, and then read by every percentile of its row.
    const scratch<double> sorted = vec_sorted_numbers(vec_arr(data, j));
    std::vector<cell> row;
    if (with_labels) row.push_back(as_is(arr_label(labels, j)));
    for (const double percent : options.percents) row.push_back(percentile(sorted, percent));
    result.add_row(row);
  }
  return result.to_array();
}

}  // namespace durvomat
