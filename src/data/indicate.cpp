// indicate: indicator columns for the levels of columns, and factorial tables of level numbers.
#include <span>
#include <string>
#include <vector>

#include "data/commands.h"
#include "data/layout.h"
#include "runtime/arguments.h"
#include "store/sorting.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// ---- The factorial table.

struct factorial_design {
  // One entry for each column of the result; rows is their product.
  std::vector<int> level_counts;
  int rows = 1;
};

factorial_design read_design(const array_handle& data) {
  if (data.rows > 1 && data.cols > 1) {
    err_raise(error_code::general, "The input array can only be a single column or a single row");
  }
  factorial_design design;
  // The factor still available: each count must fit in what the earlier ones have left.
  int room = max_rows;
  for (int j = 1; j <= data.cols; ++j) {
    for (const value cell : arr_column(data, j)) {
      const int count = val_check_subscript(cell, 1, room);
      room /= count;
      // Compares by division, because the product could overflow an int before it was tested.
      if (design.rows >= max_rows / count) {
        err_raise(error_code::bad_subscript, "dimension out of range");
      }
      design.rows *= count;
      design.level_counts.push_back(count);
    }
  }
  return design;
}

// Every combination of level numbers, the first column changing slowest.
array_ptr indicate_levels(const factorial_design& design) {
  array_ptr result = arr_alloc(design.rows, static_cast<int>(design.level_counts.size()));
  scratch<value> column(design.rows);
  int run = design.rows;  // of equal numbers in the column
  for (int j = 0; const int count : design.level_counts) {
    // Divides exactly, as rows is the product of all counts. Counts 2 and 3 give 6 rows and runs
    // of 3 and 1, so the columns are 1 1 1 2 2 2 and 1 2 3 1 2 3.
    run /= count;
    for (int i = 0; i < design.rows; ++i) column[i] = i / run % count + 1;
    arr_set_col(*result, ++j, vec_from_values(column));
    err_check_interrupt();
  }
  return result;
}

// ---- Indicator columns.

// "sex=1", "sex=2", ..., when the source column has a label.
void label_by_level(array_handle& indicators, const vector_record& source) {
  if (!val_is_string(source.name)) return;
  const std::string prefix = chs_text_of_code(source.name) + "=";
  // Must use the same classes as combine_levels(), or the labels would not match the order of the
  // columns.
  const levels found = vec_levels(vec_values(source), present_classes);
  for (int j = 1; j <= found.size(); ++j) {
    vec_arr(indicators, j).name = chs_label_with_number(prefix, found.values[j - 1]);
  }
}

array_ptr indicator_columns(const array_handle& data, std::span<const int> columns) {
  const level_combinations combinations = combine_levels(data, columns);
  array_ptr result = arr_alloc(data.rows, combinations.count);
  scratch<value> column(data.rows);
  for (int j = 1; j <= result->cols; ++j) {
    for (int i = 0; i < data.rows; ++i) {
      const int combination = combinations.of_row[i];
      // With two levels, a row at level 2 gets 0 and 1, while a row with a missing value is
      // missing in both columns.
      column[i] = combination == 0 ? val_missing_value : combination == j;
    }
    arr_set_col(*result, j, vec_from_values(column));
    err_check_interrupt();
  }
  // With a single source column the combination numbers are its level numbers, so each indicator
  // belongs to one value. With more columns no one value could label it.
  if (columns.size() == 1) label_by_level(*result, vec_arr(data, columns.front()));
  return result;
}

}  // namespace

array_ptr indicate_cmd(const array_handle& data) {
  if (arg_switch("level")) {
    arg_end();
    return indicate_levels(read_design(data));
  }
  const std::vector<int> columns = arg_int_list("column", at_most(data.cols), 1, data.cols, {1});
  arg_end();
  return indicator_columns(data, columns);
}

}  // namespace durvomat
