// The cases of a Cox model: the usable rows of the data, once for each competing cause of failure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "regression/model_data.h"

namespace durvomat {

// Where a Cox model finds its data. A column of 0 is not used.
struct cox_design {
  model_terms terms;  // the response is the time; there is no constant
  int compete = 0;
  int status = 0;  // without `compete`
  binary_coding coding;
  int strata = 0;

  // Otherwise every cause but the first has an indicator, which gives it a hazard level of its own.
  bool causes_are_strata() const { return compete != 0 && compete == strata; }
};

struct cox_cases {
  matrix x;                  // the covariates of `columns`, then any missing-value indicators
  std::vector<int> columns;  // the indicators of the causes are numbered after the data's columns
  scratch<double> times;     // tied times are exactly equal
  scratch<std::uint8_t> failed;
  scratch<int> strata;  // numbers that only order and tell apart

  scratch<int> rows;      // the data rows (from 1) that are used
  scratch<value> causes;  // ascending; none without competing risks

  int n() const { return static_cast<int>(times.size()); }
  int copies() const { return causes.empty() ? 1 : static_cast<int>(causes.size()); }
  int copy_of(int c) const { return c / static_cast<int>(rows.size()); }
  int data_row(int c) const { return rows[c % rows.size()]; }
  int failures() const;

  // The cases by stratum and time, failures before the cases censored at the same time.
  scratch<int> in_order() const;
};

// Error 48 when no row can be used.
//
// Competing risks follow Lunn and McNeil (1995): copy k of a row has the row's covariates in a
// block of columns of its own, and is a failure only when the row failed from cause k.
cox_cases cox_model_data(const array_handle& data, const cox_design& design,
                         missing_treatment missing, required_vectors also_required = {});

// Error 20 unless the cases outnumber that many columns; error 35 when none is a failure.
void cox_check_cases(const cox_cases& cases, int columns);

// The data's labels, if it has any, and after them those of the indicators of the causes.
scratch<value> cox_labels(const array_handle& data, const cox_design& design,
                          const cox_cases& cases);

}  // namespace durvomat
