/*
 * Lays out a table of levels, body and margins for printing or returning, and can first reorder it
 * by its margins. The constructor sizes the cells one larger than the levels each way, and the
 * caller fills them, margins included, before sorting or showing. Sorting moves levels and cells
 * together, so that each figure stays with its levels. Both outputs go through the same layout, in
 * which body cell (i, j), counted from 0, lands at row i + 2 and column j + 2.
 */
#include "statistics/two_way_table.h"

#include <algorithm>
#include <utility>

#include "store/selection.h"

namespace durvomat {
namespace {

constexpr int frame_width = 2;  // the levels before the body, and the margin behind it

// Only the last level is looked at, so a missing level must stand at the end. The comparison
// counts as 0 or 1: three levels ending in the missing value give 2.
int without_missing(std::span<const value> levels) {
  return static_cast<int>(levels.size()) - (!levels.empty() && val_is_missing(levels.back()));
}

// The indices 0..last, the first `sortable` of them in the order of their margins. These are
// compared as they will be shown, so that rounding in a sum of weights breaks no tie.
scratch<int> sorted_indices(int last, int sortable, margin_order order, auto margin) {
  scratch<int> indices = indices_below(last + 1);
  if (order == margin_order::by_level) return indices;
  const double sign = order == margin_order::ascending ? 1 : -1;
  // Descending order negates the keys instead of reversing the result, so ties stay in place:
  // margins 3, 7, 3 give the indices 1, 0, 2. Indices from `sortable` on, the margin's among them,
  // are not moved.
  std::ranges::stable_sort(std::span(indices).first(sortable), {},
                           [&](int k) { return sign * val_stored(margin(k)); });
  return indices;
}

// The indices may be one longer than the values, as they include the margin; that last one is not
// used for levels.
void permute(std::span<value> values, std::span<const int> indices) {
  const scratch<value> before(values.begin(), values.end());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = before[indices[k]];
}

table laid_out(const two_way_table& t, const table_corners& corners) {
  table result = table::blank(t.rows() + frame_width, t.cols() + frame_width);
  result.put(1, 1, corners.top_left);
  result.put(1, result.cols(), corners.top_right);
  result.put(result.rows(), 1, corners.bottom_left);
  for (int j = 0; j < t.cols(); ++j) result.put(1, j + 2, as_is(t.column_levels[j]));
  for (int i = 0; i < t.rows(); ++i) result.put(i + 2, 1, as_is(t.row_levels[i]));
  for (int i = 0; i <= t.rows(); ++i) {
    err_check_interrupt();
    for (int j = 0; j <= t.cols(); ++j) result.put(i + 2, j + 2, as_is(t.cells(i, j)));
  }
  return result;
}

}  // namespace

two_way_table::two_way_table(scratch<value> of_rows, scratch<value> of_columns)
    : row_levels(std::move(of_rows)), column_levels(std::move(of_columns)) {
  // Checked before the matrix is allocated, and counting the two extra columns of the layout.
  if (std::ssize(column_levels) + frame_width > max_columns) {
    err_raise(error_code::out_of_range, "too many columns");
  }
  cells =
      matrix(static_cast<int>(row_levels.size()) + 1, static_cast<int>(column_levels.size()) + 1);
}

int two_way_table::present_rows() const { return without_missing(row_levels); }
int two_way_table::present_cols() const { return without_missing(column_levels); }

void tabulate_sort_by_margins(two_way_table& t, margin_order of_rows, margin_order of_columns) {
  if (of_rows == margin_order::by_level && of_columns == margin_order::by_level) return;
  // Both orders are worked out before a cell moves, because the margins are read from the cells
  // themselves. The loops below run through the last index, so the margins are rearranged along
  // with the body.
  const scratch<int> rows =
      sorted_indices(t.rows(), t.present_rows(), of_rows, [&](int i) { return t.row_margin(i); });
  const scratch<int> columns = sorted_indices(t.cols(), t.present_cols(), of_columns,
                                              [&](int j) { return t.column_margin(j); });
  permute(t.row_levels, rows);
  permute(t.column_levels, columns);
  const matrix before = t.cells;
  for (int j = 0; j <= t.cols(); ++j) {
    for (int i = 0; i <= t.rows(); ++i) t.cells(i, j) = before(rows[i], columns[j]);
  }
}

array_ptr two_way_array(const two_way_table& t, const table_corners& corners) {
  return laid_out(t, corners).to_array();
}

void out_two_way(const two_way_table& t, const table_corners& corners, table_style style) {
  table shown = laid_out(t, corners);
  // The printer would leave a missing value blank in a column that holds texts.
  if (t.present_rows() < t.rows()) shown.put(t.rows() + 1, 1, "*");
  // Three row levels make five rows, with lines after row 1 and row 4.
  style.row_separators = {1, shown.rows() - 1};
  style.column_separators = {1, shown.cols() - 1};
  style.header_row = true;
  shown.style = std::move(style);
  shown.print();
}

}  // namespace durvomat
