// area: the area under a curve, by the trapezoidal rule.
#include <algorithm>
#include <cmath>

#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table_printer.h"
#include "statistics/column_pair.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// Takes the complete pairs of two different columns, orders them by x and adds up the strips
// between neighbours. The options are read and checked before any column is, and the sum is either
// returned as a scalar or printed, in which case the command returns null.
struct area_options {
  int x_column, y_column;
  bool return_data;
};

area_options read_options(const array_handle& data) {
  require_second_column(data);
  const area_options options{
      .x_column = arg_column("xcol", data, 1),
      .y_column = arg_column("ycol", data, 2),
      .return_data = arg_switch("data"),
  };
  arg_end();
  if (options.x_column == options.y_column) {
    err_raise(error_code::general, "xcol must be different from ycol");
  }
  return options;
}

// The sum of (x' - x) |y + y'| / 2 over neighbouring points.
double trapezoid_sum(scratch<number_pair> points) {
  if (points.size() < 2) err_raise(error_code::insufficient_rows);
  // Rows may come in any order; sorting also brings equal x together, so comparing neighbours
  // finds every duplicate.
  std::ranges::sort(points, {}, &number_pair::x);
  double sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const number_pair left = points[i - 1], right = points[i];
    if (left.x == right.x) {
      err_raise(error_code::general, "Values in the x-column must not be duplicated");
    }
    // A strip below the axis counts as positive: (0, -2) and (1, -4) add 3.
    sum += (right.x - left.x) * std::abs(left.y + right.y) / 2;
  }
  return sum;
}

}  // namespace

array_ptr area_cmd(const array_handle& data) {
  const area_options options = read_options(data);
  const double area = trapezoid_sum(
      complete_pairs(arr_column(data, options.x_column), arr_column(data, options.y_column)));
  array_ptr result = arr_scalar(val_number_or_missing(area));
  if (options.return_data) return result;
  out_puts("Area = ");
  out_matrix(*result);
  return nullptr;
}

}  // namespace durvomat
