#pragma once

#include "language/instruction.h"

namespace durvomat {

struct expression_value {
  array_ptr array;
  bool assigned;  // the last operation was an assignment, so a statement does not print it
};

// Runs a compiled expression.
expression_value LETXQT(const expression& code);

// The same, for the first cell of its value alone (the missing value when it has none), which a
// scalar gives without an array.
value let_first_cell(const expression& code);

// Error 13 for a name that is too long for an array.
void let_check_name_length(std::string_view name);

}  // namespace durvomat
