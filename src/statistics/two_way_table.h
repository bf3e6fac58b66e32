// A two-way table with margins, as `tabulate` and `condense` make, sort and show it:
//
//              | column levels | .
//   row levels | body          | row margins
//   .          | column margins| grand total
#pragma once

#include "numeric/matrix.h"
#include "runtime/table.h"

namespace durvomat {

struct two_way_table {
  // All cells are 0. Error 39 for more columns than an array could hold.
  two_way_table(scratch<value> of_rows, scratch<value> of_columns);

  // Of the body; so also the indices of the margins in `cells`.
  int rows() const { return cells.rows() - 1; }
  int cols() const { return cells.cols() - 1; }

  // The same without a last level that is the missing value.
  int present_rows() const;
  int present_cols() const;

  double row_margin(int i) const { return cells(i, cols()); }
  double column_margin(int j) const { return cells(rows(), j); }

  scratch<value> row_levels, column_levels;
  matrix cells;  // values of any class
};

enum class margin_order { by_level = 0, descending = 1, ascending = 2 };

// Orders the rows and the columns by their margins. Ties keep their order, and a last level that is
// the missing value stays last.
void tabulate_sort_by_margins(two_way_table& t, margin_order of_rows, margin_order of_columns);

// What stands in the three cells that are neither levels nor figures.
struct table_corners {
  cell top_left, top_right, bottom_left;
};

array_ptr two_way_array(const two_way_table& t, const table_corners& corners);

// Prints the table with lines around its body.
void out_two_way(const two_way_table& t, const table_corners& corners, table_style style);

}  // namespace durvomat
