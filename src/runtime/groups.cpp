/*
 * Splits the rows of an array by the levels of one column, runs a piece of work on each group and
 * stacks the arrays that come back. by_groups makes row lists that refer to the caller's array, so
 * that array must outlive the groups. for_each_group feeds each result to an array_stack, which
 * keeps the cells by column and builds the final array once, at the end.
 */
#include "runtime/groups.h"

#include <numeric>

#include "runtime/output.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {

// The row limit is checked before anything changes. Resizing to the new total also fills the gap
// of a column that earlier parts lacked: after a part of 2 rows and 1 column, one of 3 rows and 2
// columns makes column 2 five cells long, rows 1 and 2 missing and 3 to 5 read from the part.
void array_stack::add(const array_handle& part) {
  if (rows_ + part.rows > max_rows) vec_too_long();
  if (std::ssize(columns_) < part.cols) columns_.resize(part.cols);
  for (int j = 1; j <= part.cols; ++j) {
    stacked_column& column = columns_[j - 1];
    if (column.cells.empty()) column.label = vec_arr(part, j).name;
    column.cells.resize(rows_ + part.rows, val_missing_value);
    vec_read(vec_arr(part, j), 1, std::span(column.cells).subspan(rows_));
  }
  rows_ += part.rows;
}

array_ptr array_stack::to_array() {
  if (columns_.empty()) return nullptr;
  array_ptr stack = arr_alloc(rows_, static_cast<int>(columns_.size()));
  for (int j = 0; stacked_column & column : columns_) {
    // A column that the last parts did not reach is still short here, and is filled up to the
    // common length.
    column.cells.resize(rows_, val_missing_value);
    arr_set_col(*stack, ++j, vec_from_values(column.cells, column.label));
  }
  return stack;
}

scratch<value> row_group::column(int j) const { return vec_gather(vec_arr(data, j), rows); }

// Cells that are not numbers are dropped, so positions in the result need not match those in
// `rows`.
scratch<double> row_group::numbers(int j) const { return only_numbers(column(j)); }

scratch<row_group> by_groups(const array_handle& data, int by) {
  scratch<row_group> groups;
  if (by == no_column) {
    groups.push_back({data, by, val_missing_value, scratch<int>(data.rows)});
    std::iota(groups[0].rows.begin(), groups[0].rows.end(), 1);
    return groups;
  }
  const levels found = vec_levels(arr_column(data, by), present_classes);
  groups.reserve(found.size());
  for (const value level : found.values) groups.push_back({data, by, level});
  // One pass serves all the groups and leaves each row list ascending. Positions count from 1; a
  // row at position 0 belongs to no group.
  for (int i = 1; i <= data.rows; ++i) {
    if (const int position = found.of_row[i - 1]) groups[position - 1].rows.push_back(i);
  }
  return groups;
}

void out_group_header(const row_group& group) {
  if (group.by == no_column) return;
  const std::string label = arr_label_text(arr_column_labels(group.data), group.by);
  out_putline(label + " = " + val_format(group.level));
}

array_ptr for_each_group(const array_handle& data, int by,
                         const std::function<array_ptr(const row_group&)>& work) {
  array_stack results;
  for (const row_group& group : by_groups(data, by)) {
    err_check_interrupt();
    // Work that returns null, as when it has printed its result, adds nothing to the stack.
    if (const array_ptr result = work(group)) results.add(*result);
  }
  return results.to_array();
}

}  // namespace durvomat
