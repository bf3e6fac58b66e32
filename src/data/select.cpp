// select: the cells whose condition is present; the others are replaced or dropped.
#include <algorithm>
#include <utility>
#include <vector>

#include "data/commands.h"
#include "runtime/arguments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// The three arrays, which are read with broadcasting.
struct selection {
  const array_handle& data;
  const array_handle& condition;
  const array_handle& replacements;  // empty when cells are to be dropped

  bool drops() const { return replacements.rows == 0; }
  bool holds(int i, int j) const { return !val_is_missing(arr_get_bcast(condition, i, j)); }
  // A condition of one row is stretched over the longer of the other two arrays. Otherwise the
  // condition alone sets the number of rows, and cols() does the same for columns.
  int rows() const {
    return condition.rows == 1 ? std::max(data.rows, replacements.rows) : condition.rows;
  }
  int cols() const {
    return condition.cols == 1 ? std::max(data.cols, replacements.cols) : condition.cols;
  }
};

// A condition of one row drops whole columns.
std::vector<int> kept_columns(const selection& from) {
  std::vector<int> columns = one_to(from.cols());
  // In all other cases every column stays, even one that loses all its cells.
  if (from.condition.rows == 1 && from.drops()) {
    std::erase_if(columns, [&](int j) { return !from.holds(1, j); });
  }
  return columns;
}

value column_label(const selection& from, int j) {
  // The data's label wins over that of the replacements. Broadcasting can take j past the columns
  // of either array, hence the test before vec_arr.
  for (const array_handle* a : {&from.data, &from.replacements}) {
    if (j <= a->cols && val_is_string(vec_arr(*a, j).name)) return vec_arr(*a, j).name;
  }
  return val_missing_value;
}

// Dropped cells leave no gap: the later ones move up, so cells of one result row may come from
// different rows of the data.
scratch<value> selected_cells(const selection& from, int j) {
  const int rows = from.rows();
  scratch<value> cells;
  cells.reserve(rows);
  for (int i = 1; i <= rows; ++i) {
    if (from.holds(i, j)) {
      cells.push_back(arr_get_bcast(from.data, i, j));
    } else if (!from.drops()) {
      cells.push_back(arr_get_bcast(from.replacements, i, j));
    }
  }
  return cells;
}

}  // namespace

array_ptr select_cmd(const array_handle& data) {
  const array_ptr condition = arg_array("condition");
  array_ptr replacements = arg_array("else");
  arg_end();
  if (!condition) err_raise(error_code::must_specify, "condition");
  if (!replacements) replacements = arr_empty();

  const selection from{data, *condition, *replacements};
  const std::vector<int> columns = kept_columns(from);
  array_ptr result = arr_alloc(from.rows(), static_cast<int>(columns.size()));
  int longest = 0;
  for (int k = 0; const int j : columns) {
    scratch<value> cells = selected_cells(from, j);
    longest = std::max(longest, static_cast<int>(cells.size()));
    // Columns can keep different numbers of cells. If a condition of 3 rows keeps 2 cells in one
    // column and 1 in another, both are filled up to 3 here, and the final resize cuts the result
    // to 2 rows.
    cells.resize(result->rows, val_missing_value);
    arr_set_col(*result, ++k, vec_from_values(cells, column_label(from, j)));
  }
  return arr_resize(std::move(result), longest, static_cast<int>(columns.size()));
}

}  // namespace durvomat
