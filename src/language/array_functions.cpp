/*
 * Carries out array functions of the language: sizes, transposing, reshaping, looking up rows and
 * labels, and asking for a value. Arguments and results are arrays, and a plain list comes back as
 * one column. Work that goes by rows first passes through by_rows, which makes each row a column
 * of a matrix. Rows and columns of an array count from 1, those of a matrix from 0.
 */
#include "language/array_functions.h"

#include <algorithm>
#include <string>

#include "data/layout.h"
#include "language/elementwise.h"
#include "language/scalar_operators.h"
#include "numeric/matrix.h"
#include "platform/console.h"
#include "store/file.h"
#include "store/key_index.h"
#include "store/parse.h"
#include "store/strings.h"

namespace durvomat {
namespace {

array_ptr column_array(std::span<const value> cells) {
  return arr_from_values(static_cast<int>(cells.size()), 1, cells);
}

// The cells row after row.
matrix by_rows(const array_handle& a) { return mat_transpose(mat_from_array(a)); }

array_ptr reshaped(const array_handle& a, int rows, int cols) {
  if (rows > max_rows) vec_too_long();
  array_ptr result = arr_alloc(rows, cols);
  scratch<value> cells(rows);
  int from_row = 1, from_col = 1;
  for (int j = 1; j <= result->cols; ++j) {
    for (std::span<value> rest = cells; !rest.empty();) {
      // Copies the longest piece that both columns allow. From 3 by 2 to 2 by 3, the second column
      // takes row 3 of the first source column, then row 1 of the second.
      const int n = std::min(static_cast<int>(rest.size()), a.rows - from_row + 1);
      vec_read(vec_arr(a, from_col), from_row, rest.first(n));
      rest = rest.subspan(n);
      from_row += n;
      if (from_row <= a.rows) continue;
      from_row = 1;
      // After the last source column the first follows again, so a larger result repeats the
      // cells. The source must have cells if rows are asked for, or the loop would never end.
      from_col = from_col % a.cols + 1;
    }
    arr_set_col(*result, j, vec_from_values(cells));
  }
  return result;
}

value typed_value(std::string_view line) {
  // A value counts only when it takes up the whole line; a number with text after it goes on to
  // the date and then to plain text.
  const auto read = val_parse(line);
  if (read && read->end == line.size()) return read->result;
  const auto date = val_parse_date(line);
  return date ? date->result : chs_code_of_text(line);
}

}  // namespace

array_ptr let_dimens(const array_handle& a) {
  return column_array(std::array<value, 2>{value(a.rows), value(a.cols)});
}

array_ptr let_rdimen(const array_handle& a) { return arr_scalar(a.rows); }

array_ptr let_cdimen(const array_handle& a) { return arr_scalar(a.cols); }

array_ptr let_transpose(const array_handle& a) {
  // Before the two copies are made, which for the largest arrays take gigabytes.
  if (a.rows > max_columns) err_raise(error_code::out_of_range, "too many vectors");
  // The rows laid end to end are the columns of the result, so the cells can be taken as they
  // stand.
  return arr_from_values(a.cols, a.rows, by_rows(a).cells());
}

array_ptr let_diagonal(const array_handle& a) {
  scratch<value> diagonal;
  for (int k = 1; k <= std::min(a.rows, a.cols); ++k) diagonal.push_back(arr_get(a, k, k));
  return column_array(diagonal);
}

array_ptr let_ones(const array_handle& rows, const array_handle& cols) {
  if (rows.rows * rows.cols != 1 || cols.rows * cols.cols != 1) {
    err_raise(error_code::out_of_range, "arguments should only be 1 by 1 arrays.");
  }
  // Cut to whole numbers before the test, so 2.7 counts as 2 and 0.9 is refused.
  const double r = std::trunc(arr_get(rows, 1, 1)), c = std::trunc(arr_get(cols, 1, 1));
  if (r < 1 || c < 1) err_raise(error_code::out_of_range, "arguments must be >= 1");
  const int length = checked_rows(r);  // the rows are checked first
  return arr_filled(length, checked_columns(c), 1);
}

array_ptr let_reshape_one(const array_handle& a) { return reshaped(a, a.rows * a.cols, 1); }

array_ptr let_reshape(const array_handle& a, const array_handle& shape) {
  const auto dimension = [&](int row, int limit) {
    const value v = row <= shape.rows ? arr_get(shape, row, 1) : val_missing_value;
    // 0 marks a dimension left open, by a missing row or a cell that is no number.
    return val_is_number(v) ? val_check_subscript(v, 1, limit) : 0;
  };
  const int rows = dimension(1, max_rows), cols = dimension(2, max_columns);
  const int cells = a.rows * a.cols;
  if (cells == 0 || (rows == 0 && cols == 0)) return arr_alias(a);
  // Both dimensions cannot be open here, so neither division is by 0. For 12 cells and 4 columns
  // the rows become 3. When both are given, the cells need not come out even.
  if (rows == 0 && cells % cols != 0) err_raise(error_code::reshape_columns, cells, cols);
  if (cols == 0 && cells % rows != 0) err_raise(error_code::reshape_rows, cells, rows);
  return reshaped(a, rows == 0 ? cells / cols : rows, cols == 0 ? cells / rows : cols);
}

array_ptr let_modula(const array_handle& a, const array_handle& b) {
  array_ptr result = let_binary_op<scalar::modulo>(a, b);
  for (int j = 1; j <= result->cols; ++j) vec_arr(*result, j).name = label_of_column(a, j);
  return result;
}

array_ptr let_inset(const array_handle& a, const array_handle& b) {
  if (a.cols != 1 && a.cols != b.cols) err_raise(error_code::insufficient_columns, "inset");
  if (a.rows == 0) return arr_empty();
  const matrix wanted = by_rows(a), keys = by_rows(b);
  const key_index index(keys.cells(), a.cols);
  scratch<value> rows(a.rows, val_missing_value);
  for (int i = 0; i < a.rows; ++i) {
    // Keys are numbered along the rows of b. When a has one column and b three, key 7 lies in row
    // 7 / 3 + 1 = 3; with equal widths each row is one key.
    if (const auto key = index.find(wanted.col(i))) rows[i] = *key / (b.cols / a.cols) + 1;
  }
  return column_array(rows);
}

array_ptr let_getlabels(const array_handle& a) {
  const scratch<value> labels = arr_column_labels(a);
  if (labels.empty()) err_raise(error_code::must_specify, "labels");
  return column_array(labels);
}

array_ptr let_getindices(const array_handle& a, const array_handle& labels) {
  const auto column_labelled = [&](value label) -> value {
    // A label that is no string never enters the loop and gives a missing value. Of equal names
    // the first column wins.
    for (int j = 1; val_is_string(label) && j <= a.cols; ++j) {
      if (vec_arr(a, j).name == label) return j;
    }
    return val_missing_value;
  };
  matrix cells = mat_from_array(labels);
  std::ranges::transform(cells.cells(), cells.cells().begin(), column_labelled);
  return mat_to_array(cells);
}

array_ptr let_getvalue(const array_handle& prompt) {
  constexpr int answer_size = 80;
  con_write(chs_text_of_code(arr_get_bcast(prompt, 1, 1)) + '>');
  // The prompt ends without a line break, so it is flushed before the read waits for an answer.
  con_flush();
  return arr_scalar(typed_value(fio_read_line(stdin, answer_size).value_or("")));
}

}  // namespace durvomat
