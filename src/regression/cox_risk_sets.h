// The rows of a Cox model, laid out so that one pass visits every risk set.
//
// Strata lie one after another. Within one the rows ascend in time, so those at risk at a failure
// are its own tie group and all that follow. Positions count from 0.
#pragma once

#include <span>

#include "regression/cox_cases.h"

namespace durvomat {

// The rows of one time: the failures, and then the censored rows.
struct tie_group {
  double time;
  int first, first_censored, end;
  int earlier_failures;  // in all the groups and strata before it

  int failures() const { return first_censored - first; }
};

struct cox_stratum {
  int first, end;  // its rows
  int first_group, end_group;
  int failures;
};

struct cox_risk_sets {
  struct member {
    int of_case;
    double time;
    bool failed;
  };

  scratch<cox_stratum> strata;
  scratch<tie_group> groups;
  scratch<int> cases;  // of each row
  int failures = 0;

  // Each stratum's covariates are centred at the means of its failures, which keeps exp(x b) in
  // range and changes no ratio of risks.
  matrix x;
  matrix centres;  // a row for each stratum

  int rows() const { return static_cast<int>(cases.size()); }

  std::span<const tie_group> groups_of(const cox_stratum& stratum) const {
    return std::span(groups).subspan(stratum.first_group, stratum.end_group - stratum.first_group);
  }

  // The steps of building, in order. A stratum's members come sorted.
  void add_stratum(std::span<const member> members);
  void take_covariates(const matrix& of_cases, int spare_columns = 0);
  void centre();
};

// The strata of the cases. Error 55 for one without a failure.
cox_risk_sets cox_strata(const cox_cases& cases);

}  // namespace durvomat
