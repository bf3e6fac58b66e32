// The results file. Its cells are separated by "^C^", at which a host splits the lines into a
// table; hosts rely on every character of it, the misspellings too.
#pragma once

#include "lp/basis.h"
#include "lp/output.h"
#include "lp/problem.h"

namespace hobrantix {

// The lines that open the report and echo the size list.
void lp_print_sizes(const lp_problem& problem, channel results);

// The objective, the columns and the rows as they stand, with their ranges if IST is an optimum.
void lp_print_solution(const lp_problem& problem, lp_basis& basis, channel results);

// Announces IST, writes the solution file if it is an optimum, and prints the solution if all the
// rows have been read.
void lp_report_end_state(const lp_problem& problem, lp_basis& basis, const lp_output& output);

}  // namespace hobrantix
