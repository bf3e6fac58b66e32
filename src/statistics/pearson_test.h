// What the chi-squared tests on counts share.
#pragma once

#include "numeric/distributions.h"

namespace durvomat {

struct chi_squared_test {
  value statistic = val_missing_value;
  int df = 0;

  // Missing when the statistic is, and with no degree of freedom.
  value p() const { return prb_chi2_upper(statistic, df); }
};

// One cell's share of Pearson's statistic.
inline double pearson_term(double observed, double expected) {
  return (observed - expected) * (observed - expected) / expected;
}

}  // namespace durvomat
