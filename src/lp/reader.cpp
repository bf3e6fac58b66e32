/*
 * Fills an lp_problem from the text of one input file. A single token_stream moves forward through
 * the sections in a fixed order, from the options to the names, so a section that took too few or
 * too many tokens would shift everything after it. The sizes are checked before they serve as
 * array limits. Costs are stored times the sense, so that MIN 3x becomes MAX -3x. The switches and
 * the last m and n go into the history, which outlasts the problem.
 */
#include "lp/reader.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "lp/report.h"
#include "lp/tokens.h"

namespace hobrantix {
namespace {

constexpr int largest_problem_for_everyitr = 20;  // m + n
constexpr int iterations_per_dimension = 3;       // for the default ITRMAX
constexpr char missing_coefficient[] = "Warning : Matching coeff. not found.\n";

// Lets a row or column number in 0..count pass. What 0 means depends on the list.
int checked_index(int index, int count) {
  if (index < 0 || index > count) reject_field();
  return index;
}

// Other words are accepted and have no effect.
void lp_read_options(token_stream& tokens, lp_options& options, lp_history& history) {
  // A word can only turn a flag on. The last three flags belong to the history, so a switch given
  // in one run still holds in the next.
  const std::pair<std::string_view, bool*> flags[] = {
      {"A", &options.list_matrix},
      {"INVERSE", &options.omit_iteration_count},
      {"NAMES", &options.names},
      {"LOG", &history.log_switch},
      {"NOREDUCE", &history.noreduce_switch},
      {"EVERYITR", &history.everyitr_switch},
  };
  while (const auto token = tokens.list_item()) {
    for (const auto& [word, flag] : flags) {
      if (*token == word) *flag = true;
    }
  }
}

double read_sense(token_stream& tokens) {
  const std::string_view sense = tokens.required();
  if (sense == "MAX") return 1.0;
  if (sense == "MIN") return -1.0;
  throw input_error("MAX or MIN not specified. Program terminated.\n\n");
}

// The sizes have not been checked yet, so the product may not fit.
int default_iteration_limit(const lp_problem& problem) {
  // With ub = -1 each column has a bound and counts once more: m = 2 and n = 3 give 3 * (3 + 2 +
  // 3) = 24, against 15 when ub = 0.
  const long long bounded = problem.ub == all_bounded_by_one ? problem.n : problem.ub;
  const long long limit = iterations_per_dimension * (bounded + problem.m + problem.n);
  return static_cast<int>(std::clamp<long long>(limit, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// A short list leaves the later fields as they were: m and n then keep the values of the previous
// run, while the other three stay 0. Numbers after the fifth are passed over.
void read_sizes(token_stream& tokens, lp_problem& problem, lp_history& history) {
  const std::array fields{&history.m, &history.n, &problem.ub, &problem.ITRMAX, &problem.IRMAX};
  std::size_t count = 0;
  while (const auto token = tokens.list_item()) {
    if (count < fields.size()) *fields[count++] = to_integer(*token);
  }
  if (count == 0) reject_field();

  problem.m = history.m;
  problem.n = history.n;
  if (problem.ITRMAX < 1) problem.ITRMAX = default_iteration_limit(problem);
  if (problem.IRMAX == 0) problem.IRMAX = 1;
  // The sum is widened because the sizes are still unchecked. Once cleared, the switch stays off
  // in later runs until the option is given again.
  if (static_cast<long long>(problem.m) + problem.n > largest_problem_for_everyitr) {
    history.everyitr_switch = false;
  }
}

void check_sizes(const lp_problem& problem) {
  if (problem.m > max_rows || problem.n > max_columns || problem.ub > max_columns) {
    throw input_error(join("You are trying to solve a problem that is too big for this program.\n",
                           "The largest problem has ", whole{max_rows}, " constraints and ",
                           whole{max_columns}, " variables.\n\n"));
  }
  if (problem.m < 1 || problem.n < 1) reject_field();
}

// The defaults of a row show when the right-hand-side section names another row twice.
void set_defaults(lp_problem& problem) {
  problem.bound.fill(problem.ub == all_bounded_by_one ? 1.0 : no_bound);
  problem.rowtype.fill(less_or_equal);
  // A row beyond the n-th starts as nonconstraining: m = 3 and n = 2 give the right-hand sides 0,
  // 0 and `infinity`.
  for (int i = 1; i <= problem.m; ++i) problem.rhs[i] = i <= problem.n ? 0.0 : infinity;
  problem.aa_row_start[1] = 1;
}

// Reads the objective or the bounds: pairs "column value", of which those from a column 0 on have
// no effect. Returns whether any pair had one.
bool read_column_values(token_stream& tokens, int n, double factor, per_column<double>& values,
                        channel console) {
  bool any = false;
  bool ended = false;
  while (const auto column = tokens.list_item()) {
    const auto value = tokens.list_item();
    if (!value) {
      console.print(missing_coefficient);
      break;
    }
    const int j = to_integer(*column);
    ended = ended || j == 0;
    // The list is still read to its end, so that the next section starts at the right token. With
    // factor -1, "1 5 0 0 2 7" sets values[1] to -5 and leaves column 2 alone.
    if (ended) continue;
    values[checked_index(j, n)] = to_real(*value) * factor;
    any = true;
  }
  return any;
}

struct rhs_triple {
  int row;
  char sign;
  std::string_view value;
};

// The first m triples of the right-hand-side section, which a "/" ends wherever it stands.
std::vector<rhs_triple> read_triples(token_stream& tokens, int m) {
  std::vector<rhs_triple> triples;
  while (const auto row = tokens.list_item()) {
    const auto sign = tokens.list_item();
    const auto value = sign ? tokens.list_item() : std::nullopt;
    if (!value) break;
    // Only the first character of the sign counts. The value stays text until its row is used.
    if (std::ssize(triples) < m) triples.push_back({to_integer(*row), sign->front(), *value});
  }
  return triples;
}

double rowtype_of(char sign, int triple_number) {
  if (sign == 'L') return less_or_equal;
  if (sign == 'G') return greater_or_equal;
  if (sign == 'E') return equality;
  throw input_error(
      join("The sign of the constraint number - ", whole{triple_number}, " is not valid.\n"));
}

// Row 0 or the sign N stops the reading, and m triples must have come before it. Triples are
// counted, not rows: for m = 2, "1 L 4 1 G 2" passes, row 1 ends as G with 2, and row 2 keeps its
// defaults.
void read_right_hand_sides(token_stream& tokens, lp_problem& problem) {
  int count = 0;
  for (const auto& [row, sign, value] : read_triples(tokens, problem.m)) {
    if (row == 0 || sign == 'N') break;
    const int i = checked_index(row, problem.m);
    problem.rowtype[i] = rowtype_of(sign, ++count);
    problem.rhs[i] = to_real(value);
  }
  if (count < problem.m) {
    throw input_error("Mismatch of number of constraints and number of RHS values.\n");
  }
}

// Reads row i into `row_buffer`: its number, then pairs "column coefficient", of which the first n
// count.
void read_row(token_stream& tokens, lp_problem& problem, int i) {
  constexpr char out_of_order[] = "The row numbers are not in order.\n";
  const auto number = tokens.list_item();
  if (!number) throw input_error(out_of_order);

  std::vector<std::pair<int, std::string_view>> pairs;
  while (const auto column = tokens.list_item()) {
    const auto value = tokens.list_item();
    if (!value) throw input_error(missing_coefficient);
    if (std::ssize(pairs) < problem.n) pairs.emplace_back(to_integer(*column), *value);
  }
  if (to_integer(*number) != i) throw input_error(out_of_order);

  // The buffer still holds the previous row, whose coefficients would otherwise remain in the
  // columns this row does not name. A column named twice keeps its last value.
  std::fill_n(problem.row_buffer.begin() + 1, problem.n, 0.0);
  for (const auto& [j, value] : pairs) {
    if (j != 0) problem.row_buffer[checked_index(j, problem.n)] = to_real(value);
  }
}

// Reads pairs "number name" up to a token that starts with "0", or to the end of the file.
// `names` has the unused element 0.
void read_name_list(token_stream& tokens, std::span<lp_name> names, int count, channel console) {
  // This uses next() and not list_item(), so that a "/" arrives as a token and can be recognised
  // in the place of a name.
  for (auto number = tokens.next(); number && !number->starts_with('0'); number = tokens.next()) {
    const auto name = tokens.next();
    if (!name) return;
    const int index = checked_index(to_integer(*number), count);
    if (name->starts_with('/')) {
      console.print("Warning : Matching name for variable ", whole{index}, " not found.\n");
    } else {
      names[index].assign(*name);
    }
  }
}

// The "0" after the column names is what starts the row names; without it the row pairs would be
// taken for columns.
void lp_read_names(token_stream& tokens, lp_problem& problem, channel console) {
  read_name_list(tokens, problem.col_name, problem.n, console);
  read_name_list(tokens, problem.row_name, problem.m, console);
}

}  // namespace

void lp_read_problem(lp_state& state, std::string_view input, const lp_output& output) {
  lp_problem& problem = state.problem;
  token_stream tokens(input);

  lp_read_options(tokens, problem.options, state.history);
  problem.sign = read_sense(tokens);
  read_sizes(tokens, problem, state.history);
  // Printed before the check, so that the report shows the sizes even of a problem that is
  // refused.
  lp_print_sizes(problem, output.results);
  check_sizes(problem);
  set_defaults(problem);

  const bool any_cost =
      read_column_values(tokens, problem.n, problem.sign, problem.cost, output.console);
  const bool any_bound =
      problem.ub > 0 && read_column_values(tokens, problem.n, 1.0, problem.bound, output.console);
  read_right_hand_sides(tokens, problem);

  // The count goes up first because lp_store_row appends the buffer as row `rows_read`. After an
  // overflow the remaining rows are still read, which brings the stream to the names.
  while (problem.rows_read < problem.m) {
    read_row(tokens, problem, ++problem.rows_read);
    if (!lp_store_row(problem)) {
      // The report chooses its message by IST and prints `row_buffer`, so both must be in place
      // before the next read_row replaces the row.
      state.basis.IST = end_state::store_full;
      lp_report_end_state(problem, state.basis, output);
    }
  }
  if (problem.options.names) lp_read_names(tokens, problem, output.console);
  // A pair with the value 0 counts as given here.
  if (!any_cost && !any_bound) output.announce("All the linear coeffs. are zero.\n");
}

}  // namespace hobrantix
