/*
 * Writes the results as text lines cut into cells, and the end messages that also go to the
 * console. The reader calls in for the sizes and for a full store, the simplex loop for a table
 * per iteration, and lp_run for the final state. lp_report_end_state announces that state and then
 * passes on to lp_print_solution, which prints the columns before the rows. The problem is held as
 * a maximisation, so costs, prices and the objective are multiplied by `sign` to show them in the
 * input's sense. The basis is not const because working out the ranges overwrites its record of
 * the last step.
 */
#include "lp/report.h"

#include <algorithm>

#include "lp/ranging.h"

namespace hobrantix {
namespace {

constexpr std::string_view separator = " ^C^";

// Cells of a table line, each between a blank and the separator.
template <typename... Values>
std::string cells(const Values&... values) {
  // The fold needs at least one value. cells("Up") gives " Up ^C^".
  return (join(" ", values, separator) + ...);
}

std::string line_start(int number, const lp_name& name) {
  // The padding follows the separator, so the name's cell stays short while the next columns still
  // line up: "x1" is followed by its separator and six blanks. An lp_name holds at most eight
  // characters, so the padding is not negative.
  const int padding = lp_name::width - static_cast<int>(name.text().size());
  return join("\n", whole{number, 3}, separator, cells(name.text()), blanks{padding});
}

void print_objective(const lp_problem& problem, const lp_basis& basis, channel results) {
  // The minimum 12 of a MIN problem is held as -12 and shown as 12.
  const real value{problem.sign * basis.objective, 22, 8};
  if (problem.sign > 0.0) {
    results.print("\n", blanks{16}, "Value of maximand = ^C^", value, "\n");
  } else {
    results.print("\n\t\t   Value of minimand = ^C^", value, "\n");
  }
}

// One line of the matrix listing: the entries first..last.
template <typename Entry>
std::string listing_line(int first, int last, Entry entry) {
  std::string line;
  for (int k = first; k <= last; ++k) line += join(entry(k), separator, blanks{3});
  return line;
}

// The width matches that of the values in print_elements, so a label, its value and its column
// number stand under each other.
whole listed(int number) { return {number, 7}; }

void print_elements(const lp_problem& problem, channel results) {
  constexpr int per_block = 10;
  // The start of the row after the last one read is one past the last element. Rows of 2 and 3
  // elements start at 1 and 3, the next would start at 6, and the count is 5. A row of zeros adds
  // its one position.
  const int count = problem.aa_row_start[problem.rows_read + 1] - 1;
  const auto value = [&](int p) { return real{problem.aa[p].value, 7, 2}; };
  const auto column = [&](int p) { return listed(problem.aa[p].column); };

  results.print("\n The nonzero elements of the a matrix followed by their column labels ...^C^\n");
  // 23 elements make the blocks 1-10, 11-20 and 21-23.
  for (int first = 1; first <= count; first += per_block) {
    const int last = std::min(first + per_block - 1, count);
    if (first > 1) results.print("\n");
    results.print(listing_line(first, last, listed), "^C^\n");
    results.print(listing_line(first, last, value), "\n");
    results.print(listing_line(first, last, column), "\n");
  }
}

// Prints the row numbers above the positions where they start; the positions are the labels that
// print_elements gave the elements. The caption between the two lines comes only in the first
// block of 14 rows.
void print_row_starts(const lp_problem& problem, channel results) {
  constexpr int per_block = 14;
  const auto start = [&](int i) { return listed(problem.aa_row_start[i]); };

  results.print("In the above list Row number ...^C^\n");
  for (int first = 1; first <= problem.rows_read; first += per_block) {
    const int last = std::min(first + per_block - 1, problem.rows_read);
    if (first > 1) results.print("\n row starting points continued.^C^\n");
    results.print(listing_line(first, last, listed));
    if (first == 1) results.print("^C^\n Starts at element number^C^\n");
    results.print(listing_line(first, last, start));
  }
}

// The runs of "^C^" are empty cells. Seven separators precede "Lower", "Limit" and "of C" alike,
// which puts the three parts of that title in the eighth cell, where a bounded column has its
// lower limit.
void print_primal_header(bool ranging, channel results) {
  constexpr std::string_view titles = "       X[J]^C^    Bound[J]^C^   yA-C^C^  Status ^C^";
  if (ranging) {
    results.print("\n", blanks{31}, "PRIMAL SOLUTION\n");
    results.print(blanks{62}, "^C^^C^^C^^C^^C^^C^^C^Lower^C^     Upper^C^\n");
    results.print("Variable^C^", blanks{53}, "^C^^C^^C^^C^^C^^C^Limit^C^     Limit^C^\n");
    results.print("j^C^    Name^C^      C[J])^C^", titles, " of C^C^      of C^C^\n^C^\n");
  } else {
    results.print("\n\n", blanks{28}, "PRIMAL SOLUTION\n\nVariable\n");
    results.print("j^C^     Name^C^      C[J]^C^", titles, "\n^C^\n");
  }
}

// Any other status is the slot of a basic column.
std::string_view status_text(int col_status) {
  if (col_status == at_upper_bound) return "Up";
  return col_status == at_zero ? "Dn" : "Bs";
}

void print_column(const lp_problem& problem, lp_basis& basis, int j, bool ranging,
                  channel results) {
  // A column without a bound gets blanks but no bound cell, so with ranging its line has eight
  // separators and that of a bounded column nine.
  const bool bounded = problem.has_bound(j);
  std::string line = line_start(j, problem.col_name[j]);
  if (ranging || !bounded) line += " ";
  line += join(real{problem.sign * problem.cost[j], 10, 3}, separator);
  line += cells(real{basis.x[j], 11, 3});
  if (bounded) line += cells(real{problem.bound[j], 7, 1});
  line += cells(real{problem.sign * basis.dj[j], 10, 3}, status_text(basis.col_status[j]));
  if (ranging) {
    // These limits are already in the input's sense and must not be multiplied by `sign` again.
    const lp_range range = lp_cost_ranging(problem, basis, j);
    line += cells(real{range.lower, 9, 3}, real{range.upper, 9, 3});
    if (!bounded) line += " ";
  }
  results.print(line);
}

void print_dual_header(bool ranging, channel results) {
  constexpr std::string_view titles = "i^C^   Name^C^   Sign^C^        Yi^C^    Slack^C^\n";
  results.print("\n\n\n", blanks{ranging ? 30 : 28}, "Dual Solution^C^\nConstraints.^C^");
  if (ranging) {
    results.print(blanks{53}, "^C^^C^^C^^C^^C^^C^Limit^C^      Limit^C^\n", titles);
  } else {
    results.print("\n", titles, "\n");
  }
}

// The comparison can be exact because set_defaults stores the constant itself.
bool is_nonconstraining(const lp_problem& problem, int i) {
  return problem.rowtype[i] == less_or_equal && problem.rhs[i] == infinity;
}

std::string_view sign_text(const lp_problem& problem, int i) {
  // This test comes first, since such a row is also of type less_or_equal and would show as LE.
  if (is_nonconstraining(problem, i)) return "NC";
  if (problem.rowtype[i] == equality) return "EQ";
  return problem.rowtype[i] == less_or_equal ? "LE" : "GE";
}

// A nonconstraining row shows its activity A_i x in both cells.
lp_row_values shown_values(const lp_problem& problem, const lp_basis& basis, int i) {
  if (!is_nonconstraining(problem, i)) return {problem.rhs[i], basis.slack[i]};
  // The slack is b_i - A_i x with b_i = `infinity`, so a slack of 99999999988 gives the activity
  // 12.
  const double activity = infinity - basis.slack[i];
  return {activity, activity};
}

void print_row(const lp_problem& problem, lp_basis& basis, int i, bool ranging, channel results) {
  const lp_row_values shown = shown_values(problem, basis, i);
  std::string line = line_start(i, problem.row_name[i]);
  line += cells(sign_text(problem, i), real{shown.rhs, 10, 3});
  line += cells(real{problem.sign * basis.y[i], 10, 3}, real{shown.slack, 10, 3});
  line += cells(basis.iseff[i] != 0 ? "EFF" : "NEF");
  if (ranging) {
    // The range starts from the shown values, so that its limits agree with the cells before them.
    const lp_range range = lp_rhs_ranging(problem, basis, i, shown);
    line += cells(real{range.lower, 10, 2}, real{range.upper, 10, 2});
  }
  results.print(line);
}

void print_rows(const lp_problem& problem, lp_basis& basis, bool ranging, channel results) {
  bool any_nonconstraining = false;
  for (int i = 1; i <= problem.rows_read; ++i) {
    print_row(problem, basis, i, ranging, results);
    any_nonconstraining |= is_nonconstraining(problem, i);
  }
  if (any_nonconstraining) {
    results.print(
        "\n NC rows are nonconstraining and both the b & t slack elemets - the sum of Ax for the "
        "row ^C^");
  }
}

// The banner stands two columns further to the right on the console.
void print_banner(const lp_output& output, int indent, std::string_view word) {
  const std::string banner = join(blanks{indent}, "****** ", word, " ******");
  output.console.print("\n  ", banner);
  output.results.print("\n", banner);
}

}  // namespace

// ITRMAX and IRMAX appear with their defaults filled in, while ub appears as read, -1 included.
void lp_print_sizes(const lp_problem& problem, channel results) {
  results.print("            Number of constraints : ^C^ ", whole{problem.m}, ".\n");
  results.print("              Number of variable  : ^C^ ", whole{problem.n}, ".\n");
  results.print("Number of upper bounded variables : ^C^ ", whole{problem.ub}, ".\n");
  results.print("ITRMAX = ^C^ ", whole{problem.ITRMAX}, ", ^C^ IRMAX = ^C^ ", whole{problem.IRMAX},
                ".\n");
}

void lp_print_solution(const lp_problem& problem, lp_basis& basis, channel results) {
  // The ranges describe an optimal basis. lp_solve stores the end state only after its loop, so
  // the tables printed between iterations come without them.
  const bool ranging = basis.IST == end_state::optimum;
  results.print("\n\n");
  print_objective(problem, basis, results);
  if (problem.options.list_matrix) {
    print_elements(problem, results);
    print_row_starts(problem, results);
  }
  print_primal_header(ranging, results);
  // The ranging done here changes the record of the last step but leaves x, y and the slacks as
  // they are, so the rows can still be printed afterwards.
  for (int j = 1; j <= problem.n; ++j) print_column(problem, basis, j, ranging, results);
  print_dual_header(ranging, results);
  print_rows(problem, basis, ranging, results);
  if (!problem.options.omit_iteration_count) {
    results.print("\n\n ", whole{basis.itr, 3}, " ^C^ Simplex Iterations ^C^\n");
  }
}

void lp_report_end_state(const lp_problem& problem, lp_basis& basis, const lp_output& output) {
  switch (basis.IST) {
    case end_state::running:
      break;
    case end_state::optimum:
      print_banner(output, 23, "OPTIMUM");
      for (int j = 1; j <= problem.n; ++j) output.solution.print(" ", real{basis.x[j], 11, 3});
      break;
    case end_state::infeasible:
      print_banner(output, 24, "INFEASIBLE");
      break;
    case end_state::unbounded:
      print_banner(output, 24, "UNBOUNDED");
      // The number may be that of a slack: with n = 3, variable 5 is the slack of row 2.
      output.announce("\n THE VARIABLE ", whole{basis.Xin}, " CAN ENTER AT AN UNLIMITED LEVEL");
      break;
    case end_state::inverse_full:
      output.announce("\n THE MAXIMUM SIZE OF INVERSE HAS EXCEEDED");
      break;
    case end_state::iteration_limit:
      output.announce("\n THE MAXIMUM NO OF ITERATIONS HAS BEEN REACHED");
      break;
    case end_state::store_full:
      output.announce("\n EITHER THE AA VECTOR IS FULL WITH ", whole{max_elements}, " ELEMENTS OR",
                      "\n THE NO OF CONSTRAINTS IS ABOUT TO EXCEED ", whole{max_rows});
      // The buffer still holds the row that did not fit.
      for (int j = 1; j <= problem.n; ++j) output.results.print(real{problem.row_buffer[j], 10, 2});
      break;
  }
  // When the store fills up before the last row, the rest of the matrix has not been read yet and
  // the tables are left out.
  if (problem.rows_read >= problem.m) lp_print_solution(problem, basis, output.results);
}

}  // namespace hobrantix
