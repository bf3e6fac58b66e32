// A compiled expression: instructions for a stack machine, in postfix order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "store/array.h"

namespace durvomat {

// Which way a reduction folds an argument: sum(cols(x)).
enum class selector { none, columns, rows, whole };

struct selected_array {
  array_ptr array;
  selector direction;
};

// None of these changes an operand, and each returns an unnamed array.
using constant_function = array_ptr (*)();
using unary_function = array_ptr (*)(const array_handle&);
using binary_function = array_ptr (*)(const array_handle&, const array_handle&);
using cell_function = value (*)(value, value);
using reduction_function = array_ptr (*)(std::span<const selected_array>);

// Gets the first argument, reads the others with the arg_ readers, and returns an array or none.
using command_handler = array_ptr (*)(const array_handle& data);

namespace op {

struct literal {
  value cell;
};
struct name {  // not looked up until its value is needed, since it may be a target or a qualifier's
  std::string text;

  // Where a "$" name led when it was last looked up (none: to no array), while no name has changed
  // since; and whether that array's name is spelled just so.
  mutable const array_handle* found = nullptr;
  mutable std::uint64_t generation = 0;
  mutable bool same_spelling = false;
};
struct constant {
  constant_function make;
};
struct unary {
  unary_function apply;
};
struct binary {
  binary_function apply;
  cell_function cell = nullptr;  // when `apply` does it cell by cell
};
struct assign_left {};   // name := value
struct assign_right {};  // value =: name
struct qualify {};       // name = value
struct name_from_string {};

// The instructions below take everything on the stack above the last list_start.
struct list_start {};
struct select {
  selector direction;
};
struct reduce {
  reduction_function apply;
};
struct command {
  command_handler handler;
};

}  // namespace op

using instruction =
    std::variant<op::literal, op::name, op::constant, op::unary, op::binary, op::assign_left,
                 op::assign_right, op::qualify, op::name_from_string, op::list_start, op::select,
                 op::reduce, op::command>;

using expression = counted_table<instruction>;

}  // namespace durvomat
