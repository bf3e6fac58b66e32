/*
 * Holds a command's result as one vector of cells, row after row, with the bounds of each access
 * checked by index. When the rows are complete, the table is laid out by out_matrix or copied into
 * an array.
 */
#include "runtime/table.h"

namespace durvomat {

table::table(const std::vector<cell>& headings)
    : cols_(static_cast<int>(headings.size())), has_headings_(true) {
  add_row(headings);
  add_separator();
}

table table::blank(int rows, int cols) {
  table t;
  t.cells_.assign(std::size_t(rows) * cols, val_missing_value);
  t.rows_ = rows;
  t.cols_ = cols;
  return t;
}

std::size_t table::index(int i, int j) const {
  if (i < 1 || i > rows_ || j < 1 || j > cols_) err_raise(error_code::internal, "cell of a table");
  return std::size_t(i - 1) * cols_ + (j - 1);
}

// rows_ must grow before put is called, or index would reject the new row. A row with more cells
// than the table has columns raises the internal error.
void table::add_row(const std::vector<cell>& row) {
  cells_.resize(cells_.size() + cols_, val_missing_value);
  ++rows_;
  for (int j = 0; const cell c : row) put(rows_, ++j, c);
}

void table::print() const {
  out_matrix(
      rows_, cols_, [this](int i, int j) { return get(i, j); }, style);
}

// Starting past the end gives a size of 0: the body of a table with only headings has no rows.
array_ptr table::to_array(int first_row, int first_col) const {
  array_ptr a = arr_alloc(std::max(rows_ - first_row + 1, 0), std::max(cols_ - first_col + 1, 0));
  scratch<value> column(a->rows);
  for (int j = 0; j < a->cols; ++j) {
    for (int i = 0; i < a->rows; ++i) column[i] = get(first_row + i, first_col + j);
    arr_set_col(*a, j + 1, vec_from_values(column));
  }
  return a;
}

array_ptr print_or_return(const table& result, bool return_data) {
  if (return_data) return result.body();
  result.print();
  return nullptr;
}

}  // namespace durvomat
