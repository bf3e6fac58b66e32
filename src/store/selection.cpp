/*
 * Builds new arrays, vectors and lists from chosen columns and rows. Whole columns are shared,
 * while a choice of rows gathers the cells into new columns. A row choice can start as a mask that
 * the marking functions only ever clear, so several conditions combine on one mask; kept_rows then
 * turns it into row numbers for arr_permute_rows. Those numbers count from 1, so access to plain
 * memory subtracts one.
 */
#include "store/selection.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "store/key_index.h"

namespace durvomat {
namespace {

// Finds a new value through an index over the old ones; the position found, from 0, serves both
// lists. A null or empty table matches nothing.
class pair_table {
 public:
  explicit pair_table(const array_handle* table)
      : old_values_(column(table, 1)), new_values_(column(table, 2)), index_(old_values_, 1) {}

  // The new value of the earliest pair whose old value equals x.
  std::optional<value> find(value x) const {
    const std::optional<int> pair = index_.find({&x, 1});
    return pair ? std::optional(new_values_[*pair]) : std::nullopt;
  }

 private:
  static scratch<value> column(const array_handle* table, int j) {
    return table && table->rows > 0 ? arr_column(*table, j) : scratch<value>();
  }

  // index_ is built from old_values_ and must be declared after it, since members are initialised
  // in this order.
  scratch<value> old_values_, new_values_;
  key_index index_;
};

// Searched in table order, because intervals may overlap and the first wins. Both bounds belong to
// an interval: with 1 to 5 before 5 to 9, the value 5 takes the first.
class interval_table {
 public:
  explicit interval_table(const array_handle* table) {
    for (int i = 1; table && i <= table->rows; ++i) {
      intervals_.push_back({arr_get(*table, i, 1), arr_get(*table, i, 2), arr_get(*table, i, 3)});
    }
  }

  // The new value of the first interval that holds x.
  std::optional<value> find(value x) const {
    err_check_interrupt();
    for (const interval& i : intervals_) {
      if (val_compare(i.lower, x) <= 0 && val_compare(x, i.upper) <= 0) return i.new_value;
    }
    return std::nullopt;
  }

 private:
  struct interval {
    value lower, upper, new_value;
  };

