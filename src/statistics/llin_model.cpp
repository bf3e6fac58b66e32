/*
 * Turns rows of data into the occupied cells of a contingency table, and a choice of factor sets
 * into a design matrix with one row for each cell. The cells come first, because their level
 * counts decide how many parameters a term has. Terms are then laid end to end in one run of
 * parameters, each remembering where its own begin. The coding of levels is held in llin_effect_at
 * alone, so a design and the effects later computed from its parameters agree.
 */
#include "statistics/llin_model.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "store/selection.h"

namespace durvomat {
namespace {

// The next set of as many of the factors 0..n-1, in lexicographic order; false after the last.
bool next_combination(factor_set& set, int n) {
  const int size = static_cast<int>(set.size());
  for (int k = size - 1; k >= 0; --k) {
    // Position k can go no higher than n - (size - k), which leaves room for the larger ones after
    // it. With n = 4, {0, 3} cannot raise its 3, so it becomes {1, 2}.
    if (set[k] < n - (size - k)) {
      std::iota(set.begin() + k, set.end(), set[k] + 1);
      return true;
    }
  }
  return false;
}

// The count is checked term by term, since the sets of many factors are too many to list.
void add_term(llin_model& model, const llin_cells& cells, const factor_set& factors) {
  llin_term term{factors, {}, model.parameters};
  // A double, because the product over many factors could overflow an int before the test below.
  double parameters = 1;
  for (const int f : factors) {
    term.level_counts.push_back(cells.factors[f].size());
    parameters *= term.level_counts.back() - 1;
  }
  // Equality fails too, since the constant needs a cell of its own: a full 2 x 3 model has 5
  // parameters and passes with 6 cells, but not with 5.
  if (model.parameters + parameters >= cells.size()) {
    err_raise(error_code::general, "Model includes too many constraints for number of cells.");
  }
  model.parameters += static_cast<int>(parameters);
  model.terms.push_back(std::move(term));
}

// The rows of the data in which the factors and the count are all numbers.
row_mask complete_rows(const array_handle& data, std::span<const int> factor_columns,
                       int count_column) {
  row_mask complete(data.rows, true);
  for (const int j : factor_columns) {
    if (std::ranges::count(arr_column(data, j), 0.0) > 0) {
      err_raise(error_code::general, "factor levels must be > 0");
    }
  }
  arr_mark_invalid(data, factor_columns, complete, value_class::number);
  vec_mark_invalid(vec_arr(data, count_column), complete, value_class::number);
  return complete;
}

}  // namespace

llin_cells llin_aggregate_cells(const array_handle& data, std::span<const int> factor_columns,
                                int count_column) {
  const row_mask complete = complete_rows(data, factor_columns, count_column);
  const scratch<double> counts = vec_gather(vec_arr(data, count_column), kept_rows(complete));
  // Comes before the minimum and maximum, which are undefined for an empty range.
  if (counts.empty()) err_raise(error_code::insufficient_rows);
  if (std::ranges::min(counts) < 0) err_raise(error_code::invalid_value, "data values");
  if (std::ranges::max(counts) == 0) err_raise(error_code::insufficient_rows);

  // Uses the same mask as the counts, so row i here belongs to counts[i].
  const array_ptr factors = arr_subset(data, factor_columns, complete);
  const distinct_rows distinct = arr_distinct_rows(*factors);
  scratch<double> sums(distinct.first_rows.size());
  for (std::size_t i = 0; i < counts.size(); ++i) sums[distinct.of_row[i] - 1] += counts[i];
  scratch<int> first_rows = distinct.first_rows;
  std::ranges::sort(first_rows);

  llin_cells cells;
  // The sums follow the numbering of the distinct rows, so each is looked up through its first
  // row. Rows (2,1), (1,1), (2,1) with counts 3, 4, 5 give the cells (2,1) with 8 and (1,1) with
  // 4.
  for (const int row : first_rows) cells.counts.push_back(sums[distinct.of_row[row - 1] - 1]);
  for (int f = 0; f < factors->cols; ++f) {
    cells.factors.push_back(vec_levels(vec_gather(vec_arr(*factors, f + 1), first_rows)));
    if (cells.factors.back().size() == 1) {
      err_raise(error_code::general,
                "Variable in column " + std::to_string(factor_columns[f]) + " has only one level.");
    }
  }
  return cells;
}

// `order` must not exceed the number of factors. A further set adds only its own term, not its
// subsets, and is not compared with those already there.
llin_model llin_terms(const llin_cells& cells, int order, std::span<const factor_set> further) {
  llin_model model;
  for (int size = 1; size <= order; ++size) {
    factor_set factors(size);
    std::iota(factors.begin(), factors.end(), 0);
    do {
      add_term(model, cells, factors);
    } while (next_combination(factors, static_cast<int>(cells.factors.size())));
  }
  for (const factor_set& factors : further) add_term(model, cells, factors);
  return model;
}

// The Kronecker product of the factors' codes: the first level is -1 for all of a factor's
// parameters, any other level 1 for its own.
llin_contrast llin_effect_at(const llin_term& term, std::span<const int> term_levels) {
  llin_contrast effect{{0}, 1};
  for (std::size_t k = 0; k < term_levels.size(); ++k) {
    const int level = term_levels[k], width = term.level_counts[k] - 1;
    // The range of this factor's parameters. With two factors of three levels, levels {0, 2} give
    // {0, 1} and then {1, 3}, with sign -1.
    const int first = level == 0 ? 0 : level - 1, end = level == 0 ? width : level;
    if (level == 0) effect.sign = -effect.sign;
    scratch<int> product;
    for (const int outer : effect.parameters) {
      for (int inner = first; inner < end; ++inner) product.push_back(outer * width + inner);
    }
    effect.parameters = std::move(product);
  }
  // Added last, because the loop multiplies positions that must count from the term's own start.
  for (int& parameter : effect.parameters) parameter += term.first_parameter;
  return effect;
}

matrix llin_design(const llin_cells& cells, const llin_model& model) {
  matrix design(cells.size(), model.parameters);
  for (const llin_term& term : model.terms) {
    err_check_interrupt();
    std::vector<int> term_levels(term.factors.size());
    for (int i = 0; i < cells.size(); ++i) {
      std::ranges::transform(term.factors, term_levels.begin(),
                             [&](int f) { return cells.level(f, i); });
      const llin_contrast effect = llin_effect_at(term, term_levels);
      // Parameters that are not listed keep 0: a factor of three levels has the rows -1 -1, 1 0
      // and 0 1.
      for (const int j : effect.parameters) design(i, j) = effect.sign;
    }
  }
  return design;
}

}  // namespace durvomat
