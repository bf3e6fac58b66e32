// A sort-merge join. The walk only notes which row goes where, so the size of the result is known
// before any of it is made.
#include "data/merge.h"

#include <algorithm>
#include <vector>

#include "data/layout.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

using row_list = std::span<const int>;

// The rows of one array that take part, in the order of their keys.
struct sorted_side {
  sorted_side(const merge_side& side, bool missing_keys)
      : keys(side.array, side.keys), order(keys.sorted_rows()) {
    if (missing_keys || order.empty()) return;
    row_mask has_keys(side.array.rows, true);
    arr_mark_invalid(side.array, side.keys, has_keys, present_classes);
    std::erase_if(order, [&](int row) { return !has_keys[row - 1]; });
  }

  row_keys keys;
  scratch<int> order;
};

int join_compare_keys(const sorted_side& a, int row_a, const sorted_side& b, int row_b) {
  return a.keys.compare(row_a, b.keys, row_b);
}

// Takes from the front of a side's rows those whose key is that of the other side's row.
row_list take_run(row_list& rows, const sorted_side& side, const sorted_side& other,
                  int other_row) {
  const auto end = std::ranges::find_if(
      rows, [&](int row) { return join_compare_keys(side, row, other, other_row) != 0; });
  const row_list run(rows.begin(), end);
  rows = rows.subspan(run.size());
  return run;
}

int longest_run(const sorted_side& side) {
  std::size_t longest = 0;
  for (row_list rows = side.order; !rows.empty();) {
    longest = std::max(longest, take_run(rows, side, side, rows.front()).size());
  }
  return static_cast<int>(longest);
}

// A row of the second array, and its place in the result.
struct partner {
  int row;
  int result_row;
  int block;  // of columns, from 0
};

struct merge_plan {
  scratch<int> first_rows;  // one for each row of the result
  scratch<partner> partners;
  int blocks = 1;

  void add_row(int first_row) {
    checked_rows(first_rows.size() + 1.0);
    first_rows.push_back(first_row);
  }

  // To the row added last.
  void add_partner(int row, int block = 0) {
    partners.push_back({row, static_cast<int>(first_rows.size()), block});
    blocks = std::max(blocks, block + 1);
  }
};

// Adds what two runs of rows with the same key give.
void add_match(merge_plan& plan, merge_type type, row_list firsts, row_list seconds) {
  switch (type) {
    case merge_type::all_pairs:
    case merge_type::pairs_and_unmatched:
      for (const int first : firsts) {
        for (const int second : seconds) {
          plan.add_row(first);
          plan.add_partner(second);
        }
      }
      break;
    case merge_type::first_pair:
      plan.add_row(firsts.front());
      plan.add_partner(seconds.front());
      break;
    case merge_type::spread:
      plan.add_row(firsts.front());
      for (int block = 0; const int second : seconds) plan.add_partner(second, block++);
      break;
    case merge_type::unmatched:
      break;
  }
}

merge_plan match_rows(const sorted_side& first, const sorted_side& second, merge_type type) {
  const bool keeps_unmatched =
      type == merge_type::unmatched || type == merge_type::pairs_and_unmatched;
  merge_plan plan;
  row_list firsts = first.order, seconds = second.order;
  while (!firsts.empty()) {
    const int row = firsts.front();
    const int order = seconds.empty() ? -1 : join_compare_keys(first, row, second, seconds.front());
    if (order > 0) {
      seconds = seconds.subspan(1);
    } else if (order < 0) {
      if (keeps_unmatched) plan.add_row(row);
      firsts = firsts.subspan(1);
    } else {
      const row_list run = take_run(firsts, first, second, seconds.front());
      add_match(plan, type, run, take_run(seconds, second, first, row));
    }
  }
  return plan;
}

// One block for each value of the group column.
void place_by_group(merge_plan& plan, const array_handle& second, int group) {
  const levels groups = vec_levels(arr_column(second, group));
  plan.blocks = groups.size();
  for (partner& p : plan.partners) p.block = groups.of_row[p.row - 1] - 1;
}

// The second array's columns that make up a block.
std::vector<int> carried_columns(const merge_side& second, const merge_options& options) {
  if (options.type == merge_type::unmatched) return {};
  std::vector<int> columns = one_to(second.array.cols);
  std::erase_if(columns, [&](int j) {
    return j == options.group || std::ranges::find(second.keys, j) != second.keys.end();
  });
  return columns;
}

array_ptr build_result(const merge_plan& plan, const array_handle& first,
                       const array_handle& second, std::span<const int> carried) {
  const int width = static_cast<int>(carried.size());
  const int cols = checked_columns(first.cols + static_cast<double>(plan.blocks) * width);
  array_ptr result = arr_alloc(static_cast<int>(plan.first_rows.size()), cols);
  if (result->rows == 0) return result;

  for (int j = 1; j <= first.cols; ++j) {
    arr_set_col(*result, j, vec_from_values(vec_gather(vec_arr(first, j), plan.first_rows)));
  }
  for (int j = first.cols + 1; j <= cols; ++j) {
    arr_set_col(*result, j, vec_new(result->rows));
    vec_fill(vec_arr(*result, j), val_missing_value);
  }
  for (int k = 1; k <= width; ++k) {
    const scratch<value> cells = arr_column(second, carried[k - 1]);
    for (const partner& p : plan.partners) {
      arr_put(*result, p.result_row, first.cols + p.block * width + k, cells[p.row - 1]);
    }
  }
  return result;
}

}  // namespace

array_ptr join_merge(const merge_side& first, const merge_side& second,
                     const merge_options& options) {
  const sorted_side firsts(first, options.missing_keys), seconds(second, options.missing_keys);
  merge_plan plan = match_rows(firsts, seconds, options.type);
  if (options.group > 0) {
    place_by_group(plan, second.array, options.group);
  } else if (options.type == merge_type::spread) {
    plan.blocks = std::max(plan.blocks, longest_run(seconds));
  }
  return build_result(plan, first.array, second.array, carried_columns(second, options));
}

}  // namespace durvomat
