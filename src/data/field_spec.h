// A field specification, such as (3n5,c10,/,2(s2,d8)), says where the cells of a fixed-format
// record lie and of what kind they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/parse.h"

namespace durvomat {

inline constexpr int max_field_width = 239;

enum class field_type : char {
  text = 'c',
  date = 'd',
  number = 'n',
  number_or_zero = 'z',  // a blank field is 0
  skip = 's',
  new_line = '/',
};

struct field_item {
  field_type type;
  int width;  // 0 for a new line
  int repeat;
};

struct field_spec {
  std::vector<field_item> items;  // with the groups expanded
  int data_columns = 0;           // the cells of one record
};

// The specification whose "(" is at the position; what follows its ")" is not looked at. A fault is
// error 12, which shows the whole text.
field_spec dat_field_parse(std::string_view text, std::size_t position);

// The cell that the characters of one data field stand for.
value dat_field_value(field_type type, std::string_view field, quoted_numbers quoted);

// The `field` directive: the text from the position on becomes the specification of the data files
// that have none of their own. An empty text drops the current one; a faulty one leaves it.
void dat_field_spec(std::string_view text, std::size_t position = 0);

// That specification, null when there is none; and its text.
const field_spec* dat_current_field_spec();
std::optional<std::string> dat_field_text();

}  // namespace durvomat
