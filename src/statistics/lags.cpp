// lags: a column beside copies of it that are shifted down.
#include <algorithm>
#include <vector>

#include "runtime/arguments.h"
#include "statistics/commands.h"

namespace durvomat {

array_ptr lags_cmd(const array_handle& data) {
  std::vector<int> lags = arg_int_list("lags", at_most(data.rows), 1, data.rows, {1});
  const int column = arg_column("column", data, 1);
  arg_end();
  // Lag 0 makes the first result column the series itself, unshifted.
  lags.insert(lags.begin(), 0);

  const scratch<value> series = arr_column(data, column);
  array_ptr result = arr_alloc(data.rows, static_cast<int>(lags.size()));
  for (int j = 0; const int lag : lags) {
    scratch<value> shifted(data.rows, val_missing_value);
    // A lag of 2 in 5 rows moves rows 1 to 3 into rows 3 to 5 and leaves the first two missing; a
    // lag of data.rows copies nothing.
    std::copy(series.begin(), series.end() - lag, shifted.begin() + lag);
    arr_set_col(*result, ++j, vec_from_values(shifted, vec_arr(data, column).name));
  }
  return result;
}

}  // namespace durvomat
