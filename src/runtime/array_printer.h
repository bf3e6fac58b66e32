// A whole array as text, a line for each row: on the results channel, or for a data file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "store/array.h"

namespace durvomat {

// Prints on the results channel: as a table, or in free form when the `format` setting is off.
void out_array(const array_handle& a);

// Takes whole lines, several at a time.
using text_sink = std::function<void(std::string_view)>;

// append_cell(lines, v, j) adds the text of a cell of column j.
void out_rows(const array_handle& a, const text_sink& sink, auto append_cell) {
  constexpr std::size_t batch_bytes = std::size_t{32} << 10;
  std::string lines;
  for (int i = 1; i <= a.rows; ++i) {
    for (int j = 1; j <= a.cols; ++j) append_cell(lines, arr_get(a, i, j), j);
    lines += '\n';
    if (lines.size() >= batch_bytes || i == a.rows) {
      err_check_interrupt();
      sink(lines);
      lines.clear();
    }
  }
}

// As val_format has it, but a date in single quotes and a text, unchanged, in double quotes.
std::string out_quoted_cell(value v);

// The free form: a tab after each cell. `quoted` gives the text of a cell that is no number.
void out_free_rows(const array_handle& a, const text_sink& sink, std::string (*quoted)(value));

}  // namespace durvomat
