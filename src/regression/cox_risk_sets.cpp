/*
 * Lays out cases as strata of rows in ascending time, groups tied rows, and gives each row
 * covariates centred within its stratum. cox_strata runs the steps in order: add_stratum for each
 * stratum, then take_covariates, which needs the final row count, then centre, which divides by
 * each stratum's failures.
 */
#include "regression/cox_risk_sets.h"

#include <algorithm>
#include <string>

namespace durvomat {

void cox_risk_sets::add_stratum(std::span<const member> members) {
  const int first = rows(), first_group = static_cast<int>(groups.size());
  const int earlier_failures = failures;
  for (const member& next : members) {
    // The first test opens a new group for a new stratum even when its time equals the last time
    // of the stratum before.
    if (rows() == first || next.time != groups.back().time) {
      groups.push_back({next.time, rows(), rows(), rows(), failures});
    }
    cases.push_back(next.of_case);
    ++groups.back().end;
    // This counts only failures, so tied failures must precede the censored rows: fail, fail,
    // censored in rows 0 to 2 gives first_censored 2 and end 3.
    groups.back().first_censored += next.failed;
    failures += next.failed;
  }
  strata.push_back(
      {first, rows(), first_group, static_cast<int>(groups.size()), failures - earlier_failures});
}

void cox_risk_sets::take_covariates(const matrix& of_cases, int spare_columns) {
  x = matrix(rows(), of_cases.cols() + spare_columns);
  for (int j = 0; j < of_cases.cols(); ++j) {
    std::ranges::transform(cases, x.col(j).begin(), [&](int c) { return of_cases(c, j); });
  }
}

void cox_risk_sets::centre() {
  centres = matrix(static_cast<int>(strata.size()), x.cols());
  for (int j = 0; j < x.cols(); ++j) {
    const std::span<double> column = x.col(j);
    for (int k = 0; const cox_stratum& stratum : strata) {
      // Summing about the last row leaves a constant covariate exactly 0, and so plainly singular.
      const double origin = column[stratum.end - 1];
      double sum = 0;
      for (const tie_group& group : groups_of(stratum)) {
        for (int i = group.first; i < group.first_censored; ++i) sum += column[i] - origin;
      }
      // For values 3, 3, 5 with failures in the first two rows, origin is 5, sum is -4 and the
      // mean is 5 - 4 / 2 = 3, which leaves 0, 0, 2.
      const double mean = centres(k++, j) = origin + sum / stratum.failures;
      for (int i = stratum.first; i < stratum.end; ++i) column[i] -= mean;
    }
  }
}

cox_risk_sets cox_strata(const cox_cases& cases) {
  cox_risk_sets sets;
  const scratch<int> order = cases.in_order();
  scratch<cox_risk_sets::member> members;
  for (auto next = order.begin(); next != order.end(); members.clear()) {
    for (const int k = cases.strata[*next]; next != order.end() && cases.strata[*next] == k;
         ++next) {
      members.push_back({*next, cases.times[*next], cases.failed[*next] != 0});
    }
    sets.add_stratum(members);
    // A stratum without failures has to stop here, before centre divides by the count.
    if (sets.strata.back().failures == 0) {
      err_raise(error_code::general,
                "No fail case in status column for strata " + std::to_string(sets.strata.size()));
    }
  }
  sets.take_covariates(cases.x);
  sets.centre();
  return sets;
}

}  // namespace durvomat
