#pragma once

#include "store/value.h"

namespace durvomat {

// A test's statistic and its p-value; what cannot be formed is missing.
struct test_result {
  value statistic = val_missing_value;
  value p = val_missing_value;
};

}  // namespace durvomat
