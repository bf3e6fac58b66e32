#include "store/key_index.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "errors/error.h"

namespace durvomat {
namespace {

// Among tiny numbers nearly all keys are equal. A search that meets more different values than this
// gives up the index, since trying the keys in order then soon finds the first.
constexpr int most_runs_per_column = 64;

}  // namespace

key_index::key_index(std::span<const value> keys, int width)
    : keys_(keys), width_(width), order_(keys.size() / width) {
  std::iota(order_.begin(), order_.end(), 0);
  std::ranges::stable_sort(order_, std::ranges::lexicographical_compare,
                           [this](int k) { return key(k); });
}

// Follows, column by column, every run of one exact value that compares equal.
std::optional<int> key_index::find(std::span<const value> wanted) const {
  std::optional<int> first;
  int runs_left = most_runs_per_column * width_;
  // Keys that are known to match, and in how many columns.
  std::vector<std::pair<std::span<const int>, int>> matching{{order_, 0}};
  while (!matching.empty()) {
    auto [candidates, column] = matching.back();
    matching.pop_back();
    if (column == width_) {
      first = std::min(first.value_or(candidates.front()), candidates.front());
      continue;
    }
    const auto cell = [this, at = column](int k) { return key(k)[at]; };
    const value x = wanted[column];
    const double reach = val_is_number(x) ? 2 * val_tolerance(x, x) : 0;
    auto run = std::ranges::lower_bound(candidates, x - reach, {}, cell);
    while (run != candidates.end() && cell(*run) <= x + reach) {
      if (--runs_left < 0) return find_in_order(wanted);
      const auto run_end = std::ranges::upper_bound(run, candidates.end(), cell(*run), {}, cell);
      if (val_compare(cell(*run), x) == 0) matching.push_back({{run, run_end}, column + 1});
      run = run_end;
    }
  }
  return first;
}

std::optional<int> key_index::find_in_order(std::span<const value> wanted) const {
  const auto same = [](value a, value b) { return val_compare(a, b) == 0; };
  err_check_interrupt();
  for (int k = 0; k < std::ssize(order_); ++k) {
    if (std::ranges::equal(key(k), wanted, same)) return k;
  }
  return std::nullopt;
}

}  // namespace durvomat
