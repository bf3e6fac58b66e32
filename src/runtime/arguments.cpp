/*
 * Gives a call's qualifiers and positional arguments to the code that needs them, through the one
 * current argument_table, which must exist before any reader runs. The typed readers take a
 * qualifier out of the table by name, check it, and fall back on the caller's default when it was
 * not given. Taking empties the entry, so arg_end has to come after all the readers: whatever is
 * still there is a qualifier that nobody asked for.
 */
#include "runtime/arguments.h"

#include <algorithm>
#include <utility>

#include "store/parse.h"
#include "store/selection.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// Set by the table's constructor and reset to null by its destructor, not to an earlier table, so
// tables must not be nested.
constinit argument_table* current = nullptr;

[[noreturn]] void bad_value(std::string_view name) { err_raise(error_code::qualifier_value, name); }

[[noreturn]] void bad_count(std::string_view name, std::string_view relation, int count) {
  err_raise(error_code::qualifier_dimension, name, relation, count);
}

// Cells after the first are ignored; an array without columns counts as absent.
std::optional<value> first_cell(std::string_view name) {
  const array_ptr given = arg_take(name);
  if (!given || given->cols == 0) return std::nullopt;
  return arr_get(*given, 1, 1);
}

int checked_int(std::string_view name, value v, int min, int max) {
  const std::optional<int> integer = val_to_int(v, max);
  if (!integer || *integer < min) bad_value(name);
  return *integer;
}

// The values as given, their number checked against the rule; none when the qualifier is absent.
std::vector<value> given_list(std::string_view name, count_rule rule) {
  // An empty array gives an empty list too, so the callers treat it like an absent qualifier.
  const array_ptr given = arg_take(name);
  if (!given) return {};
  if (given->rows > 1 && given->cols > 1) bad_value(name);
  const int n = given->rows * given->cols;
  if (rule.is == count_rule::kind::at_most && n > rule.count) {
    bad_count(name, "at most", rule.count);
  }
  // One value passes because fitted repeats it, and a longer list because fitted cuts it. For a
  // count of 3, the single value 7 becomes 7 7 7, five values keep the first three, and two are an
  // error.
  if (rule.is == count_rule::kind::exactly && n > 1 && n < rule.count) {
    bad_count(name, "must have", rule.count);
  }

  std::vector<value> list(n);
  for (int j = 1; j <= given->cols; ++j) {
    // One dimension is at most 1 here, so the offset j - 1 suits both shapes: a row puts one cell
    // at each offset, a column goes in whole at 0.
    vec_read(vec_arr(*given, j), 1, std::span(list).subspan(j - 1, given->rows));
  }
  return list;
}

// Of a list that is not empty.
std::vector<value> fitted(std::vector<value> list, count_rule rule) {
  // The fill value is a copy, independent of the storage that resize may replace.
  if (rule.is == count_rule::kind::exactly) list.resize(std::max(rule.count, 0), value{list[0]});
  return list;
}

}  // namespace

argument_table::argument_table() { current = this; }
argument_table::~argument_table() { current = nullptr; }

array_ptr arg_take(std::string_view name) {
  for (qualifier& q : current->qualifiers) {
    // Moving the array out leaves null, so a second request for the name finds nothing, unless it
    // was typed twice; then it gets the later entry.
    if (q.array && cmd_ident_cmp(name, q.typed_name) == 0) return std::move(q.array);
  }
  return nullptr;
}

int arg_int(std::string_view name, int min, int max, int absent) {
  const std::optional<value> v = first_cell(name);
  // The default is not held to the range, so a caller may pass one outside it.
  return v ? checked_int(name, *v, min, max) : absent;
}

std::optional<double> arg_real(std::string_view name) {
  const std::optional<value> v = first_cell(name);
  // A value that is given but is no number is an error, not a reason to use the default.
  if (v && !val_is_number(*v)) bad_value(name);
  return v;
}

double arg_real(std::string_view name, double absent) { return arg_real(name).value_or(absent); }

value arg_value(std::string_view name, value absent) { return first_cell(name).value_or(absent); }

