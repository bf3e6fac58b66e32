// filter: the linear recursive filter y_t = x_t - sum a_j x_(t-j) + sum b_j y_(t-j).
#include <algorithm>
#include <numeric>
#include <vector>

#include "runtime/arguments.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

struct filter_options {
  std::vector<double> a;
  std::vector<double> oldest_inputs;  // of the a.size() before row 1; the latest first
  std::vector<double> b;
  std::vector<int> columns;
};

filter_options read_options(const array_handle& data) {
  filter_options options;
  options.a = arg_real_list("a", at_most(data.rows));
  options.oldest_inputs = arg_real_list("init", at_most(static_cast<int>(options.a.size())));
  options.b = arg_real_list("b", at_most(data.rows));
  options.columns = arg_columns("columns", data);
  arg_end();
  return options;
}

// The first coefficient goes with the last element of the past.
double weighted_past(std::span<const double> coefficients, std::span<const double> past) {
  return std::inner_product(coefficients.begin(), coefficients.end(), past.rbegin(), 0.0);
}

// Missing from the first output that is too large for a cell.
scratch<value> filtered(std::span<const value> column, const filter_options& options) {
  scratch<double> inputs(options.a.size()), outputs(options.b.size());
  std::ranges::reverse_copy(options.oldest_inputs, inputs.begin());
  scratch<value> result(column.size(), val_missing_value);
  for (std::size_t t = 0; t < column.size(); ++t) {
    err_check_interrupt();
    const double x = val_is_number(column[t]) ? column[t] : 0;
    const double y = x - weighted_past(options.a, inputs) + weighted_past(options.b, outputs);
    if (!val_is_number(y)) break;
    result[t] = y;
    inputs.push_back(x);
    outputs.push_back(y);
  }
  return result;
}

}  // namespace

array_ptr filter_cmd(const array_handle& data) {
  const filter_options options = read_options(data);
  array_ptr result = arr_alloc(data.rows, static_cast<int>(options.columns.size()));
  for (int j = 0; const int column : options.columns) {
    arr_set_col(*result, ++j, vec_from_values(filtered(arr_column(data, column), options)));
  }
  return result;
}

}  // namespace durvomat
