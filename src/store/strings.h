// The string table. A cell holds a string's code; the text lives here, once, so equal texts have
// equal codes.
#pragma once

#include <string>
#include <string_view>

#include "store/limits.h"
#include "store/value.h"

namespace durvomat {

struct string_settings {
  bool trim = true;  // texts lose their leading and trailing blanks (not tabs) on the way in
};

inline constinit string_settings chs_settings;

// The code of a text, which is trimmed, cut at a zero byte or 239 characters, and entered if it is
// new. An empty text gives the missing value.
value chs_code_of_text(std::string_view text);

// The code of the prefix followed by the value's text: "df:" and 3 give "df:3".
value chs_label_with_number(std::string_view prefix, value v);

// Empty for anything but the code of a text in the table.
std::string chs_text_of_code(value code);

// The byte order of two codes' texts, as a sign.
int chs_compare_codes(value a, value b);

// Texts are numbered from 1 in order of first appearance.
constexpr value chs_code_of_index(int index) { return val_code_base + index * val_code_step; }

// Forgets every text. Codes that are still held somewhere lose their meaning. A table on disk
// comes back into memory, where it takes none.
void chs_clear_all();

// Moves the texts to the paging file, where they stay until chs_clear_all. False when there is
// nothing to gain by it. If that fails, the table stays as it was.
bool chs_page_out();

void chs_close_index_file();

}  // namespace durvomat
