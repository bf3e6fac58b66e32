/*
 * Selects the numbers that a counting plot works on, group by group. arg_count_limits has to run
 * before arg_title_and_by, because it asks for one limit per column while the by column is still
 * in the list. The work passed to gr_for_each_counted_group can then call gr_counted_sample for
 * each entry that is left.
 */
#include "graphics/counted_columns.h"

#include "runtime/arguments.h"
#include "runtime/output.h"

namespace durvomat {

void arg_count_limits(counted_columns& chosen) {
  const count_rule one_each = exactly(static_cast<int>(chosen.columns.size()));
  chosen.minimums = arg_real_list("minimum", one_each);
  chosen.maximums = arg_real_list("maximum", one_each);
}

void arg_title_and_by(counted_columns& chosen, const array_handle& data) {
  chosen.title = arg_text("title");
  chosen.by = arg_column("by", data, no_column);
  const auto entry = std::ranges::find(chosen.columns, chosen.by);
  if (entry != chosen.columns.end()) chosen.columns.erase(entry);
}

array_ptr gr_for_each_counted_group(const array_handle& data, const counted_columns& chosen,
                                    const std::function<array_ptr(const row_group&)>& work) {
  if (chosen.title) out_putline(*chosen.title);
  return for_each_group(data, chosen.by, [&](const row_group& group) {
    if (group.by != no_column) out_putline();
    out_group_header(group);
    return work(group);
  });
}

counted_sample gr_counted_sample(const row_group& group, const counted_columns& chosen, int entry,
                                 double flat_margin) {
  const int column = chosen.columns[entry];
  scratch<double> numbers = group.numbers(column);
  // Counted before the numbers outside the range are erased, so that no cell is both missing and
  // outside.
  const auto missing = static_cast<int>(group.rows.size() - numbers.size());

  value_range range;
  for (const double x : numbers) range.include(x);
  if (!chosen.minimums.empty()) range.low = chosen.minimums[entry];
  if (!chosen.maximums.empty()) range.high = chosen.maximums[entry];
  if (flat_margin > 0) range = gr_widen_if_flat(range, flat_margin);

  // With crossed limits every number is below one or above the other, so all of them end up here.
  const auto outside =
      std::erase_if(numbers, [&](double x) { return x < range.low || x > range.high; });
  return {column, range, std::move(numbers), static_cast<int>(outside), missing};
}

}  // namespace durvomat
