// sort: the rows in the order of key columns.
#include <algorithm>
#include <vector>

#include "data/commands.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {

array_ptr sort_cmd(const array_handle& data) {
  const std::vector<int> keys = arg_columns("key", data);
  const bool reverse = arg_switch("reverse");
  arg_end();

  scratch<int> order = arr_sort_rows(data, keys);
  if (reverse) std::ranges::reverse(order);
  return arr_permute_rows(data, order);
}

}  // namespace durvomat
