// Covariates that change at given times.
//
// Follow-up is cut at those times, and each interval is a stratum of the cases that live into it,
// with the values in effect at its start. Every risk set then lies within one interval, so the
// stratified partial likelihood is the time-dependent one.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "regression/cox_risk_sets.h"

namespace durvomat {

class timed_covariates {
 public:
  // Covariate i takes its value from data column tcols(i, j) from times(i, j) on; the two have one
  // shape. Error 0 for a bad column number, error 55 for a time without a column.
  timed_covariates(const array_handle& data, const array_handle& tcols, const array_handle& times);

  int count() const { return static_cast<int>(changes_.size()); }
  int source_count() const { return static_cast<int>(sources_.size()); }

  // For each data row, a number when it holds any value at all, else the missing value.
  std::span<const value> usable_rows() const { return usable_rows_; }

  // The distinct times of change, ascending.
  scratch<double> cut_points() const;

  // The column (from 0) of `tcols` that covariate i follows at a time not before its first change.
  int position_at(int i, double time) const { return changes_by(i, time).back().position; }

  // The last value that the data row (from 1) has given covariate i by that time.
  std::optional<double> value_at(int i, double time, int row) const;

 private:
  struct change {
    double time;
    int position;
    int source;
  };

  std::span<const change> changes_by(int i, double time) const;

  std::vector<scratch<change>> changes_;  // of each covariate, ascending in time
  std::vector<scratch<value>> sources_;   // copies of the data columns
  scratch<value> usable_rows_;
};

struct interval_risk_sets {
  cox_risk_sets sets;      // the timed covariates follow the fixed ones, a block for each cause
  scratch<double> starts;  // of the intervals, one for each stratum
};

// Cases that end by the first cut point take no part (error 55 when all do). An interval without a
// failure is dropped, and its cases pass to the next; error 35 when none is left.
interval_risk_sets cox_intervals(const cox_cases& cases, const timed_covariates& timed);

}  // namespace durvomat
