// The command table and the dispatcher.
#pragma once

#include <span>
#include <string_view>

#include "language/instruction.h"
#include "runtime/arguments.h"

namespace durvomat {

struct command_row {
  std::string_view name;
  command_handler handler;
};

std::span<const command_row> cmd_commands();

// Runs a command on its first argument, which must have a row. Its value is the array that it
// returns, or the empty array.
array_ptr cmd_dispatch(command_handler handler, const argument_table& arguments);

}  // namespace durvomat
