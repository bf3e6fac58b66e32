// All that the solver knows. It is of fixed size (about 240 KB), so that no call can fail for want
// of work storage, and all zeros when new, so that nothing has to run when the library is loaded.
#pragma once

#include "lp/basis.h"
#include "lp/problem.h"

namespace hobrantix {

// What one problem leaves to the next.
struct lp_history {
  bool log_switch;       // LOG: a line for every iteration
  bool noreduce_switch;  // NOREDUCE: every row is active throughout
  bool everyitr_switch;  // EVERYITR: a report for every iteration
  int m;                 // the sizes, for a size list that omits them
  int n;
  long long price_count;  // pricing passes, for the console
};

struct lp_state {
  lp_history history;
  lp_problem problem;
  lp_basis basis;
};

}  // namespace hobrantix
