/*
 * Changes the listed cells of an array in place. The index lists and the shape of the values are
 * checked before the first write, so a refused call leaves the target as it was.
 */
#include "language/assign.h"

#include "language/array_operators.h"
#include "runtime/arguments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

std::vector<int> listed_or_all(const array_handle& indices, int row, int extent) {
  std::vector<int> listed = listed_indices(indices, row, 1, extent);
  return listed.empty() ? one_to(extent) : std::move(listed);
}

// One row or column of values serves all the listed ones; otherwise the counts must match, so
// three listed rows take 1 or 3.
bool fits(int given, const std::vector<int>& listed) {
  return given == 1 || given == std::ssize(listed);
}

}  // namespace

array_ptr assign_cmd(const array_handle& data) {
  arg_end(3, 3);
  const array_ptr target = arr_hold(data);
  const std::vector<int> columns = listed_or_all(*arg_positional(2), 2, target->cols);
  const std::vector<int> rows = listed_or_all(*arg_positional(2), 1, target->rows);
  // The values may be the target itself; through an alias they stay as they were before the call.
  const array_ptr values = arr_alias(*arg_positional(3));
  if (!fits(values->cols, columns) || !fits(values->rows, rows)) {
    err_raise(error_code::bad_subscript, "dimensions");
  }

  // Without this, the writes would show in other arrays that share the columns, and in the alias
  // that holds the values.
  for (const int j : columns) arr_unshare_col(*target, j);
  for (int k = 1; const int j : columns) {
    for (int n = 1; const int i : rows) arr_put(*target, i, j, arr_get_bcast(*values, n++, k));
    ++k;
  }
  return nullptr;
}

}  // namespace durvomat
