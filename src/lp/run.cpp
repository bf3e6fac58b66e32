#include "lp/run.h"

#include <memory>

#include "lp/reader.h"
#include "lp/report.h"
#include "lp/simplex.h"

namespace hobrantix {

end_state lp_run(lp_state& state, std::string_view input, const lp_output& output) {
  // Zeroed in place: assigning {} could put a copy of each on the host's stack.
  std::construct_at(&state.problem);
  std::construct_at(&state.basis);

  lp_read_problem(state, input, output);
  if (!state.problem.overflowed) {
    lp_solve(state, output);
    lp_report_end_state(state.problem, state.basis, output);
  }
  return state.basis.IST;
}

}  // namespace hobrantix
