// The `by` loop: a command's work, once for the rows of each value of a column.
//
//   return for_each_group(data, options.by, [&](const row_group& group) {
//     const table result = summarise(group.numbers(options.column));
//     if (!options.return_data) out_group_header(group);
//     return print_or_return(result, options.return_data);
//   });
#pragma once

#include <functional>

#include "store/array.h"

namespace durvomat {

struct row_group {
  const array_handle& data;
  int by;             // the grouping column, or no_column
  value level;        // its value in these rows
  scratch<int> rows;  // ascending

  // The group's cells of column j; and only the ordinary numbers among them.
  scratch<value> column(int j) const;
  scratch<double> numbers(int j) const;
};

// One group for each level of the column but the missing value, in ascending order; values that
// compare equal are one level. With no_column, one group of all rows.
scratch<row_group> by_groups(const array_handle& data, int by);

// Prints "Sex = 2" (the column's label, or "Column 3") as a line; nothing with no_column.
void out_group_header(const row_group& group);

// Arrays one below the other, with the first one's labels, the narrower ones padded with missing
// values. They are gathered in plain memory, since an array for each could exhaust the vectors.
class array_stack {
 public:
  void add(const array_handle& part);

  // None when nothing was added.
  array_ptr to_array();

 private:
  struct stacked_column {
    value label = val_missing_value;
    scratch<value> cells;
  };

  int rows_ = 0;
  scratch<stacked_column> columns_;
};

// Does the work for every group, and returns the stack of the arrays that it returned.
array_ptr for_each_group(const array_handle& data, int by,
                         const std::function<array_ptr(const row_group&)>& work);

}  // namespace durvomat
