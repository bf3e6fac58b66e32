#pragma once

#include <cstddef>
#include <string_view>

#include "language/instruction.h"

namespace durvomat {

// Compiles the whole text as one expression; errors 1 to 7 show the text and the column.
expression let_compile(std::string_view text);

// The length of the name that starts the text: "$" and a word, or a path with an optional drive and
// extension whose directories end in backslashes. 0 when there is none.
std::size_t con_scan_file_name(std::string_view text);

// The length of the "$" name that starts the text, or 0.
std::size_t con_scan_dollar_name(std::string_view text);

}  // namespace durvomat
