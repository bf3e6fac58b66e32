#include "language/executor.h"

#include <algorithm>
#include <forward_list>
#include <string>
#include <utility>
#include <vector>

#include "data/data_file.h"
#include "data/data_reader.h"
#include "data/data_writer.h"
#include "language/commands.h"
#include "language/expression_compiler.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int max_arguments = 21;         // of one call, qualifiers included
constexpr int qualifier_name_room = 200;  // for all names of one call, each with one byte more

struct stack_item {
  enum class kind { array, assigned_array, name, qualifier, list_start } is;
  array_ptr array;
  selector direction = selector::none;
  std::string_view name;
};

using item_kind = stack_item::kind;

// The array of a "$" name, or that of a data file, which is read on first use and then stays.
array_ptr let_resolve_name(std::string_view name) {
  if (con_scan_dollar_name(name) > 0) return arr_require(name);
  const std::string path = dat_data_path(name);
  array_ptr in_memory = arr_find(path);
  return in_memory ? std::move(in_memory) : dat_read_file(path);
}

// Rows of a selection of columns, and columns of one of rows, are the whole array.
selector combined(selector outer, selector inner) {
  return inner == selector::none || inner == outer ? outer : selector::whole;
}

class machine {
 public:
  expression_value run(const expression& code) {
    stack_.reserve(code.size());
    for (const instruction& step : code) std::visit(*this, step);
    // Only a selector can leave more than one item.
    if (stack_.size() != 1 || stack_.back().direction != selector::none) {
      err_raise(error_code::general, "Only Sub-function specified");
    }
    const bool assigned = stack_.back().is == item_kind::assigned_array;
    return {GETARR(), assigned};
  }

  void operator()(const op::literal& literal) { push(arr_scalar(literal.cell)); }
  void operator()(const op::name& name) { push_name(name.text); }
  void operator()(const op::constant& constant) { push(constant.make()); }
  void operator()(const op::unary& unary) { push(unary.apply(*GETARR())); }

  void operator()(const op::binary& binary) {
    const array_ptr right = GETARR(), left = GETARR();
    push(binary.apply(*left, *right));
  }

  void operator()(op::assign_left) {
    array_ptr source = GETARR();
    assign(std::move(source), let_pop_name());
  }

  void operator()(op::assign_right) {
    const std::string_view target = let_pop_name();
    assign(GETARR(), target);
  }

  void operator()(op::qualify) {
    array_ptr given = GETARR();
    const std::string_view name = pop_name_of_any_length();
    stack_.push_back({.is = item_kind::qualifier, .array = std::move(given), .name = name});
  }

  void operator()(op::name_from_string) {
    const value code = arr_get_bcast(*GETARR(), 1, 1);
    if (!val_is_string(code)) err_raise(error_code::no_string_for_array);
    push_name(computed_names_.emplace_front(chs_text_of_code(code)));
  }

  void operator()(op::list_start) { stack_.push_back({item_kind::list_start}); }

  void operator()(const op::select& select) {
    for (stack_item& item : let_fetch_arguments()) {
      stack_.push_back(
          {item_kind::array, std::move(item.array), combined(select.direction, item.direction)});
    }
  }

  void operator()(const op::reduce& reduce) {
    std::vector<selected_array> arguments;
    for (stack_item& item : let_fetch_arguments()) {
      arguments.push_back({std::move(item.array), item.direction});
    }
    push(reduce.apply(arguments));
  }

  void operator()(const op::command& command) {
    argument_table arguments;
    for (stack_item& item : let_fetch_arguments()) {
      if (item.is == item_kind::qualifier) {
        arguments.qualifiers.push_back({std::string(item.name), std::move(item.array)});
      } else {
        arguments.positional.push_back(std::move(item.array));
      }
    }
    push(cmd_dispatch(command.handler, arguments));
  }

 private:
  void push(array_ptr array) { stack_.push_back({item_kind::array, std::move(array)}); }
  void push_name(std::string_view name) { stack_.push_back({.is = item_kind::name, .name = name}); }

  stack_item pop() {
    if (stack_.empty()) err_raise(error_code::internal, "STACKUNF");
    stack_item top = std::move(stack_.back());
    stack_.pop_back();
    return top;
  }

  // Pops an item, with its array looked up if it is a name.
  stack_item pop_resolved() {
    stack_item top = pop();
    if (top.is == item_kind::list_start) err_raise(error_code::internal, "GETARR");
    if (top.is == item_kind::name) {
      let_check_name_length(top.name);
      top.array = let_resolve_name(top.name);
    }
    return top;
  }

  array_ptr GETARR() {
    stack_item top = pop_resolved();
    if (top.is == item_kind::qualifier) err_raise(error_code::invalid_assignment);
    return std::move(top.array);
  }

  std::string_view pop_name_of_any_length() {
    const stack_item top = pop();
    if (top.is != item_kind::name) err_raise(error_code::invalid_assignment);
    return top.name;
  }

  std::string_view let_pop_name() {
    const std::string_view name = pop_name_of_any_length();
    let_check_name_length(name);
    return name;
  }

  // Pops a call's arguments, the last first, and returns them in the order written.
  std::vector<stack_item> let_fetch_arguments() {
    std::vector<stack_item> arguments;
    std::size_t room = qualifier_name_room;
    while (!stack_.empty() && stack_.back().is != item_kind::list_start) {
      if (arguments.size() == max_arguments) err_raise(error_code::excess_arguments);
      const stack_item& item = arguments.emplace_back(pop_resolved());
      if (item.is != item_kind::qualifier) continue;
      if (item.name.size() >= room) err_raise(error_code::name_too_long, item.name.substr(0, room));
      room -= item.name.size() + 1;
    }
    pop();
    std::ranges::reverse(arguments);
    return arguments;
  }

  void assign(array_ptr source, std::string_view target) {
    dat_store_array(*source, target);
    stack_.push_back({item_kind::assigned_array, std::move(source)});
  }

  std::vector<stack_item> stack_;
  std::forward_list<std::string> computed_names_;  // every other name lies in the code
};

}  // namespace

expression_value LETXQT(const expression& code) { return machine().run(code); }

void let_check_name_length(std::string_view name) {
  if (name.size() > max_array_name_length) {
    err_raise(error_code::name_too_long, name.substr(0, max_array_name_length));
  }
}

}  // namespace durvomat
