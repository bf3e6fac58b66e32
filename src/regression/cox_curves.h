// The survival and hazard curves of a fitted Cox model.
#pragma once

#include <functional>

#include "regression/cox_fit.h"

namespace durvomat {

struct curve_request {
  // A curve for each row, at the covariate values that it holds; one curve when it is null.
  const array_handle* values = nullptr;

  // The column (from 0) of `values` that gives covariate j in stratum k; there need not be one.
  std::function<int(int k, int j)> column_of = [](int, int j) { return j; };

  // A covariate that is not given is held at the mean of the stratum's failures, unless the curve
  // is averaged over the stratum's rows. A row of `values` without a gap is never averaged.
  bool averaged = false;

  bool hazard = false;
  bool joins_strata = false;  // they are successive intervals of one curve
};

// Curve number, time, and survival or hazard: a row for each curve and tie group.
array_ptr cox_survival_curves(const cox_risk_sets& sets, const cox_solution& fit,
                              const curve_request& request);

}  // namespace durvomat
