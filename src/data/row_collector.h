#pragma once

#include "store/array.h"

namespace durvomat {

// Builds an array from cells that arrive row by row, their number unknown. Only a small batch is
// held in plain memory; the rest is already in columns, which can be paged out.
class row_collector {
 public:
  explicit row_collector(int cols);

  // The next cell. Error 39 for the first one of row 32701.
  void add(value cell) {
    if (batch_.size() == batch_room_) start_batch();
    batch_.push_back(cell);
  }

  // The array, its last row filled up with missing values; empty when no cell was added.
  array_ptr finish();

 private:
  void start_batch();
  void store_batch(int column_length);

  int cols_;
  int stored_rows_ = 0;
  scratch<vector_ptr> columns_;  // longer than stored_rows_ while they are growing
  scratch<value> batch_;         // row after row
  std::size_t batch_room_ = 0;
};

}  // namespace durvomat
