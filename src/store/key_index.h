// Looks keys up by val_compare, whose equality is not transitive and so cannot order a search.
#pragma once

#include <optional>
#include <span>

#include "store/memory.h"
#include "store/value.h"

namespace durvomat {

class key_index {
 public:
  // Keys of `width` > 0 values each, one after another. They must outlive the index.
  key_index(std::span<const value> keys, int width);

  // The number, from 0, of the first key that equals `wanted` in every column.
  std::optional<int> find(std::span<const value> wanted) const;

 private:
  std::optional<int> find_in_order(std::span<const value> wanted) const;
  std::span<const value> key(int k) const { return keys_.subspan(std::size_t(k) * width_, width_); }

  std::span<const value> keys_;
  int width_;
  scratch<int> order_;  // of the keys by exact value, equal ones by number
};

}  // namespace durvomat
