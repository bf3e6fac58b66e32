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
#include "platform/module_state.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int max_arguments = 21;         // of one call, qualifiers included
constexpr int qualifier_name_room = 200;  // for all names of one call, each with one byte more

// A scalar that an operator or a literal yields has no array until something else needs it (see
// machine::settle), so that sums and comparisons of single cells make nothing in the store.
struct stack_item {
  enum class kind { array, assigned_array, name, qualifier, list_start, scalar } is = kind::array;
  array_ptr array;
  selector direction = selector::none;
  std::string_view name;
  const op::name* written = nullptr;  // the instruction of a name that stands in the code
  value cell = 0;                     // of a scalar, as its column would hold it
  value label = val_missing_value;    // likewise
};

using item_kind = stack_item::kind;

// The array of a "$" name, or that of a data file, which is read on first use and then stays.
array_ptr let_resolve_name(std::string_view name) {
  if (con_scan_dollar_name(name) > 0) return arr_require(name);
  const std::string path = dat_data_path(name);
  array_ptr in_memory = arr_find(path);
  return in_memory ? std::move(in_memory) : dat_read_file(path);
}

// The array of a "$" name, or none; it remembers the answer while no name changes.
const array_handle* let_find_dollar_name(const op::name& name) {
  if (name.generation != arr_names_generation()) {
    const array_ptr found = arr_find(name.text);
    name.same_spelling = found && arr_name(*found) == name.text;
    name.found = found.get();
    name.generation = arr_names_generation();
  }
  return name.found;
}

array_ptr let_resolve_name(const op::name& name) {
  if (con_scan_dollar_name(name.text) == 0) return let_resolve_name(name.text);
  const array_handle* found = let_find_dollar_name(name);
  if (!found) err_raise(error_code::no_such_variable, name.text);
  return arr_hold(*found);
}

element_type fresh_real_type() {
  return val_settings.double_precision ? element_type::real8 : element_type::real;
}

// The array of a "$" name that a scalar can be written into, which naming a new array after it
// would not distinguish: one of a single cell in a private column of the same type, spelled the
// same, that no loop uses, no operand holds and that is not the names array. Naming would make the
// array last in the directory and its column last among the vectors, then move both into the places
// of the old ones, which is where they are.
array_handle* let_scalar_target(const op::name& target) {
  if (!target.text.starts_with('$') || target.text.size() > max_array_name_length) return nullptr;
  const array_handle* found = let_find_dollar_name(target);
  if (!found || !target.same_spelling || found->rows != 1 || found->cols != 1 ||
      found->holders != 0 || found->uses != 0 || found == arr_names_array()) {
    return nullptr;
  }
  const vector_record& column = *found->columns[0];
  if (column.links != 1 || column.type != fresh_real_type()) return nullptr;
  return const_cast<array_handle*>(found);
}

// The column of an operand that is a 1 x 1 array, or a "$" name of one, without looking up any
// other name; null for anything else.
const vector_record* scalar_column(const stack_item& item) {
  const array_handle* a = nullptr;
  if (item.is == stack_item::kind::array || item.is == stack_item::kind::assigned_array) {
    a = item.array.get();
  } else if (item.is == stack_item::kind::name && item.written &&
             item.name.size() <= max_array_name_length && con_scan_dollar_name(item.name) > 0) {
    a = let_find_dollar_name(*item.written);
  }
  if (!a || item.direction != selector::none || a->rows != 1 || a->cols != 1) return nullptr;
  return a->columns[0].get();
}

// Rows of a selection of columns, and columns of one of rows, are the whole array.
selector combined(selector outer, selector inner) {
  return inner == selector::none || inner == outer ? outer : selector::whole;
}

// The stacks of finished expressions, kept empty for the next ones. Expressions nest (a command can
// run a report), so there may be several.
std::vector<std::vector<stack_item>>& spare_stacks() {
  return module_state<std::vector<std::vector<stack_item>>>();
}

class machine {
 public:
  machine() {
    if (spare_stacks().empty()) return;
    stack_ = std::move(spare_stacks().back());
    spare_stacks().pop_back();
  }
  machine(const machine&) = delete;
  machine& operator=(const machine&) = delete;
  ~machine() {
    stack_.clear();
    try {
      spare_stacks().push_back(std::move(stack_));
    } catch (const std::bad_alloc&) {  // the stack goes with the machine
    }
  }

  expression_value run(const expression& code) {
    compute(code);
    const bool assigned = stack_.back().is == item_kind::assigned_array;
    return {GETARR(), assigned};
  }

  value first_cell(const expression& code) {
    compute(code);
    if (stack_.back().is == item_kind::scalar) return stack_.back().cell;
    return arr_get_bcast(*GETARR(), 1, 1);
  }

  void operator()(const op::literal& literal) {
    if (!room_for_scalar()) {
      settle();
      return push(arr_scalar(literal.cell));
    }
    push_scalar(val_stored(literal.cell), val_missing_value);
  }
  void operator()(const op::name& name) {
    stack_item& item = stack_.emplace_back();  // made in place, as are scalars: they are many
    item.is = item_kind::name;
    item.name = name.text;
    item.written = &name;
  }
  void operator()(const op::constant& constant) {
    settle();
    push(constant.make());
  }
  void operator()(const op::unary& unary) { push(unary.apply(*GETARR())); }

  void operator()(const op::binary& binary) {
    if (binary.cell && scalar_binary(binary.cell)) return;
    const array_ptr right = GETARR(), left = GETARR();
    push(binary.apply(*left, *right));
  }

