// A fold is a monoid: a default-constructed one has seen nothing, `of` has seen one cell, and `+=`
// appends what another has seen. So an argument under a selector is folded once, however many
// result cells it is broadcast to.
#include "language/reductions.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "language/elementwise.h"
#include "language/scalar_operators.h"

namespace durvomat {
namespace {

// Folds the numbers it meets and skips all other cells. A missing total means that no number has
// been seen, so the first one is taken as it is and Combine needs no neutral element.
template <auto Combine>
struct number_fold {
  value total = val_missing_value;
  // Kept apart from the total, because a missing total alone would look like an empty fold and the
  // next number would start it afresh.
  bool overflowed = false;

  static number_fold of(value v) { return {val_is_number(v) ? v : val_missing_value}; }
  void operator+=(const number_fold& later) {
    // An overflow in either part is final, so later numbers cannot bring the result back.
    overflowed |= later.overflowed;
    if (overflowed || !val_is_number(later.total)) return;
    total = val_is_number(total) ? Combine(total, later.total) : later.total;
    overflowed = !val_is_number(total);
  }
  value result() const { return overflowed ? val_missing_value : total; }
};

double smaller(double a, double b) { return std::min(a, b); }
double larger(double a, double b) { return std::max(a, b); }

// What the logical functions and the count need to know about the cells seen; `first` and `last`
// stay missing while the count is 0.
struct presence {
  double count = 0;
  bool any_missing = false;
  value first = val_missing_value, last = val_missing_value;  // of those present
};

template <auto Result>
struct presence_fold : presence {
  static presence_fold of(value v) {
    return {{val_is_missing(v) ? 0.0 : 1.0, val_is_missing(v), v, v}};
  }
  void operator+=(const presence_fold& later) {
    count += later.count;
    any_missing |= later.any_missing;
    first = scalar::first_present(first, later.first);
    // The arguments are swapped so that the later part's value wins, and the old one stays when
    // that part had none present.
    last = scalar::first_present(later.last, last);
  }
  value result() const { return Result(*this); }
};

value truth(bool holds) { return holds ? 1 : val_missing_value; }

value count_of(const presence& p) { return p.count; }
// A fold that has seen no cell gives 1 here and in nor_of, since it has met neither a missing cell
// nor a present one.
value and_of(const presence& p) { return truth(!p.any_missing); }
value nand_of(const presence& p) { return truth(p.any_missing); }
// Gives the value itself rather than 1, so the order of the arguments matters.
value or_of(const presence& p) { return p.first; }
value nor_of(const presence& p) { return truth(p.count == 0); }
// An odd count gives the last value present: with three present, the third.
value xor_of(const presence& p) { return std::fmod(p.count, 2) == 1 ? p.last : val_missing_value; }

// One fold for each column, one for each row, or one for the whole; none without a selector.
template <class Fold>
scratch<Fold> folded(const array_handle& a, selector direction) {
  if (direction == selector::none) return {};
  const bool by_row = direction == selector::rows, by_column = direction == selector::columns;
  // At least one fold, even for an array without rows or columns; it stays fresh and adds nothing
  // when broadcast.
  scratch<Fold> folds(std::max(1, by_row ? a.rows : by_column ? a.cols : 1));
  for (int j = 1; j <= a.cols; ++j) {
    vec_each_block(vec_arr(a, j), [&](std::span<const value> cells, int first) {
      Fold* fold = &folds[by_row ? first - 1 : by_column ? j - 1 : 0];
      for (const value v : cells) {
        *fold += Fold::of(v);
        // Moves on by one fold per cell when folding by row, and by none otherwise.
        fold += by_row;
      }
    });
  }
  return folds;
}

// Entry k, from 1, with broadcasting.
template <class Fold>
Fold broadcast(const scratch<Fold>& folds, int k) {
  // A single fold serves every position. Past the end of several, the position counts as one
  // missing cell, which leaves a sum alone but makes `and_of` fail.
  if (folds.size() == 1) return folds.front();
  return k <= std::ssize(folds) ? folds[k - 1] : Fold::of(val_missing_value);
}

// An argument widens the result only in the directions it is not folded over. With x of 5 rows and
// 3 columns, cols(x) asks for 1 by 3, rows(x) for 5 by 1, and x alone for 5 by 3.
template <class Fold>
array_ptr let_reduce(std::span<const selected_array> arguments) {
  int rows = 1, cols = 1;
  std::vector<scratch<Fold>> folds;
  for (const auto& [a, direction] : arguments) {
    if (direction == selector::none || direction == selector::rows) rows = std::max(rows, a->rows);
    if (direction == selector::none || direction == selector::columns) {
      cols = std::max(cols, a->cols);
    }
    // Pushed even when empty, so that folds[k] always belongs to arguments[k].
    folds.push_back(folded<Fold>(*a, direction));
  }

  array_ptr result = arr_alloc(rows, cols);
  scratch<value> cells(rows);
  for (int j = 1; j <= cols; ++j) {
    scratch<Fold> totals(rows);
    value label = val_missing_value;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
      const auto& [a, direction] = arguments[k];
      if (direction == selector::none) read_broadcast(*a, j, 1, cells);
      // The first argument folded by columns that has a string label gives the result column its
      // name.
      if (direction == selector::columns && !val_is_string(label)) label = label_of_column(*a, j);
      for (int i = 1; i <= rows; ++i) {
        // Arguments are appended in the order written, which decides the value that first and last
        // refer to. A fold of the whole is also looked up by j, and being single it fits every
        // column.
        totals[i - 1] += direction == selector::none
                             ? Fold::of(cells[i - 1])
                             : broadcast(folds[k], direction == selector::rows ? i : j);
      }
    }
    // The buffer that held the cells read is reused for the results, as all of them are in the
    // totals by now.
    std::ranges::transform(totals, cells.begin(), &Fold::result);
    arr_set_col(*result, j, vec_from_values(cells, label));
  }
  return result;
}

using list = std::span<const selected_array>;

}  // namespace

// Where no number is found the sum is missing, not 0.
array_ptr let_sum(list arguments) { return let_reduce<number_fold<std::plus<>{}>>(arguments); }
array_ptr let_product(list arguments) {
  return let_reduce<number_fold<std::multiplies<>{}>>(arguments);
}
array_ptr let_minimum(list arguments) { return let_reduce<number_fold<smaller>>(arguments); }
array_ptr let_maximum(list arguments) { return let_reduce<number_fold<larger>>(arguments); }
array_ptr let_count(list arguments) { return let_reduce<presence_fold<count_of>>(arguments); }
array_ptr let_and(list arguments) { return let_reduce<presence_fold<and_of>>(arguments); }
array_ptr let_nand(list arguments) { return let_reduce<presence_fold<nand_of>>(arguments); }
array_ptr let_or(list arguments) { return let_reduce<presence_fold<or_of>>(arguments); }
array_ptr let_nor(list arguments) { return let_reduce<presence_fold<nor_of>>(arguments); }
array_ptr let_xor(list arguments) { return let_reduce<presence_fold<xor_of>>(arguments); }

}  // namespace durvomat
