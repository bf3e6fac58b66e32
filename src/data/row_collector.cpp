/*
 * Turns a stream of cells in row order into columns, one batch at a time. When a cell finds the
 * batch full, start_batch has store_batch transpose it into the columns, which grow by doubling,
 * and then sets the room for the next batch. finish stores the last batch at the exact length and
 * hands the columns to the array.
 */
#include "data/row_collector.h"

#include <algorithm>

namespace durvomat {
namespace {

constexpr int batch_cells = 32768;
static_assert(batch_cells >= max_columns, "a batch holds whole rows");

// Gives a column another length and keeps its first cells. The old vector goes before the new one
// is made, because the widest array takes every vector that the store has.
void set_length(vector_ptr& column, int length, int cells_kept) {
  if (column && column->length == length) return;
  scratch<value> kept(cells_kept);
  if (column) vec_read(*column, 1, kept);
  column.reset();
  column = vec_new(length);
  if (!kept.empty()) vec_write(*column, 1, kept);
}

}  // namespace

row_collector::row_collector(int cols) : cols_(cols), columns_(cols) {}

void row_collector::start_batch() {
  if (!batch_.empty()) {
    const int rows = stored_rows_ + static_cast<int>(batch_.size()) / cols_;
    // Reached only when a further cell is waiting, so exactly max_rows rows still pass through
    // finish.
    if (rows == max_rows) vec_too_long();
    const int length = columns_[0] ? columns_[0]->length : 0;
    // With 10 columns a batch has 3276 rows: the first makes columns of 6552, the second fits, the
    // third makes them 19656.
    store_batch(rows <= length ? length : std::min(2 * rows, max_rows));
  }
  batch_room_ = std::size_t(cols_) * std::min(batch_cells / cols_, max_rows - stored_rows_);
}

void row_collector::store_batch(int column_length) {
  scratch<value> cells(batch_.size() / cols_);
  for (int j = 0; j < cols_; ++j) {
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = batch_[i * cols_ + j];
    set_length(columns_[j], column_length, stored_rows_);
    vec_write(*columns_[j], stored_rows_ + 1, cells);
  }
  // Counted after the loop, since each column needs the old number both to keep its cells and to
  // place the new ones.
  stored_rows_ += static_cast<int>(cells.size());
  batch_.clear();
}

array_ptr row_collector::finish() {
  if (batch_.empty()) return arr_empty();
  const int batch_rows = (static_cast<int>(batch_.size()) + cols_ - 1) / cols_;
  batch_.resize(std::size_t(batch_rows) * cols_, val_missing_value);
  store_batch(stored_rows_ + batch_rows);
  array_ptr a = arr_alloc(stored_rows_, cols_);
  for (int j = 1; j <= cols_; ++j) arr_set_col(*a, j, std::move(columns_[j - 1]));
  return a;
}

}  // namespace durvomat
