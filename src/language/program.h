// The program: the records of all lines since the last one that started outside any block. It runs
// as soon as no block is open.
#pragma once

#include <string>

#include "language/instruction.h"

namespace durvomat {

enum class record_kind {
  statement,
  // Blocks. `while x` is repeat, if x, else, break, endif.
  do_start,
  enddo,
  repeat,
  endrepeat,
  if_then,
  if_else,
  endif,
  next,
  leave,  // `break`
  // The other directives that can stand in a block.
  pages,
  lines,
  output,
  field,
  name,
  report,
  label,
  wait,
};

struct record {
  record_kind kind;
  expression operand;  // empty when the record has none
  std::string word;    // a loop variable, a template or an array to label
  int count = 0;       // of pages or lines
  int line_number = 0;
};

using code_buffer = counted_table<record>;

// Runs records whose blocks are all closed. `line_number` follows the record that is running.
void cmd_run_program(const code_buffer& program, int& line_number);

}  // namespace durvomat