std::optional<std::string> arg_text(std::string_view name) {
  const value v = arg_value(name);
  // A value that is not a string counts as absent, without an error.
  return val_is_string(v) ? std::optional(chs_text_of_code(v)) : std::nullopt;
}

bool arg_switch(std::string_view name, bool absent) {
  const std::optional<value> v = first_cell(name);
  // A missing value given explicitly turns the switch off, even where the default is on.
  return v ? !val_is_missing(*v) : absent;
}

std::vector<int> arg_int_list(std::string_view name, count_rule rule, int min, int max,
                              std::vector<int> absent) {
  std::vector<value> list = given_list(name, rule);
  // The default is returned as it is, neither fitted to the count nor checked against the range.
  if (list.empty()) return absent;
  std::vector<int> integers;
  for (const value v : fitted(std::move(list), rule)) {
    integers.push_back(checked_int(name, v, min, max));
  }
  return integers;
}

std::vector<double> arg_real_list(std::string_view name, count_rule rule,
                                  std::vector<double> absent) {
  std::vector<value> list = given_list(name, rule);
  // An empty list passes this test and takes the default below.
  if (!std::ranges::all_of(list, val_is_number)) bad_value(name);
  return list.empty() ? std::move(absent) : fitted(std::move(list), rule);
}

std::vector<value> arg_value_list(std::string_view name, count_rule rule,
                                  std::vector<value> absent) {
  std::vector<value> list = given_list(name, rule);
  return list.empty() ? std::move(absent) : fitted(std::move(list), rule);
}

int arg_column(std::string_view name, const array_handle& data, int absent) {
  return arg_int(name, 1, data.cols, absent);
}

std::vector<int> arg_columns(std::string_view name, const array_handle& data) {
  return arg_int_list(name, at_most(data.cols), 1, data.cols, one_to(data.cols));
}

array_ptr arg_array(std::string_view name, count_rule columns) {
  array_ptr given = arg_take(name);
  if (!given || columns.is == count_rule::kind::any) return given;
  if (given->cols > columns.count) bad_count(name, "at most", columns.count);
  // Unlike the lists, an array with too few columns is never filled up, not even from a single
  // one.
  if (columns.is == count_rule::kind::exactly && given->cols < columns.count) {
    bad_count(name, "must have", columns.count);
  }
  return given;
}

int arg_end(int min, int max) {
  // Searched from the back, so the error names the last of the qualifiers left over.
  for (auto q = current->qualifiers.rbegin(); q != current->qualifiers.rend(); ++q) {
    if (q->array) err_raise(error_code::invalid_qualifier, q->typed_name);
  }
  const int count = static_cast<int>(current->positional.size());
  // A max of 0 sets no upper limit.
  if (count < min || (max > 0 && count > max)) err_raise(error_code::parameter_count);
  return count;
}

// Counts from 1; a k past the last argument gives null, which the caller must test for.
const array_handle* arg_positional(int k) {
  return k <= std::ssize(current->positional) ? current->positional[k - 1].get() : nullptr;
}

int arg_iterations(std::string_view name, int fewest) {
  constexpr int default_iterations = 50, most_iterations = 1000;
  return arg_int(name, fewest, most_iterations, default_iterations);
}

double arg_confidence() {
  const double given = arg_real("confidence", default_confidence);
  // A level outside the open interval from 0 to 1 is replaced without an error, so 95 gives the
  // default.
  return given > 0 && given < 1 ? given : default_confidence;
}

void pair_columns(std::vector<int>& x, std::vector<int>& y, std::string_view complaint) {
  // A single column is paired with each of the other side: x = 1 with y = 2 3 4 becomes x = 1 1 1.
  // Other unequal lengths are an error.
  if (x.size() == 1) x = std::vector(y.size(), x[0]);
  if (y.size() == 1) y = std::vector(x.size(), y[0]);
  if (x.size() != y.size()) bad_value(complaint);
}

void require_two_rows(const array_handle& data) {
  if (data.rows < 2) err_raise(error_code::insufficient_rows);
}

void require_columns(int count, int fewest) {
  if (count < fewest) {
    err_raise(error_code::insufficient_columns, "at least " + std::to_string(fewest) + " columns");
  }
}

}  // namespace durvomat
