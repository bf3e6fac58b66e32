#pragma once

#include <string_view>

#include "language/program.h"

namespace durvomat {

// Shows the line's comment, carries out a directive that acts at once, and appends to the session's
// program whatever is to run later.
void cmd_compile_line(std::string_view line);

// Appends a record of the line that is being compiled.
void cmd_emit(record r);

}  // namespace durvomat
