// Text as values, and the lexical routines that every parser shares. Positions count from 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/ascii.h"
#include "store/search.h"
#include "store/value.h"

namespace durvomat {

// The character at a position, and '\0' beyond the end.
constexpr char char_at(std::string_view text, std::size_t position) {
  return position < text.size() ? text[position] : '\0';
}

// The first position, from `position` on, whose character is not `wanted`; at most the text's size.
constexpr std::size_t skip_while(std::string_view text, std::size_t position, auto wanted) {
  while (position < text.size() && wanted(text[position])) ++position;
  return std::min(position, text.size());
}

constexpr std::size_t val_skip_blanks(std::string_view text, std::size_t position = 0) {
  return skip_while(text, position, [](char c) { return is_blank(c); });
}

constexpr std::size_t val_skip_token(std::string_view text, std::size_t position = 0) {
  return skip_while(text, position, [](char c) { return !is_blank(c); });
}

// The position of the character, or the text's size.
constexpr std::size_t val_find_char(std::string_view text, std::size_t start, char wanted) {
  return std::min(text.find(wanted, start), text.size());
}

// The text up to its first blank or tab, and what follows the blanks after that.
constexpr std::string_view first_word(std::string_view text) {
  return text.substr(0, val_skip_token(text));
}
constexpr std::string_view after_first_word(std::string_view text) {
  return text.substr(val_skip_blanks(text, val_skip_token(text)));
}

// The run of letters, digits and "_" with which the text starts.
constexpr std::string_view leading_identifier(std::string_view text) {
  return text.substr(0, skip_while(text, 0, is_name_char));
}

// Compares a table's (lower-case) name with the identifier that starts the text, ignoring case: 0
// when the identifier abbreviates the name, else the sign of the name's place relative to it.
constexpr int cmd_ident_cmp(std::string_view name, std::string_view text) {
  const std::string_view identifier = leading_identifier(text);
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    if (const int difference = char_at(name, i) - to_lower(identifier[i])) return difference;
  }
  return identifier.empty() ? -1 : 0;
}

// The row, of a table sorted by `name`, that the text's leading identifier abbreviates; of several,
// the first that srt_bsearch probes. Null when there is none.
constexpr auto cmd_find_abbreviated(const auto& rows, std::string_view text) {
  const search_result search = srt_bsearch(static_cast<int>(std::size(rows)), [&](int position) {
    return cmd_ident_cmp(rows[position - 1].name, text);
  });
  return search.found ? &rows[search.position - 1] : nullptr;
}

// What a parser read, and the position after it.
template <class T>
struct parsed {
  T result;
  std::size_t end;
};

// Whether a quoted text that is wholly a number counts as that number.
enum class quoted_numbers { are_text, are_numbers };

// One value: "*", a quoted date or text, or a decimal number. The caller skips blanks. A quote left
// open and a text of more than 239 characters are error 55.
std::optional<parsed<value>> val_parse(std::string_view text, std::size_t position = 0,
                                       quoted_numbers quoted = quoted_numbers::are_text);

// Whether val_parse would raise error 55 there.
bool val_is_bad_quote(std::string_view text, std::size_t position = 0);

// Blanks, then digits that make at most 2147483647.
std::optional<parsed<int>> val_parse_uint(std::string_view text, std::size_t position = 0);

// A date that is the whole rest of the text: digits alone, or three numbers in the current date
// order separated by ".", "/" or "-".
std::optional<parsed<value>> val_parse_date(std::string_view text, std::size_t position = 0);

// The value that a string's whole text reads as; anything else unchanged.
value val_char_to_number(value v);

}  // namespace durvomat