  scratch<interval> intervals_;
};

}  // namespace

std::vector<int> one_to(int n) {
  // A negative n gives an empty list instead of a huge unsigned size.
  std::vector<int> list(std::max(n, 0));
  std::iota(list.begin(), list.end(), 1);
  return list;
}

// Here n must not be negative.
scratch<int> indices_below(int n) {
  scratch<int> indices(n);
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

scratch<double> only_numbers(scratch<value> values) {
  std::erase_if(values, [](value v) { return !val_is_number(v); });
  return values;
}

// Columns {3, 1} with one spare give three columns, of which the caller must set the third.
array_ptr arr_select_cols(const array_handle& a, std::span<const int> columns, int spare) {
  array_ptr result = arr_alloc(a.rows, static_cast<int>(columns.size()) + spare);
  for (int k = 0; const int j : columns) arr_set_col(*result, ++k, vec_share(vec_arr(a, j)));
  return result;
}

// The number of rows comes from the new column, which must be as long as those of a. It is read
// before the column is moved away.
array_ptr arr_insert_col(const array_handle& a, vector_ptr column, int k) {
  array_ptr result = arr_alloc(column->length, a.cols + 1);
  arr_set_col(*result, k, std::move(column));
  // Columns from k on move one place right: with k = 2, column 1 stays and 2 becomes 3.
  for (int j = 1; j <= a.cols; ++j) arr_set_col(*result, j + (j >= k), vec_share(vec_arr(a, j)));
  return result;
}

scratch<value> values_at_rows(std::span<const value> column, std::span<const int> rows) {
  scratch<value> picked(rows.size());
  std::ranges::transform(rows, picked.begin(), [&](int row) { return column[row - 1]; });
  return picked;
}

scratch<value> vec_gather(const vector_record& v, std::span<const int> rows) {
  // A few rows are not worth a copy of the column, even when each is a read from disk.
  constexpr int cells_copied_per_access = 16;
  // In a column of 1600 cells, 100 rows are read singly and 101 rows cause a copy.
  if (std::ssize(rows) * cells_copied_per_access > v.length) {
    return values_at_rows(vec_values(v), rows);
  }
  scratch<value> picked(rows.size());
  std::ranges::transform(rows, picked.begin(), [&](int i) { return vec_get_real(v, i); });
  return picked;
}

// A row listed twice appears twice.
array_ptr arr_permute_rows(const array_handle& a, std::span<const int> rows) {
  array_ptr result = arr_alloc(static_cast<int>(rows.size()), a.cols);
  for (int j = 1; j <= result->cols; ++j) {
    const vector_record& column = vec_arr(a, j);
    arr_set_col(*result, j, vec_from_values(vec_gather(column, rows), column.name));
  }
  return result;
}

scratch<int> kept_rows(const row_mask& mask) {
  scratch<int> rows;
  rows.reserve(mask.size());
  for (int i = 1; i <= std::ssize(mask); ++i) {
    if (mask[i - 1]) rows.push_back(i);
  }
  return rows;
}

array_ptr arr_subset(const array_handle& a, std::span<const int> columns, const row_mask& mask) {
  array_ptr selected = arr_select_cols(a, columns);
  const scratch<int> rows = kept_rows(mask);
  // With every row kept, the shared columns serve as they are and no cell is copied.
  if (std::ssize(rows) == a.rows) return selected;
  return arr_permute_rows(*selected, rows);
}

// An array without columns keeps all its rows, as nothing clears the mask.
array_ptr arr_drop_invalid_rows(const array_handle& a) {
  const std::vector<int> columns = one_to(a.cols);
  row_mask mask(a.rows, true);
  arr_mark_invalid(a, columns, mask, value_class::number);
  return arr_subset(a, columns, mask);
}

// Counts elements, not rows, and also those whose mask entry was already clear.
int vec_mark_invalid(const vector_record& v, row_mask& mask, class_mask wanted) {
  int invalid = 0;
  vec_each_block(v, [&](std::span<const value> cells, int row) {
    for (const value x : cells) {
      if (!wanted.has(val_class(x))) {
        mask[row - 1] = false;
        ++invalid;
      }
      ++row;
    }
  });
  return invalid;
}

bool arr_mark_invalid(const array_handle& a, std::span<const int> columns, row_mask& mask,
                      class_mask wanted) {
  bool any = false;
  // The |= evaluates its right side even after a hit; a short-circuiting || would leave later
  // columns unmarked.
  for (const int j : columns) any |= vec_mark_invalid(vec_arr(a, j), mask, wanted) > 0;
  return any;
}

// Works by the complement: marking with the unwanted classes clears `empty` wherever a wanted
// value stands. If numbers are wanted, a row of a missing value and 5 is cleared by the 5. The
// result ignores what the mask held before.
int arr_mark_empty_rows(const array_handle& a, std::span<const int> columns, row_mask& mask,
                        class_mask wanted) {
  class_mask unwanted;
  unwanted.bits = all_classes.bits & ~wanted.bits;
  row_mask empty(a.rows, true);
  arr_mark_invalid(a, columns, empty, unwanted);
  const scratch<int> empty_rows = kept_rows(empty);
  for (const int i : empty_rows) mask[i - 1] = false;
  return a.rows - static_cast<int>(empty_rows.size());
}

// Each element is replaced once: with pairs 1 to 2 and 2 to 3, a 1 becomes 2.
vector_ptr vec_recode(const vector_record& v, const recoding& rules) {
  const pair_table pairs(rules.pairs);
  const interval_table intervals(rules.intervals);
  return vec_map(v, [&](value x) {
    if (const std::optional<value> paired = pairs.find(x)) return *paired;
    return intervals.find(x).value_or(rules.otherwise.value_or(x));
  });
}

}  // namespace durvomat
