// The arguments of the running command, and the readers of its qualifiers.
//
// A command reads every qualifier that it knows, by its full lower-case name, and then calls
// arg_end. The user may abbreviate: a qualifier goes to the first reader whose name it begins, so
// the order of the readers is part of the command's interface. A qualifier that is absent or an
// empty array gives the default, unchecked; a bad value is error 27, a bad count error 26.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/array.h"

namespace durvomat {

// How many values a list, or how many columns an array, must have.
struct count_rule {
  enum class kind { any, exactly, at_most } is;
  int count;
};

inline constexpr count_rule any_count{count_rule::kind::any, 0};
constexpr count_rule at_most(int count) { return {count_rule::kind::at_most, count}; }
// Of a list: one value is repeated, and values beyond the count are dropped.
constexpr count_rule exactly(int count) { return {count_rule::kind::exactly, count}; }

// An integer that is at least `min`, and whose magnitude is at most `max`.
int arg_int(std::string_view name, int min, int max, int absent);

// One of the values of an enumeration that counts from 0 to `last`.
template <class Enum>
Enum arg_enum(std::string_view name, Enum last, Enum absent = {}) {
  return static_cast<Enum>(arg_int(name, 0, static_cast<int>(last), static_cast<int>(absent)));
}

// 0 or 1; unlike a switch, it is off at 0.
inline bool arg_flag(std::string_view name) { return arg_int(name, 0, 1, 0) != 0; }

// An ordinary number.
double arg_real(std::string_view name, double absent);
std::optional<double> arg_real(std::string_view name);

// A value of any class.
value arg_value(std::string_view name, value absent = val_missing_value);

// The text of a string; nothing for any other value.
std::optional<std::string> arg_text(std::string_view name);

// On for every value but the missing value.
bool arg_switch(std::string_view name, bool absent = false);

// A list is one row or one column.
std::vector<int> arg_int_list(std::string_view name, count_rule rule, int min, int max,
                              std::vector<int> absent = {});
std::vector<double> arg_real_list(std::string_view name, count_rule rule,
                                  std::vector<double> absent = {});
std::vector<value> arg_value_list(std::string_view name, count_rule rule,
                                  std::vector<value> absent = {});

// A column of the data.
int arg_column(std::string_view name, const array_handle& data, int absent);

// At most as many columns as the data has; all of them when absent.
std::vector<int> arg_columns(std::string_view name, const array_handle& data);

// The qualifier's array, even an empty one; none when absent. It may be the user's named array:
// never write into it.
array_ptr arg_take(std::string_view name);
array_ptr arg_array(std::string_view name, count_rule columns = any_count);

// Error 25 for a qualifier that no reader took, error 49 for fewer than `min` or (unless `max` is
// 0) more than `max` positional arguments. Returns their number.
int arg_end(int min = 1, int max = 1);

// Positional argument k, from 1; null when there are fewer.
const array_handle* arg_positional(int k);

// ---- What many commands ask alike.

// The limit of an iterative fit.
int arg_iterations(std::string_view name, int fewest = 1);

inline constexpr double default_confidence = 0.95;

// `confidence`; the default unless it lies strictly between 0 and 1.
double arg_confidence();

// Makes two lists of columns equally long, by repeating one that has a single column; else error
// 27 with that text.
void pair_columns(std::vector<int>& x, std::vector<int>& y, std::string_view complaint);

// Error 20 for fewer than two rows.
void require_two_rows(const array_handle& data);

// Error 17 for a count of columns below the fewest.
void require_columns(int count, int fewest);

// ---- For the dispatcher.

struct qualifier {
  std::string typed_name;
  array_ptr array;  // none once a reader has taken it
};

// The readers work on the table that exists; there is one at a time.
struct argument_table {
  argument_table();
  argument_table(const argument_table&) = delete;
  ~argument_table();

  std::vector<array_ptr> positional;  // both in the order written
  std::vector<qualifier> qualifiers;
};

}  // namespace durvomat
