/*
 * Holds the vocabulary of expressions as tables that tie each text or name to the code that
 * carries it out. Constants and operators stand in fixed arrays, in which the order of rows
 * matters because the first match wins. Functions are listed in any order, since name_table merges
 * them with the commands and sorts the result, which let_find_keyword then searches for a word or
 * its abbreviation. The accessors at the end hand out views of these tables, not copies.
 */
#include "language/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "language/array_functions.h"
#include "language/array_operators.h"
#include "language/assign.h"
#include "language/commands.h"
#include "language/elementwise.h"
#include "language/linear_algebra.h"
#include "language/reductions.h"
#include "language/scalar_functions.h"
#include "language/scalar_operators.h"
#include "platform/module_state.h"
#include "platform/system.h"
#include "store/calendar.h"
#include "store/parse.h"

namespace durvomat {
namespace {

// The language's e and pi have 13 digits.
constexpr double e = 2.718281828459, pi = 3.141592653589;

// Day, month and year come from a single reading of the clock, so that midnight cannot fall
// between them.
array_ptr today() {
  const local_time now = sys_local_time();
  return arr_scalar(val_date_from_dmy({now.day, now.month, now.year}));
}

// The time as one number of the form hhmmss: 14:05:09 gives 140000 + 500 + 9 = 140509. Before ten
// o'clock it has fewer digits, as 90000 for nine.
array_ptr time_of_day() {
  const local_time now = sys_local_time();
  return arr_scalar(now.hour * 10000 + now.minute * 100 + now.second);
}

using plain_absolute = decltype([](float x) { return std::abs(x); });
using plain_square_root = decltype([](float x) { return std::sqrt(x); });

// Each row holds a function that makes the array, not a finished value, so "$date" and "$time"
// read the clock when they are called.
constexpr constant_row constants[] = {
    {"()", arr_empty},
    {"$date", today},
    {"$time", time_of_day},
    {"$deg", [] { return arr_scalar(pi / 180); }},
    {"$e", [] { return arr_scalar(e); }},
    {"$pi", [] { return arr_scalar(pi); }},
    {"?", [] { return arr_scalar(val_missing_value); }},
};

// All four texts are infix operators as well, with other meanings and precedences: "^" is "not" at
// 27 here but power at 60 there. Hence the separate table. The minus, at 45, lies between the
// infix "+" at 40 and "*" at 50. A second template argument, here and below, is the bare
// arithmetic form of the same operation, without the tests for dates, strings and missing cells;
// change both together.
constexpr unary_operator_row prefix_operators[] = {
    {"-", 45, let_elementwise<scalar::negate, std::negate<>>},
    {"/", 55, let_elementwise<scalar::reciprocal>},
    {"^", 27, let_elementwise<scalar::logical_not>},
    {";", 5, let_shift_down},
};

// Two-character operators must stay ahead of the single characters they begin with: if "<" came
// first, it would match the start of "<=" and leave "=" behind. Comparisons at 30 lie above "&" at
// 25 and "|" at 22, so x > 1 & x < 5 needs no parentheses. Each wide binding operator ranks below
// its plain one: ",," at 15 under "," at 20, and ";;" at 5 under ";" at 10.
constexpr infix_operator_row infix_operators[] = {
    {"<=", 30, cell_operator<scalar::at_most>},
    {"=<", 30, cell_operator<scalar::at_most>},
    {">=", 30, cell_operator<scalar::at_least>},
    {"=>", 30, cell_operator<scalar::at_least>},
    {"<>", 30, cell_operator<scalar::unequal>},
    {"^=", 30, cell_operator<scalar::unequal>},
    {"==", 30, cell_operator<scalar::equal>},
    {"&:", 25, cell_operator<scalar::right_if_both>},
    {"**", 60, cell_operator<scalar::power>},
    {",,", 15, op::binary{let_bind_columns_wide}},
    {";;", 5, op::binary{let_bind_rows_wide}},
    {"?=", 25, op::binary{let_set_intersect}},
    {"?-", 25, op::binary{let_set_difference}},
    {"?:", 25, op::binary{let_merge_op}},
    {"<", 30, cell_operator<scalar::less>},
    {">", 30, cell_operator<scalar::greater>},
    {"+", 40, cell_operator<scalar::add, std::plus<>>},
    {"-", 40, cell_operator<scalar::subtract, std::minus<>>},
    {"/", 50, cell_operator<scalar::divide, std::divides<>>},
    {"*", 50, cell_operator<scalar::multiply, std::multiplies<>>},
    {"#", 50, op::binary{let_matrix_product}},
    {"^", 60, cell_operator<scalar::power>},
    {";", 10, op::binary{let_bind_rows}},
    {",", 20, op::binary{let_bind_columns}},
    {"&", 25, cell_operator<scalar::left_if_both>},
    {"|", 22, cell_operator<scalar::first_present>},
};

// At 99 it ranks above every prefix and infix operator, so in a # b` only b is transposed.
constexpr unary_operator_row postfix_operators[] = {
    {"`", 99, let_transpose},
};

using callee::function;

// The first entry of a `function` is for a call with one argument and the second for two: log(x)
// is the common logarithm, log(x, b) the one to base b. Rows with only `.of_two` leave the other
// null, so they have no form for one argument. Some names are synonyms that share a target, such
// as "sum" and "addition"; a change to one row does not reach the other.
constexpr keyword_row functions[] = {
    // Cell by cell
    {"absolute", function{let_elementwise<scalar::absolute, plain_absolute>}},
    {"acosine", function{let_elementwise<scalar::arc_cosine>}},
    {"asine", function{let_elementwise<scalar::arc_sine>}},
    {"atangent", function{let_elementwise<scalar::arc_tangent>}},
    {"character", function{let_elementwise<scalar::character>}},
    {"cosine", function{let_elementwise<scalar::cosine>}},
    {"curt", function{let_elementwise<scalar::cube_root>}},
    {"date", function{let_elementwise<scalar::date>}},
    {"exp", function{let_elementwise<scalar::exponential>}},
    {"gamma", function{let_elementwise<scalar::gamma>}},
    {"lgamma", function{let_elementwise<scalar::log_gamma>}},
    {"ln", function{let_elementwise<scalar::natural_log>}},
    {"log", function{let_elementwise<scalar::common_log>, let_binary_op<scalar::log_to_base>}},
    {"modula", function{let_elementwise<scalar::floor>, let_modula}},
    {"round", function{let_elementwise<scalar::round>, let_binary_op<scalar::round_to_unit>}},
    {"sine", function{let_elementwise<scalar::sine>}},
    {"sqrt", function{let_elementwise<scalar::square_root, plain_square_root>}},
    {"tangent", function{let_elementwise<scalar::tangent>}},
    {"value", function{let_elementwise<val_char_to_number>}},

    // Of whole arrays
    {"array", callee::array_by_name{}},
    {"assign", callee::command{assign_cmd, false}},
    {"cdimen", function{let_cdimen}},
    {"diagonal", function{let_diagonal}},
    {"dimens", function{let_dimens}},
    {"getindices", function{.of_two = let_getindices}},
    {"getlabels", function{let_getlabels}},
    {"getvalue", function{let_getvalue}},
    {"inset", function{.of_two = let_inset}},
    {"ones", function{.of_two = let_ones}},
    {"rdimen", function{let_rdimen}},
    {"reshape", function{let_reshape_one, let_reshape}},
    {"transpose", function{let_transpose}},

    // Linear algebra and column statistics
    {"determin", function{let_determinant}},
    {"eigen", function{let_eigen}},
    {"evalues", function{let_evalues}},
    {"evectors", function{let_evectors}},
    {"inverse", function{let_inverse}},
    {"rank", function{let_rank}},
    {"standard", function{let_standard}},
    {"syminver", function{let_sym_inverse}},
    {"varcovar", function{let_varcovar}},

    // Reductions, and the selectors of their arguments
    {"addition", op::reduce{let_sum}},
    {"and", op::reduce{let_and}},
    {"count", op::reduce{let_count}},
    {"maximum", op::reduce{let_maximum}},
    {"minimum", op::reduce{let_minimum}},
    {"multiply", op::reduce{let_product}},
    {"nand", op::reduce{let_nand}},
    {"nor", op::reduce{let_nor}},
    {"or", op::reduce{let_or}},
    {"product", op::reduce{let_product}},
    {"sum", op::reduce{let_sum}},
    {"xor", op::reduce{let_xor}},
    {"cols", op::select{selector::columns}},
    {"columns", op::select{selector::columns}},
    {"rows", op::select{selector::rows}},
    {"whole", op::select{selector::whole}},
};

// Functions and commands share one sorted table. What an ambiguous abbreviation means depends on
// the search's probes, so a new name can change the meaning of old abbreviations.
struct name_table {
  name_table() : rows(std::begin(functions), std::end(functions)) {
    for (const command_row& row : cmd_commands()) {
      // Commands from this list keep the default takes_qualifiers = true; "assign", listed among
      // the functions, sets it to false.
      rows.push_back({row.name, callee::command{row.handler}});
    }
    // Must follow the last insertion, as the search relies on the order. The sort is not stable,
    // so if a function and a command had the same name, which came first would be unspecified.
    std::ranges::sort(rows, {}, &keyword_row::name);
  }

  // Not to be changed after construction: let_keywords and let_find_keyword give out views and
  // pointers into it, which a reallocation would leave dangling.
  std::vector<keyword_row> rows;
};

}  // namespace

std::span<const constant_row> let_constants() { return constants; }
std::span<const unary_operator_row> let_prefix_operators() { return prefix_operators; }
std::span<const infix_operator_row> let_infix_operators() { return infix_operators; }
std::span<const unary_operator_row> let_postfix_operators() { return postfix_operators; }
std::span<const keyword_row> let_keywords() { return module_state<name_table>().rows; }

// Words of fewer than two characters, the empty one included, give null without a search. A result
// points into the shared table, so the caller must not free it.
const keyword_row* let_find_keyword(std::string_view word) {
  return word.size() < 2 ? nullptr : cmd_find_abbreviated(let_keywords(), word);
}

}  // namespace durvomat
