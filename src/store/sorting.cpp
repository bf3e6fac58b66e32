#include "store/sorting.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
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

// An integer whose order is that of the numbers, with the missing value last.
std::uint64_t sortable_bits(value v) {
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  const auto bits =
      std::bit_cast<std::uint64_t>(val_is_number(v) ? without_negative_zero(v) : val_code_base);
  return bits & sign ? ~bits : bits | sign;
}

// The radix sort pays for its tables however few the rows.
constexpr int fewest_radix_rows = 256;

// A stable radix sort of the rows by bits[row], a byte at a time.
void sort_by_bits(scratch<int>& rows, std::span<const std::uint64_t> bits) {
  std::uint64_t varying = 0;
  for (const int row : rows) varying |= bits[row] ^ bits[rows.front()];
  scratch<int> moved(rows.size());
  for (int shift = 0; shift < 64; shift += 8) {
    const auto digit = [shift](std::uint64_t word) { return std::uint8_t(word >> shift); };
    if (digit(varying) == 0) continue;
    std::array<int, 256> place{};
    for (const int row : rows) ++place[digit(bits[row])];
    std::exclusive_scan(place.begin(), place.end(), place.begin(), 0);
    for (const int row : rows) moved[place[digit(bits[row])]++] = row;
    rows.swap(moved);
  }
}

// Sorts the rows by key(row), and keeps the order of equal ones. False, with the rows in no useful
// order, unless val_compare agrees: when there is a date, a text, or two numbers nearly equal.
bool radix_sort(scratch<int>& rows, auto key) {
  scratch<std::uint64_t> bits(rows.size() + 1);  // by row
  for (int row = 1; row <= std::ssize(rows); ++row) {
    if (!val_is_number(key(row)) && !val_is_missing(key(row))) return false;
    bits[row] = sortable_bits(key(row));
  }
  sort_by_bits(rows, bits);
  const auto nearly_equal = [&](int a, int b) {
    return bits[a] != bits[b] && val_compare(key(a), key(b)) == 0;
  };
  return std::ranges::adjacent_find(rows, nearly_equal) == rows.end();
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

// The same from a stable order, when equality is transitive: each run of equal rows is one.
distinct_rows runs_of(std::span<const int> order, const auto& compare) {
  distinct_rows found{.of_row = scratch<int>(order.size())};
  for (const int row : order) {
    if (found.first_rows.empty() || compare(found.first_rows.back(), row) != 0) {
      found.first_rows.push_back(row);
      found.counts.push_back(0);
    }
    ++found.counts.back();
    found.of_row[row - 1] = static_cast<int>(found.first_rows.size());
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

std::optional<scratch<int>> row_keys::radix_sorted_rows() const {
  constexpr int most_keys = 4;  // each is a sort of its own
  if (width_ > most_keys || rows_ < fewest_radix_rows) return std::nullopt;
  scratch<int> order(rows_);
  std::iota(order.begin(), order.end(), 1);
  for (std::size_t k = width_; k-- > 0;) {
    const auto key = [&](int row) { return cells_[(row - 1) * width_ + k]; };
    if (!radix_sort(order, key)) return std::nullopt;
  }
  return order;
}

scratch<int> row_keys::sorted_rows() const {
  std::optional<scratch<int>> order = radix_sorted_rows();
  return order ? std::move(*order) : merge_sort(rows_, by_keys(*this));
}

scratch<int> arr_sort_rows(const array_handle& a, std::span<const int> keys) {
  return row_keys(a, keys).sorted_rows();
}

scratch<int> srt_order(std::span<const value> column) {
  return merge_sort(static_cast<int>(column.size()), by_cell(column));
}

scratch<int> srt_order_of_numbers(std::span<const value> column) {
  scratch<int> order;
  order.reserve(column.size());
  for (int k = 0; k < std::ssize(column); ++k) {
    if (val_is_number(column[k])) order.push_back(k);
  }
  if (order.size() < fewest_radix_rows) {
    std::ranges::sort(order, {}, [column](int k) { return std::pair(column[k], k); });
  } else {
    scratch<std::uint64_t> bits(column.size());
    std::ranges::transform(column, bits.begin(), sortable_bits);
    sort_by_bits(order, bits);
  }
  return order;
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
  if (const auto order = keys.radix_sorted_rows()) return runs_of(*order, by_keys(keys));
  return find_distinct(a.rows, by_keys(keys), [](int) { return true; });
}

}  // namespace durvomat