  void operator()(op::assign_left) {
    if (assigned_in_place(1, 0)) return;
    array_ptr source = GETARR();
    assign(std::move(source), let_pop_name());
  }

  void operator()(op::assign_right) {
    if (assigned_in_place(0, 1)) return;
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
  // Leaves the value alone on the stack.
  void compute(const expression& code) {
    stack_.reserve(code.size());
    for (const instruction& step : code) std::visit(*this, step);
    // Only a selector can leave more than one item.
    if (stack_.size() != 1 || stack_.back().direction != selector::none) {
      err_raise(error_code::general, "Only Sub-function specified");
    }
  }

  void push(array_ptr array) { stack_.push_back({item_kind::array, std::move(array)}); }

  void push_scalar(value cell, value label) {
    stack_item& item = stack_.emplace_back();
    item.is = item_kind::scalar;
    item.cell = cell;
    item.label = label;
    ++scalars_;
  }

  // Whether the array of one more scalar could be made: the directory and the table of vectors have
  // room for it besides those of the scalars on the stack. If so they grow as making it would
  // have made them grow, so that the memory in use stays the same.
  bool room_for_scalar() {
    const std::size_t arrays = arr_directory().size() + scalars_ + 1;
    const std::size_t vectors = vec_table().size() + scalars_ + 1;
    if (arrays > max_arrays || vectors > max_vectors) return false;
    arr_expect(arrays);
    vec_expect(vectors);
    return true;
  }

  // Makes the arrays of the scalars on the stack, the deepest first. The directory and the table of
  // vectors then end as they would had each been made when it was computed: between statements,
  // the arrays that a statement makes and drops take the last places, in the order of the stack.
  void settle() {
    for (stack_item& item : stack_) {
      if (item.is != item_kind::scalar) continue;
      array_ptr a = arr_scalar(item.cell);
      a->columns[0]->name = item.label;
      item = {item_kind::array, std::move(a)};
      --scalars_;
    }
  }

  // The operator on two scalars: the operands are 1 x 1 arrays, "$" names of such, or scalars;
  // false when they are not.
  bool scalar_binary(cell_function f) {
    if (stack_.size() < 2) return false;
    value cells[2], labels[2];
    for (int k = 0; k < 2; ++k) {
      const stack_item& operand = stack_[stack_.size() - 2 + k];
      if (operand.is == item_kind::scalar) {
        cells[k] = operand.cell;
        labels[k] = operand.label;
      } else if (const vector_record* column = scalar_column(operand)) {
        cells[k] = vec_get_real(*column, 1);
        labels[k] = column->name;
      } else {
        return false;
      }
    }
    if (operand_goes_first() || !room_for_scalar()) return false;
    // A column takes the label of the first operand that has one.
    value label = val_missing_value;
    for (const value given : labels) {
      if (!val_is_string(label)) label = given;
    }
    const value result = val_stored(f(cells[0], cells[1]));
    stack_item right = take_top(), left = take_top();
    for (stack_item* operand : {&left, &right}) {
      if (operand->is == item_kind::scalar) --scalars_;
      operand->array.reset();
    }
    push_scalar(result, label);
    return true;
  }

  // Whether dropping the two operands on top of the stack frees an array. The array path makes the
  // result before that, and the result then takes the freed place in the directory.
  bool operand_goes_first() const {
    const array_handle* const held[] = {stack_[stack_.size() - 2].array.get(),
                                        stack_.back().array.get()};
    for (const array_handle* a : held) {
      const int holds = int(held[0] == a) + int(held[1] == a);
      if (a && a->holders == holds && !arr_is_kept(*a)) return true;
    }
    return false;
  }

  // Assigns a scalar to a "$" name by writing the cell of its array (see let_scalar_target); false
  // when that cannot be. The two items are the last on the stack, counted from the top.
  bool assigned_in_place(std::size_t target_at, std::size_t source_at) {
    if (stack_.size() < 2) return false;
    const stack_item& target = stack_[stack_.size() - 1 - target_at];
    const stack_item& source = stack_[stack_.size() - 1 - source_at];
    if (source.is != item_kind::scalar || target.is != item_kind::name || !target.written) {
      return false;
    }
    array_handle* kept = let_scalar_target(*target.written);
    if (!kept) return false;
    vector_record& column = *kept->columns[0];
    vec_put_real(column, 1, source.cell);
    column.name = source.label;
    take_top();
    take_top();
    --scalars_;
    stack_.push_back({item_kind::assigned_array, arr_hold(*kept)});
    return true;
  }
  void push_name(std::string_view name) { stack_.push_back({.is = item_kind::name, .name = name}); }

  stack_item pop() {
    if (scalars_ > 0) settle();
    return take_top();
  }

  stack_item take_top() {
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
      top.array = top.written ? let_resolve_name(*top.written) : let_resolve_name(top.name);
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
  std::size_t scalars_ = 0;                        // items of kind scalar on the stack
  std::forward_list<std::string> computed_names_;  // every other name lies in the code
};

}  // namespace

expression_value LETXQT(const expression& code) { return machine().run(code); }

value let_first_cell(const expression& code) { return machine().first_cell(code); }

void let_check_name_length(std::string_view name) {
  if (name.size() > max_array_name_length) {
    err_raise(error_code::name_too_long, name.substr(0, max_array_name_length));
  }
}

}  // namespace durvomat
