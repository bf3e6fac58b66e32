// Average ranks.
#pragma once

#include <span>

#include "store/memory.h"
#include "store/value.h"

namespace durvomat {

struct ranking {
  scratch<value> ranks;  // row by row, from 1; missing where the row holds no number
  double tie_sum = 0;    // of t^3 - t over the groups of t tied numbers
};

enum class tie_rule {
  // Neighbours that are equal under val_compare tie, so that a chain of them shares one mean rank
  // even when its ends differ.
  tolerant,
  // The same, but numbers that are all below 0.1 are first scaled up until one is 0.1: a test must
  // not see only ties because its data are in small units.
  scaled,
  exact,
};

// Ranks the ordinary numbers of a column.
ranking sta_rank_column(std::span<const value> column, tie_rule rule = tie_rule::tolerant);

}  // namespace durvomat
