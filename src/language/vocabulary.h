// The operators, constants, functions and commands of expressions. Each is one row of a table.
#pragma once

#include <span>
#include <string_view>

#include "language/instruction.h"

namespace durvomat {

// In each of these tables the first row whose text matches wins.
struct constant_row {
  std::string_view text;
  constant_function make;
};

struct unary_operator_row {
  std::string_view text;
  int precedence;
  unary_function apply;
};

struct infix_operator_row {
  std::string_view text;
  int precedence;
  op::binary apply;
};

std::span<const constant_row> let_constants();
std::span<const unary_operator_row> let_prefix_operators();
std::span<const infix_operator_row> let_infix_operators();
std::span<const unary_operator_row> let_postfix_operators();

// What a name before "(" calls.
namespace callee {

struct function {  // of one argument, of two, or of either
  unary_function of_one = nullptr;
  binary_function of_two = nullptr;
};
struct array_by_name {};
struct command {
  command_handler handler;
  bool takes_qualifiers = true;
};

}  // namespace callee

struct keyword_row {
  std::string_view name;
  std::variant<callee::function, callee::array_by_name, op::select, op::reduce, callee::command>
      calls;
};

// All functions and commands, by name.
std::span<const keyword_row> let_keywords();

// The function or command that a word of at least two letters abbreviates; null when there is none.
const keyword_row* let_find_keyword(std::string_view word);

}  // namespace durvomat
