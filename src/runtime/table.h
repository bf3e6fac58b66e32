// The table that a command builds, and then prints or returns.
//
//   table result({"Col", "Size", "Mean"});
//   result.add_row({as_is(label), n, mean});
//   return print_or_return(result, options.return_data);
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table_printer.h"
#include "store/strings.h"

namespace durvomat {

// What goes into a table: nothing (the missing value), a text, a count or a computed figure. A
// figure that is no ordinary number becomes missing, so an overflow never shows as a text or date.
struct cell {
  cell() = default;
  cell(const char* text) : held(chs_code_of_text(text)) {}
  cell(std::string_view text) : held(chs_code_of_text(text)) {}
  cell(const std::string& text) : held(chs_code_of_text(text)) {}
  cell(std::integral auto count) : held(static_cast<double>(count)) {}
  cell(double figure) : held(val_number_or_missing(figure)) {}

  value held = val_missing_value;
};

// A value of any class: a label, a group's level, a cell of the data.
inline cell as_is(value v) {
  cell c;
  c.held = v;
  return c;
}

// What stands for column j: its label, or its number when it has none.
inline cell label_or_number(std::span<const value> labels, int j) {
  const value label = arr_label(labels, j);
  return val_is_string(label) ? as_is(label) : cell(j);
}

// A text such as "df:" with a computed figure behind it.
inline cell labelled(std::string_view prefix, double figure) {
  return as_is(chs_label_with_number(prefix, val_number_or_missing(figure)));
}

// Rows and columns count from 1, the headings included. Cells are rounded as an array's would be.
// Unlike an array, a table that is only printed may have any number of rows.
class table {
 public:
  // A table of one row, the headings, followed by a separating line.
  explicit table(const std::vector<cell>& headings);

  // Missing values, and no headings.
  static table blank(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // A short row is filled up with missing values.
  void add_row(const std::vector<cell>& row = {});

  // A separating line after the rows so far.
  void add_separator() { style.row_separators.push_back(rows_); }

  value get(int i, int j) const { return cells_[index(i, j)]; }
  void put(int i, int j, cell c) { cells_[index(i, j)] = val_stored(c.held); }

  // A setting, such as a confidence level, which is to print as it was typed: it is not rounded to
  // a cell, where 0.95 would read 0.94999999.
  void put_setting(int i, int j, double setting) { cells_[index(i, j)] = setting; }

  void print() const;

  // The cells from that row and column on.
  array_ptr to_array(int first_row = 1, int first_col = 1) const;

  // The rows below the headings.
  array_ptr body() const { return to_array(has_headings_ ? 2 : 1); }

  table_style style;

 private:
  table() = default;
  std::size_t index(int i, int j) const;

  int rows_ = 0, cols_ = 0;
  bool has_headings_ = false;
  scratch<value> cells_;  // row after row
};

// The usual end of a command: returns the body when asked for data, else prints the table.
array_ptr print_or_return(const table& result, bool return_data);

}  // namespace durvomat
