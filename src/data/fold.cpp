// fold: between one row for each observation and one column for each group.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/commands.h"
#include "data/layout.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// The `type` qualifier, whose two bits describe the wide layout for folding and unfolding alike.
struct wide_layout {
  // From 0 to 3. The low bit asks for a row index and the next one for a second column factor, so
  // types 0, 1, 2 and 3 need 1, 2, 2 and 3 group columns.
  int type;

  // Whether the long layout has a column that says to which wide row a value belongs.
  bool indexes_rows() const { return type % 2 == 1; }
  // How many columns of the long layout say to which wide column it belongs.
  int column_factors() const { return type / 2 + 1; }
  int group_columns() const { return column_factors() + indexes_rows(); }
};

constexpr int last_type = 3;

// ---- Expanding.

// How often a row is written: a count that is no positive whole number stands for 0.
double repetitions(value count) {
  if (!val_is_number(count) || count <= 0) return 0;
  // A count that misses a whole number by no more than the tolerance is taken as that number; 2.5
  // stands for 0.
  const double whole = std::round(count);
  return std::abs(count - whole) <= val_tolerance(count, whole) ? whole : 0;
}

// Lists the source row of each result row, then gathers every column but the count column through
// that list. Counts of 2, 0 and 1 give the rows 1, 1, 3.
array_ptr fold_expand(const array_handle& data, int count_column) {
  arg_end();
  scratch<int> rows;
  for (int row = 0; const value count : arr_column(data, count_column)) {
    // The row number advances even when the count adds nothing, which keeps it in step with the
    // data. The new size is summed as a double, so that a huge count reaches checked_rows before
    // anything is narrowed to int.
    rows.resize(checked_rows(static_cast<double>(rows.size()) + repetitions(count)), ++row);
  }

  array_ptr result = arr_alloc(static_cast<int>(rows.size()), data.cols - 1);
  for (int j = 1; j <= result->cols; ++j) {
    // The columns from the count column on move up by one: with counts in column 2 of 3, the
    // result takes columns 1 and 3.
    const vector_record& source = vec_arr(data, j < count_column ? j : j + 1);
    arr_set_col(*result, j, vec_from_values(vec_gather(source, rows)));
  }
  return result;
}

// ---- Unfolding.

struct unfold_options {
  std::vector<int> columns;
  // Stays 1 with a single column factor, where each listed column is a group of its own.
  int columns_per_group = 1;
  bool skip_missing = false;
};

unfold_options read_unfold_options(const array_handle& data, wide_layout layout) {
  unfold_options options{.columns = arg_columns("columns", data)};
  if (layout.column_factors() == 2) {
    const int listed = static_cast<int>(options.columns.size());
    // The default 0 lies outside the permitted range and so shows that the qualifier was not
    // given. Six listed columns with ngroups = 2 make groups of three.
    const int groups = arg_int("ngroups", 1, listed, 0);
    if (groups == 0) err_raise(error_code::must_specify, "ngroups if type = 2 or 3");
    if (listed % groups != 0) {
      err_raise(error_code::general, "ngroups must be an exact divisor of the number of columns");
    }
    options.columns_per_group = listed / groups;
  }
  options.skip_missing = arg_switch("missing");
  arg_end();
  return options;
}

