// What the readers and writers of text data files agree on; docs/files.md describes the files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/file.h"
#include "store/parse.h"

namespace durvomat {

// A line this long is error 16. The longest that is written, 16378 quoted texts, stays below it.
inline constexpr std::size_t data_line_limit = std::size_t{4} << 20;

inline constexpr char comment_mark = '!';
inline constexpr char switch_mark = '/';

// The data file that a name stands for. Error 10 when that is too long to name an array.
inline std::string dat_data_path(std::string_view name) {
  return fio_default_ext(name, ".dat", max_array_name_length);
}

// The names file of a data file: v1.0/a.b.dat has v1.0/a.nam. Error 10 as above.
inline std::string dat_names_path(std::string_view data_path) {
  const std::size_t base = data_path.find_last_of("/\\") + 1;  // 0 when there is no directory
  const std::string stem(data_path.substr(0, val_find_char(data_path, base, '.')));
  return fio_with_ext(stem + ".nam", "", max_array_name_length);
}

// The position after what separates two free-format cells: blanks, with at most one comma.
constexpr std::size_t dat_skip_separator(std::string_view line, std::size_t position) {
  position = val_skip_blanks(line, position);
  return char_at(line, position) == ',' ? val_skip_blanks(line, position + 1) : position;
}

}  // namespace durvomat
