#include "store/sorting.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "store/search.h"
#include "store/selection.h"

namespace durvomat {
namespace {

auto by_keys(const row_keys& keys) {
  return [&keys](int a, int b) { return keys.compare(a, keys, b); };
}

auto by_cell(std::span<const value> column) {
  return [column](int a, int b) { return val_compare(column[a - 1], column[b - 1]); };
}

// A bottom-up merge sort of the rows 1..n. It is our own because tolerant equality is no strict
// weak order, which the standard sorts need to stay within their range.
scratch<int> merge_sort(int n, const auto& compare) {
  scratch<int> order(n), merged(n);
  std::iota(order.begin(), order.end(), 1);
  const auto descends = [&](int a, int b) { return compare(a, b) > 0; };
  if (std::ranges::adjacent_find(order, descends) == order.end()) return order;

  for (int run = 1; run < n; run *= 2) {
    for (int start = 0; start < n; start += 2 * run) {
      const int middle = std::min(start + run, n), end = std::min(middle + run, n);
      int left = start, right = middle, out = start;
      while (left < middle && right < end) {
        // Without a branch, which the processor would guess wrong every other time.
        const bool from_right = descends(order[left], order[right]);
        merged[out++] = order[from_right ? right : left];
        right += from_right;
        left += !from_right;
      }
      while (left < middle) merged[out++] = order[left++];
      while (right < end) merged[out++] = order[right++];
    }
    order.swap(merged);
    err_check_interrupt();
  }
  return order;
}

// Enters one row after another into a sorted list, unless an equal row is there already. With an
// equality that is not transitive the result depends on the order of the rows and of the probes.
distinct_rows find_distinct(int n, const auto& compare, auto is_taken) {
  distinct_rows found{.of_row = scratch<int>(n)};
  scratch<int>& first_rows = found.first_rows;
  for (int row = 1; row <= n; ++row) {
    if (!is_taken(row)) continue;
    const search_result search =
        srt_bsearch(static_cast<int>(first_rows.size()),
                    [&](int position) { return compare(first_rows[position - 1], row); });
    if (!search.found) first_rows.insert(first_rows.begin() + search.position, row);
    found.of_row[row - 1] = search.found ? first_rows[search.position - 1] : row;
  }

  // So far a row knows its first occurrence; only now are the positions final.
  scratch<int> position_of(n + 1);
  for (int position = 0; const int row : first_rows) position_of[row] = ++position;
  found.counts.resize(first_rows.size());
  for (int& entry : found.of_row) {
    entry = position_of[entry];
    if (entry > 0) ++found.counts[entry - 1];
  }
  return found;
}

}  // namespace

row_keys::row_keys(const array_handle& a, std::span<const int> columns)
    : rows_(a.rows), width_(columns.size()), cells_(width_ * a.rows) {
  for (std::size_t k = 0; k < width_ && rows_ > 0; ++k) {
    vec_each_block(vec_arr(a, columns[k]), [&](std::span<const value> cells, int row) {
      for (const value x : cells) cells_[(row++ - 1) * width_ + k] = x;
    });
  }
}

scratch<int> row_keys::sorted_rows() const { return merge_sort(rows_, by_keys(*this)); }

scratch<int> arr_sort_rows(const array_handle& a, std::span<const int> keys) {
  return row_keys(a, keys).sorted_rows();
}

scratch<int> srt_order(std::span<const value> column) {
  return merge_sort(static_cast<int>(column.size()), by_cell(column));
}

void vec_sort_real(std::span<double> numbers) {
  if (!std::ranges::is_sorted(numbers)) std::ranges::sort(numbers);
}

scratch<double> vec_sorted_numbers(const vector_record& v) {
  scratch<double> numbers = only_numbers(vec_values(v));
  vec_sort_real(numbers);
  return numbers;
}

levels vec_levels(std::span<const value> column, class_mask taken) {
  distinct_rows found = find_distinct(static_cast<int>(column.size()), by_cell(column),
                                      [&](int i) { return taken.has(val_class(column[i - 1])); });
  return {values_at_rows(column, found.first_rows), std::move(found.counts),
          std::move(found.of_row)};
}

int level_position(std::span<const value> ascending, value v) {
  const search_result search = srt_bsearch(static_cast<int>(ascending.size()), [&](int position) {
    return val_compare(ascending[position - 1], v);
  });
  return search.found ? search.position : 0;
}

void add_missing_level(levels& found) {
  if (!found.values.empty() && val_is_missing(found.values.back())) return;
  found.values.push_back(val_missing_value);
  found.counts.push_back(0);
}

distinct_rows arr_distinct_rows(const array_handle& a) {
  const row_keys keys(a, one_to(a.cols));
  return find_distinct(a.rows, by_keys(keys), [](int) { return true; });
}

}  // namespace durvomat
