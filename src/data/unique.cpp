// unique: the first row of each distinct combination of keys.
#include <span>
#include <vector>

#include "data/commands.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// A column in which the listed rows hold their own number, and the others the missing value.
array_ptr row_markers(int rows, std::span<const int> marked) {
  scratch<value> markers(rows, val_missing_value);
  for (const int row : marked) markers[row - 1] = row;
  return arr_from_values(rows, 1, markers);
}

}  // namespace

array_ptr unique_cmd(const array_handle& data) {
  const std::vector<int> keys = arg_columns("key", data);
  const bool index = arg_switch("index");
  const bool weight = !index && arg_switch("weight");
  arg_end();

  const distinct_rows distinct = arr_distinct_rows(*arr_select_cols(data, keys));
  if (index) return row_markers(data.rows, distinct.first_rows);
  array_ptr result = arr_permute_rows(data, distinct.first_rows);
  if (!weight) return result;
  const scratch<value> counts(distinct.counts.begin(), distinct.counts.end());
  return arr_insert_col(*result, vec_from_values(counts), data.cols + 1);
}

}  // namespace durvomat
