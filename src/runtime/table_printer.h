// Prints cells in aligned columns on the results channel, in pages of whole columns when they are
// wider than the line. Commands usually get here through `table`.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "store/array.h"

namespace durvomat {

struct table_style {
  int line_width = std::max(cmd_settings.line_width, 76);
  std::vector<int> row_separators;     // a separating line follows these rows
  std::vector<int> column_separators;  // a bar follows these columns
  bool dash_near_zero = false;  // in the inner columns, "-" for a number within the tolerance
  bool header_row = false;      // the first row's numbers keep their own decimals
  bool summary_row = false;     // and the last row's
};

// What a column needs: its numbers share their decimals and line up at the point.
struct column_layout {
  int width = 0;  // without the space in front
  int decimals = 0;
  class_mask classes;
};

column_layout out_measure_column(std::span<const value> cells);

// A cell of such a column, with the column space in front. Columns with numbers are
// right-justified; a missing value among strings is left blank.
std::string out_cell(value v, const column_layout& layout);

void out_matrix(const array_handle& a, const table_style& style = {});

// The same for any rows x cols cells; cell(i, j) counts from 1.
void out_matrix(int rows, int cols, const std::function<value(int, int)>& cell,
                const table_style& style);

}  // namespace durvomat
