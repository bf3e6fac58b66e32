/*
 * Turns a table of survival estimates into one curve for each group, and reads numbers at risk off
 * a curve. Sorting by group and time comes first; both the grouping and the later search for a
 * time rest on that order.
 */
#include "graphics/survival_curves.h"

#include <cmath>

#include "runtime/arguments.h"
#include "store/sorting.h"

namespace durvomat {

survival_columns arg_survival_columns(const array_handle& data) {
  return {.group = arg_column("group", data, 1),
          .time = arg_column("time", data, 2),
          .probability = arg_column("prob", data, 3),
          .at_risk = arg_column("nrisk", data, no_column)};
}

scratch<survival_curve> gr_survival_curves(
    const array_handle& data, const survival_columns& columns,
    const std::function<bool(const survival_row&)>& accepts) {
  const scratch<value> group = arr_column(data, columns.group);
  const scratch<value> time = arr_column(data, columns.time);
  const scratch<value> probability = arr_column(data, columns.probability);
  const scratch<value> at_risk = arr_column_or(data, columns.at_risk, 0);

  scratch<survival_curve> curves;
  const int keys[] = {columns.group, columns.time};
  for (const int number : arr_sort_rows(data, keys)) {
    const int i = number - 1;
    const survival_row row{time[i], probability[i], at_risk[i]};
    // The number at risk is not tested, so a row without one still shapes the curve.
    const bool is_complete =
        !val_is_missing(group[i]) && val_is_number(row.time) && val_is_number(row.probability);
    if (!is_complete || !accepts(row)) continue;
    // Equal groups lie together after the sort, so comparing with the last curve is enough. A
    // curve is opened only for a row that is taken, hence none is empty.
    if (curves.empty() || val_compare(curves.back().group, group[i]) != 0) {
      curves.push_back({group[i], {}});
    }
    curves.back().rows.push_back(row);
  }
  return curves;
}

risk_count gr_number_at_risk(const survival_curve& curve, double time) {
  const double earliest = time - 1e-13 * std::abs(time);  // a tick at 3 * 0.2 lies above 0.6
  for (const survival_row& row : curve.rows) {
    if (row.time >= earliest) return {row.at_risk, false};
  }
  const survival_row& last = curve.rows.back();
  if (!val_is_number(last.at_risk)) return {val_missing_value, true};
  // With 3 at risk in the last row and two rows at its time, 3 - 2 = 1 remains.
  const auto leaving = std::ranges::count(curve.rows, last.time, &survival_row::time);
  return {last.at_risk - static_cast<double>(leaving), true};
}

value gr_log_minus_log(double p) {
  return p > 0 && p < 1 ? -std::log(-std::log(p)) : val_missing_value;
}

}  // namespace durvomat
