// Sorting rows and finding distinct values, all in the order of val_compare.
#pragma once

#include <optional>
#include <span>

#include "store/array.h"

namespace durvomat {

// A copy of an array's key columns, the most significant first, for comparing rows.
class row_keys {
 public:
  row_keys(const array_handle& a, std::span<const int> columns);

  // The order of a row here and a row of `other`, which has as many keys, as a sign.
  int compare(int row, const row_keys& other, int other_row) const {
    const value* a = cells_.data() + (row - 1) * width_;
    const value* b = other.cells_.data() + (other_row - 1) * width_;
    for (std::size_t k = 0; k < width_; ++k) {
      if (const int order = val_compare(a[k], b[k])) return order;
    }
    return 0;
  }

  // As arr_sort_rows.
  scratch<int> sorted_rows() const;

  // The same in linear time. Nothing when that would not pay, or unless each key holds only missing
  // values and numbers that are either the same or clearly apart.
  std::optional<scratch<int>> radix_sorted_rows() const;

 private:
  int rows_;
  std::size_t width_;
  scratch<value> cells_;  // row after row
};

// The row numbers in ascending order of the key columns, the most significant first. Rows with
// equal keys keep their order.
scratch<int> arr_sort_rows(const array_handle& a, std::span<const int> keys);

// The same for one column in plain memory, whose first entry is row 1.
scratch<int> srt_order(std::span<const value> column);

// The positions, from 0, of the ordinary numbers of a column, ascending by plain comparison. Equal
// numbers keep their order.
scratch<int> srt_order_of_numbers(std::span<const value> column);

// Ascending by plain comparison; for ordinary numbers.
void vec_sort_real(std::span<double> numbers);

// The ordinary numbers of a column, ascending.
scratch<double> vec_sorted_numbers(const vector_record& v);

// The distinct values of a column.
struct levels {
  scratch<value> values;  // ascending; each as it first occurred
  scratch<int> counts;    // of the rows at each level
  scratch<int> of_row;    // each row's position in `values`, from 1; 0 for a row left out

  int size() const { return static_cast<int>(values.size()); }
};

// Rows whose class is not `taken` are left out.
levels vec_levels(std::span<const value> column, class_mask taken = all_classes);

// The position of v among ascending levels, from 1; 0 when it is none of them.
int level_position(std::span<const value> ascending, value v);

// Makes the missing value the last level, without rows, unless it is a level already.
void add_missing_level(levels& found);

// The distinct rows of an array, in ascending order of their contents.
struct distinct_rows {
  scratch<int> first_rows;  // where each first occurs
  scratch<int> counts;
  scratch<int> of_row;  // each row's position in `first_rows`, from 1; 0 for a row left out
};

distinct_rows arr_distinct_rows(const array_handle& a);

}  // namespace durvomat
