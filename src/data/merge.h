// The merge engine behind `join` and the operators ?= and ?-.
#pragma once

#include <span>

#include "store/array.h"

namespace durvomat {

// The numbers are those of the `type` qualifier.
enum class merge_type {
  all_pairs = 0,
  first_pair = 1,           // one row for a key
  unmatched = 2,            // the first array's rows that have no partner
  pairs_and_unmatched = 3,  // both
  spread = 4,               // one row for a key, with all its partners side by side
};

struct merge_side {
  const array_handle& array;  // may be empty
  std::span<const int> keys;  // as many on both sides
};

struct merge_options {
  merge_type type = merge_type::all_pairs;
  bool missing_keys = false;  // whether rows with a missing key take part
  // With `spread`: the second array's column (no key) whose level says where a partner goes. With
  // 0 the partners follow one another.
  int group = 0;
};

// The first array's columns, then those of the second that are no keys, without labels. Rows come
// in ascending order of their keys, and otherwise in the order of the data. Error 39 for a result
// too large for an array.
array_ptr join_merge(const merge_side& first, const merge_side& second,
                     const merge_options& options);

}  // namespace durvomat
