// The `data` directive: an array typed in on the standard input.
#pragma once

#include <string_view>

namespace durvomat {

// Reads free-format cells, which fill the columns row by row, up to "%data" or the end of the
// input, and stores the array under the name as ":=" would. Calls prompt() before every line.
void dat_inline_data(std::string_view name, int columns, void (*prompt)());

}  // namespace durvomat
