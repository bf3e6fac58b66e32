/*
 * Builds the results of the binding, range, subscript, mask, product and join operators. Where a
 * result is assembled column by column, the cells go through a scratch buffer, read_broadcast
 * stretches the smaller operand to fit, and the finished vector becomes a column of the result. A
 * column that can serve unchanged is shared instead of copied, so code that writes into a result
 * has to unshare the column first.
 */
#include "language/array_operators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/merge.h"
#include "language/elementwise.h"
#include "language/scalar_operators.h"
#include "numeric/matrix.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// Column j of a, brought to that many rows; shared when it has them already.
vector_ptr column_of_length(const array_handle& a, int j, int rows) {
  if (a.rows == rows) return vec_share(vec_arr(a, j));
  scratch<value> cells(rows);
  read_broadcast(a, j, 1, cells);
  return vec_from_values(cells, label_of_column(a, j));
}

// An array seen as lanes along which a range runs: its columns for ";;", its rows for ",,".
struct lanes_of {
  const array_handle& a;
  bool down;

  int count() const { return down ? a.cols : a.rows; }
  int length() const { return down ? a.rows : a.cols; }
  value at(int lane, int k) const {
    return down ? arr_get_bcast(a, k, lane) : arr_get_bcast(a, lane, k);
  }
};

// How many steps lie strictly between two ends; -1 for equal ends, which are written once.
int fill_count(value from, value to, bool down) {
  if (!scalar::are_numbers(from, to)) return 0;
  const int limit = down ? max_rows : max_columns;
  const double distance = std::abs(to - from);
  // A whole distance counts the far end too: from 1 to 4 it is 3, which leaves 2 steps, the
  // numbers 2 and 3.
  if (const std::optional<int> whole = val_to_int(distance, limit)) return *whole - 1;
  if (distance >= limit) {
    err_raise(error_code::out_of_range, down ? "too many rows" : "too many column");
  }
  // The cast drops the fraction: from 1 to 3.5 the distance 2.5 gives the steps 2 and 3.
  return static_cast<int>(distance);
}

// Works in two passes, since lanes can need different numbers of steps: the first counts them, the
// second writes head, steps and tail. The lane with the most steps sets the length, and shorter
// lanes end in the missing cells that arr_filled put there.
array_ptr filled_range(const array_handle& a, const array_handle& b, bool down) {
  if (a.rows == 0 || b.rows == 0) return arr_alias(a.rows == 0 ? b : a);
  const lanes_of head{a, down}, tail{b, down};
  const int lanes = std::max(head.count(), tail.count());
  scratch<int> fills;
  for (int lane = 1; lane <= lanes; ++lane) {
    fills.push_back(fill_count(head.at(lane, head.length()), tail.at(lane, 1), down));
  }

  const int length = head.length() + std::ranges::max(fills) + tail.length();
  array_ptr result = arr_filled(down ? length : lanes, down ? lanes : length, val_missing_value);
  for (int j = 1; j <= a.cols; ++j) vec_arr(*result, j).name = vec_arr(a, j).name;
  for (int lane = 1; lane <= lanes; ++lane) {
    int written = 0;
    const auto append = [&](value v) {
      down ? arr_put(*result, ++written, lane, v) : arr_put(*result, lane, ++written, v);
    };
    const int fill = fills[lane - 1];
    const value from = head.at(lane, head.length()), to = tail.at(lane, 1);
    for (int k = 1; k <= head.length(); ++k) append(head.at(lane, k));
    for (int k = 1; k <= fill; ++k) append(from < to ? from + k : from - k);
    // With a fill of -1 the first cell of the tail equals the last of the head and is skipped, so
    // 3 bound to 3 gives a single 3.
    for (int k = fill < 0 ? 2 : 1; k <= tail.length(); ++k) append(tail.at(lane, k));
  }
  return result;
}

// The buffer starts out as the row numbers, which is already the answer for column 0. For another
// column each row number gives way to its cell, and row 0 to the column's number: rows 0 and 2 of
// column 3 give 3 and the cell (2, 3).
vector_ptr subscripted_column(const array_handle& a, int j, std::span<const int> rows) {
  scratch<value> cells(rows.begin(), rows.end());
  if (j > 0) {
    std::ranges::transform(rows, cells.begin(), [&](int i) { return i ? arr_get(a, i, j) : j; });
  }
  return vec_from_values(cells, label_of_column(a, j));
}

// The positions, of 1..n, at which cell(position) is present.
std::vector<int> present_positions(int n, auto cell) {
  std::vector<int> positions = one_to(n);
  std::erase_if(positions, [&](int k) { return val_is_missing(cell(k)); });
  return positions;
}

// cols must not exceed data.cols, because each column takes its name directly from the same column
// of data.
array_ptr masked_cells(const array_handle& mask, const array_handle& data, int rows, int cols) {
  array_ptr result = arr_alloc(rows, cols);
  scratch<value> cells(rows), keep(rows);
  for (int j = 1; j <= result->cols; ++j) {
    read_broadcast(data, j, 1, cells);
    read_broadcast(mask, j, 1, keep);
    std::ranges::transform(cells, keep, cells.begin(), scalar::left_if_both);
    arr_set_col(*result, j, vec_from_values(cells, vec_arr(data, j).name));
  }
  return result;
}

// A NaN spoils every sum that it enters, which is what a cell that is no number must do.
void poison_codes(std::span<value> cells) {
  std::ranges::replace_if(
      cells, [](value v) { return !val_is_number(v); }, std::numeric_limits<double>::quiet_NaN());
}

