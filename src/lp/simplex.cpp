#include "lp/simplex.h"

#include "lp/pivoting.h"
#include "lp/report.h"

namespace hobrantix {
namespace {

// One run of the method. The steps return end_state::running, or the state that ends the run.
struct simplex_run {
  const lp_problem& problem;
  lp_basis& basis;
  lp_history& history;
  const lp_output& output;

  void trace(std::string_view text) const { hobrantix::trace(basis, output.console, text); }
};

// Makes the inactive row `row` - `size` active, if there is room for it.
bool add_row(const simplex_run& run) {
  const bool added = addcon(run.problem, run.basis, run.output.console);
  run.trace("out addcon");
  return added;
}

void lp_basis_step(const simplex_run& run) {
  lp_basis& basis = run.basis;
  chbsis(run.problem, basis, run.output.console);
  run.trace("out chbsis");
  basis.Xnew = basis.row == bound_flip ? run.problem.bound[basis.Xin] : basis.slot_value[basis.row];
  if (run.history.noreduce_switch) return;
  reduce(run.problem, basis);
  run.trace("out reduce");
}

// Takes the step that the ratio test found. A blocking row has to be active before it can leave.
end_state fun60(const simplex_run& run) {
  run.trace("in fun60 ");
  if (run.basis.row > run.basis.size) {
    run.trace("before addcon");
    if (!add_row(run)) return end_state::inverse_full;
  }
  lp_basis_step(run);
  return end_state::running;
}

end_state lp_ratio_step(const simplex_run& run) {
  lp_basis& basis = run.basis;
  newvec(run.problem, basis);
  run.trace("out newvec");
  seeky(run.problem, basis);
  // A small pivot is better than a wrong verdict.
  if (basis.row == nothing_blocks) seeky(run.problem, basis, epsilon);
  run.trace("out seeky");
  if (basis.row == nothing_blocks) return end_state::unbounded;
  run.trace("before function60");
  return fun60(run);
}

end_state lp_price_step(const simplex_run& run) {
  isopt(run.problem, run.basis);
  run.trace("out isopt");
  run.output.console.print("\n ", whole{++run.history.price_count}, "  ", whole{run.basis.Xin});
  return run.basis.Xin == 0 ? end_state::optimum : lp_ratio_step(run);
}

end_state lp_seek_step(const simplex_run& run) {
  seekx(run.problem, run.basis);
  if (run.basis.Xin == 0) seekx(run.problem, run.basis, epsilon);  // as in lp_ratio_step
  run.trace("out seekx");
  return run.basis.Xin == 0 ? end_state::infeasible : lp_ratio_step(run);
}

end_state lp_next_step(const simplex_run& run) {
  lp_basis& basis = run.basis;
  if (basis.negi != 0) return lp_seek_step(run);
  if (basis.negr == 0) return lp_price_step(run);

  basis.row = basis.size + basis.negr;
  if (!add_row(run)) return end_state::inverse_full;
  basis.negi = basis.size;
  basis.Dr = direction_to_feasibility(basis.slack[basis.negr]);
  return lp_seek_step(run);
}

// Rows that find no room stay inactive; the run ends only if it comes to need one of them.
void activate_all_rows(const simplex_run& run) {
  lp_basis& basis = run.basis;
  for (int i = 2; i <= run.problem.m; ++i) {
    basis.row = basis.size + i;
    addcon(run.problem, basis, run.output.console);
  }
  if (basis.negr != 0 && basis.iseff[basis.negr] != 0) {
    basis.negi = basis.iseff[basis.negr];
    basis.Dr = direction_to_feasibility(run.problem.rhs[basis.negr]);
  }
}

bool has_negative_bound(const lp_problem& problem) {
  for (int j = 1; j <= problem.n; ++j) {
    if (problem.has_bound(j) && problem.bound[j] < 0.0) return true;
  }
  return false;
}

void print_log_line(const lp_basis& basis, const lp_output& output) {
  std::string line = join("\n", whole{basis.itr, 6}, " ", whole{static_cast<int>(basis.IST), 2});
  for (const int k : {basis.Xin, basis.Xout, basis.row, basis.size, basis.negi, basis.negr}) {
    line += join(" ", whole{k, 4});
  }
  for (const double sign : {basis.Dr, basis.XKP}) line += join(" ", real{sign, 3, 0});
  for (const double v : {basis.objective, basis.yac, basis.Xnew}) line += join(" ", real{v, 9, 3});
  output.console.print(line, " ");
  output.results.print(line, " c");
}

end_state lp_iterate(const simplex_run& run) {
  const lp_problem& problem = run.problem;
  lp_basis& basis = run.basis;
  lp_init_basis(problem, basis);
  chslck(problem, basis);
  if (has_negative_bound(problem)) return end_state::infeasible;
  if (run.history.noreduce_switch) activate_all_rows(run);

  // Every pass that does not end the run counts an iteration.
  for (;;) {
    if (run.history.everyitr_switch) {
      lp_print_solution(problem, basis, run.output.results);
    } else if (run.history.log_switch) {
      print_log_line(basis, run.output);
    }
    if (basis.itr > problem.ITRMAX) return end_state::iteration_limit;
    if (const end_state end = lp_next_step(run); end != end_state::running) return end;
    chslck(problem, basis);
    run.trace("out chslck");
  }
}

}  // namespace

void lp_solve(lp_state& state, const lp_output& output) {
  if (state.history.log_switch) {
    output.announce(
        "\n Itr. IST. Xin Xout  row size negi negr Dr. XKP Objective     yA-c      Xnew\n");
  }
  state.basis.IST = lp_iterate({state.problem, state.basis, state.history, output});
}

}  // namespace hobrantix
