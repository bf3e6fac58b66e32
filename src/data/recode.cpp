// recode: replaces values by way of a table of values, of intervals, or of points to interpolate.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/commands.h"
#include "runtime/arguments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// With `linter` given, `table` and `group` are not read, so pairs and intervals stay null.
struct recode_options {
  array_ptr points, pairs, intervals;
  std::vector<int> columns;
  std::optional<value> otherwise;
};

recode_options read_options(const array_handle& data) {
  recode_options options;
  options.points = arg_array("linter", exactly(2));
  if (!options.points) {
    options.pairs = arg_array("table", exactly(2));
    options.intervals = arg_array("group", exactly(3));
  }
  options.columns = arg_columns("columns", data);
  // The missing value is a replacement like any other; day 0 is the one value that no cell holds.
  const value otherwise = arg_value("otherwise", val_date_base);
  // Stays empty when the qualifier is absent, because the two ways of recoding differ then:
  // interpolation falls back to the missing value, while vec_recode is told that there is no
  // replacement.
  if (otherwise != val_date_base) options.otherwise = otherwise;
  arg_end();
  return options;
}

// Straight lines from each point to the next.
class polyline {
 public:
  // Each row must yield a number in both columns, which keeps x_ and y_ paired by index. Two rows
  // at least guarantee one segment.
  explicit polyline(const array_handle& points)
      : x_(arr_numbers(points, 1)), y_(arr_numbers(points, 2)) {
    if (points.rows < 2 || std::ssize(x_) < points.rows || std::ssize(y_) < points.rows) {
      err_raise(error_code::qualifier_value, "linter");
    }
    ascends_ = std::ranges::is_sorted(x_);
  }

  std::optional<double> at(double x) const {
    const std::optional<std::size_t> segment = first_segment_over(x);
    if (!segment) return std::nullopt;
    const std::size_t k = *segment;
    // Also catches two points with the same x, where the division below would be by zero. Between
    // (0, 0) and (10, 5), x = 4 gives the fraction 0.4 and y = 2.
    if (x == x_[k]) return y_[k];
    return std::lerp(y_[k], y_[k + 1], (x - x_[k]) / (x_[k + 1] - x_[k]));  // exact at both ends
  }

 private:
  // The first k with x[k] <= x <= x[k + 1].
  std::optional<std::size_t> first_segment_over(double x) const {
    if (ascends_) {
      if (x < x_.front() || x > x_.back()) return std::nullopt;
      // Searching from the second point finds the end of the segment, so its distance from there
      // is the index of the start. With x_ = {0, 10, 20}, 10 gives k = 0, as the scan below would.
      return std::lower_bound(x_.begin() + 1, x_.end(), x) - (x_.begin() + 1);
    }
    err_check_interrupt();
    for (std::size_t k = 0; k + 1 < x_.size(); ++k) {
      if (x_[k] <= x && x <= x_[k + 1]) return k;
    }
    return std::nullopt;
  }

  scratch<double> x_, y_;
  bool ascends_;
};

vector_ptr recode_interpolate(const vector_record& column, const polyline& line, value otherwise) {
  return vec_map(column, [&](value x) {
    // A value that is no number is treated like one that no segment covers.
    const std::optional<double> y = val_is_number(x) ? line.at(x) : std::nullopt;
    return y ? val_number_or_missing(*y) : otherwise;
  });
}

}  // namespace

// Columns are read from `data` and written to `result`, so a column listed twice is not recoded
// twice. Without a table of any kind the alias goes back unchanged.
array_ptr recode_cmd(const array_handle& data) {
  const recode_options options = read_options(data);
  array_ptr result = arr_alias(data);
  if (options.points) {
    const polyline line(*options.points);
    const value otherwise = options.otherwise.value_or(val_missing_value);
    for (const int j : options.columns) {
      arr_set_col(*result, j, recode_interpolate(vec_arr(data, j), line, otherwise));
    }
  } else if (options.pairs || options.intervals) {
    const recoding rules{options.pairs.get(), options.intervals.get(), options.otherwise};
    for (const int j : options.columns) {
      arr_set_col(*result, j, vec_recode(vec_arr(data, j), rules));
    }
  }
  return result;
}

}  // namespace durvomat