array_ptr merge_on_first_column(const array_handle& a, const array_handle& b, merge_type type) {
  constexpr int key[] = {1};
  return join_merge({a, key}, {b, key}, {.type = type});
}

}  // namespace

array_ptr let_bind_rows(const array_handle& a, const array_handle& b) {
  array_ptr result = arr_alloc(a.rows + b.rows, std::max(a.cols, b.cols));
  scratch<value> cells(result->rows);
  for (int j = 1; j <= result->cols; ++j) {
    // The two spans meet at a.rows, so neither overwrites the other, and an array without rows
    // gets an empty span.
    read_broadcast(a, j, 1, std::span(cells).first(a.rows));
    read_broadcast(b, j, 1, std::span(cells).last(b.rows));
    arr_set_col(*result, j, vec_from_values(cells));
  }
  return result;
}

array_ptr let_bind_columns(const array_handle& a, const array_handle& b) {
  array_ptr result = arr_alloc(std::max(a.rows, b.rows), a.cols + b.cols);
  for (int k = 0; const array_handle* part : {&a, &b}) {
    for (int j = 1; j <= part->cols; ++j) {
      arr_set_col(*result, ++k, column_of_length(*part, j, result->rows));
    }
  }
  return result;
}

array_ptr let_shift_down(const array_handle& a) {
  array_ptr result = arr_filled(a.rows + 1, a.cols, val_missing_value);
  for (int j = 1; j <= a.cols; ++j) {
    // Row 1 stays missing, as arr_filled made it; the cells of a start at row 2.
    vec_copy_range(vec_arr(*result, j), 2, vec_arr(a, j), 1, a.rows);
  }
  return result;
}

array_ptr let_bind_rows_wide(const array_handle& a, const array_handle& b) {
  return filled_range(a, b, true);
}

array_ptr let_bind_columns_wide(const array_handle& a, const array_handle& b) {
  return filled_range(a, b, false);
}

std::vector<int> listed_indices(const array_handle& subscript, int row, int lowest, int highest) {
  std::vector<int> indices;
  // A subscript with too few rows gives an empty list, and so does a row without numbers;
  // let_subscript and listed_or_all both take that to mean the whole extent. A row of 2, missing
  // and 5 gives 2 and 5.
  for (int j = 1; row <= subscript.rows && j <= subscript.cols; ++j) {
    const value v = arr_get(subscript, row, j);
    if (val_is_number(v)) indices.push_back(val_check_subscript(v, lowest, highest));
  }
  return indices;
}

array_ptr let_subscript(const array_handle& a, const array_handle& b) {
  if (a.rows == 0) return arr_empty();
  std::vector<int> columns = listed_indices(b, 2, 0, a.cols);
  if (columns.empty()) columns = one_to(a.cols);
  const std::vector<int> rows = listed_indices(b, 1, 0, a.rows);

  array_ptr result = arr_alloc(rows.empty() ? a.rows : int(rows.size()), int(columns.size()));
  for (int k = 0; const int j : columns) {
    // Without listed rows a real column is shared whole. Column 0 has no vector to share and is
    // built as the row numbers 1 to a.rows.
    arr_set_col(*result, ++k,
                !rows.empty() ? subscripted_column(a, j, rows)
                : j == 0      ? subscripted_column(a, j, one_to(a.rows))
                              : vec_share(vec_arr(a, j)));
  }
  return result;
}

array_ptr let_merge_op(const array_handle& mask, const array_handle& data) {
  // Tested first, because a single cell would also pass as a one-row mask; it keeps all of data or
  // nothing.
  if (mask.rows == 1 && mask.cols == 1) {
    return val_is_missing(arr_get(mask, 1, 1)) ? arr_empty() : arr_copy(data);
  }
  // A mask with one row or one column does not limit that dimension; otherwise the overlap counts.
  // A 3 by 1 mask on 5 by 2 data gives rows = 3 and cols = 2.
  const int rows = mask.rows > 1 ? std::min(mask.rows, data.rows) : data.rows;
  const int cols = mask.cols > 1 ? std::min(mask.cols, data.cols) : data.cols;
  if (mask.rows == 1) {
    return arr_copy(*arr_select_cols(
        data, present_positions(cols, [&](int j) { return arr_get(mask, 1, j); })));
  }
  if (mask.cols == 1) {
    return arr_permute_rows(data,
                            present_positions(rows, [&](int i) { return arr_get(mask, i, 1); }));
  }
  return masked_cells(mask, data, rows, cols);
}

array_ptr let_matrix_product(const array_handle& a, const array_handle& b) {
  if (a.cols != b.rows) err_raise(error_code::incompatible_matrices);
  matrix left = mat_from_array(a);
  poison_codes(left.cells());
  array_ptr result = arr_alloc(a.rows, b.cols);
  for (int j = 1; j <= result->cols; ++j) {
    scratch<value> right = arr_column(b, j);
    poison_codes(right);
    scratch<double> product = arr_mul_vec(left, right);
    // A factor that is no number has made its sum NaN; val_number_or_missing keeps that from being
    // stored as a result.
    std::ranges::transform(product, product.begin(), val_number_or_missing);
    arr_set_col(*result, j, vec_from_values(product));
  }
  return result;
}

array_ptr let_set_intersect(const array_handle& a, const array_handle& b) {
  return merge_on_first_column(a, b, merge_type::all_pairs);
}

array_ptr let_set_difference(const array_handle& a, const array_handle& b) {
  return merge_on_first_column(a, b, merge_type::unmatched);
}

}  // namespace durvomat
