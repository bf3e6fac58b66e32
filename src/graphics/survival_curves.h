// A table of survival estimates, such as `km` returns, read as one curve for each group.
#pragma once

#include <functional>

#include "store/array.h"

namespace durvomat {

struct survival_columns {
  int group, time, probability;
  int at_risk;  // or no_column
};

// Reads `group`, `time`, `prob` and `nrisk`, in that order. The defaults are columns 1 to 3: the
// caller checks that the data has them.
survival_columns arg_survival_columns(const array_handle& data);

struct survival_row {
  double time, probability;
  value at_risk;  // the cell, of any class; 0 without such a column
};

struct survival_curve {
  value group;
  scratch<survival_row> rows;  // at least one; by time, and equal times as in the data
};

// In ascending order of the groups. A row is taken when its group is not missing, its time and
// probability are numbers, and the command `accepts` it.
scratch<survival_curve> gr_survival_curves(const array_handle& data,
                                           const survival_columns& columns,
                                           const std::function<bool(const survival_row&)>& accepts);

struct risk_count {
  value number;
  bool is_after_last_row;
};

// The number at risk of the first row at or after the time. When there is none: that of the last
// row, less one for each row of the last time.
risk_count gr_number_at_risk(const survival_curve& curve, double time);

// -ln(-ln p), which rises with p; missing unless 0 < p < 1.
value gr_log_minus_log(double p);

}  // namespace durvomat