// The four lists grow in parallel, one entry for each row of the result. The listed columns are
// walked one after another, so the result runs through all rows of the first before it comes to
// the second.
array_ptr fold_unfold(const array_handle& data, wide_layout layout) {
  const unfold_options options = read_unfold_options(data, layout);
  const int listed = static_cast<int>(options.columns.size());
  if (data.rows * listed > max_rows) vec_too_long();

  scratch<value> cells, groups, members, rows;
  for (int k = 0; k < listed; ++k) {
    // With three columns to a group, k = 4 is group 4 / 3 + 1 = 2 and member 4 % 3 + 1 = 2.
    const int group = k / options.columns_per_group + 1, member = k % options.columns_per_group + 1;
    const scratch<value> column = arr_column(data, options.columns[k]);
    for (int i = 0; i < data.rows; ++i) {
      if (options.skip_missing && val_is_missing(column[i])) continue;
      cells.push_back(column[i]);
      groups.push_back(group);
      members.push_back(member);
      rows.push_back(i + 1);
    }
  }

  array_ptr result = arr_alloc(static_cast<int>(cells.size()), 1 + layout.group_columns());
  if (result->rows == 0) return result;
  arr_set_col(*result, 1, vec_from_values(cells));
  arr_set_col(*result, 2, vec_from_values(groups));
  if (layout.column_factors() == 2) arr_set_col(*result, 3, vec_from_values(members));
  // The row index comes last, as column 3 for type 1 and column 4 for type 3. fold_fold expects
  // the same order by default: the values, the column factors, then the row index.
  if (layout.indexes_rows()) arr_set_col(*result, result->cols, vec_from_values(rows));
  return result;
}

// ---- Folding.

std::vector<int> read_group_columns(const array_handle& data, wide_layout layout) {
  const int wanted = layout.group_columns();
  const std::string for_type = " for type = " + std::to_string(layout.type);
  std::vector<int> by = arg_int_list("by", any_count, 1, data.cols);
  if (by.empty()) {
    // Column 1 is left for the values and the indicators are taken from column 2 on, so type 3
    // needs at least four columns.
    if (data.cols <= wanted) err_raise(error_code::general, "Insufficient columns" + for_type);
    by.resize(wanted);
    std::iota(by.begin(), by.end(), 2);
  } else if (std::ssize(by) != wanted) {
    err_raise(error_code::general,
              std::to_string(wanted) + " indicator columns must be specified" + for_type);
  }
  return by;
}

// The row of the result to which each row of the data goes; 0 for none.
struct row_places {
  int count;
  scratch<int> of_row;
};

row_places rows_by_level(const array_handle& data, int column) {
  levels found = vec_levels(arr_column(data, column), present_classes);
  // A braced list is evaluated from left to right, so the size is taken before of_row is moved
  // out.
  return {found.size(), std::move(found.of_row)};
}

// Every column of the result is filled from the top.
row_places rows_in_turn(const level_combinations& columns) {
  row_places places{.count = 0, .of_row = {}};
  // Holds how many rows each result column has so far. Result columns 1, 2, 1, 0, 2 get the rows
  // 1, 1, 2, 0, 2. Element 0 is never raised, and it gives max something to look at when there are
  // no groups.
  scratch<int> filled(columns.count + 1);
  for (const int column : columns.of_row) {
    places.of_row.push_back(column > 0 ? ++filled[column] : 0);
  }
  places.count = std::ranges::max(filled);
  return places;
}

array_ptr fold_fold(const array_handle& data, wide_layout layout) {
  const int folded = arg_column("column", data, 1);
  const std::vector<int> by = read_group_columns(data, layout);
  arg_end();

  const level_combinations columns =
      combine_levels(data, std::span(by).first(layout.column_factors()));
  const row_places rows =
      layout.indexes_rows() ? rows_by_level(data, by.back()) : rows_in_turn(columns);
  // Combinations that no observation fills stay missing.
  array_ptr result = arr_filled(rows.count, columns.count, val_missing_value);
  const scratch<value> cells = arr_column(data, folded);
  for (int i = 0; i < data.rows; ++i) {
    if (rows.of_row[i] > 0 && columns.of_row[i] > 0) {
      // With a row index, several observations can share one cell, and the last in data order
      // remains. Without one, rows_in_turn gives each its own row.
      arr_put(*result, rows.of_row[i], columns.of_row[i], cells[i]);
    }
  }
  return result;
}

}  // namespace

array_ptr fold_cmd(const array_handle& data) {
  // Expanding takes precedence: neither unfold nor type is read on this path.
  if (const int counts = arg_column("expand", data, no_column)) return fold_expand(data, counts);
  const bool unfold = arg_switch("unfold");
  const wide_layout layout{arg_int("type", 0, last_type, 0)};
  return unfold ? fold_unfold(data, layout) : fold_fold(data, layout);
}

}  // namespace durvomat
