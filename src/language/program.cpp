#include "language/program.h"

#include <optional>
#include <utility>
#include <vector>

#include "data/field_spec.h"
#include "language/dialogue.h"
#include "language/directive_actions.h"
#include "language/executor.h"
#include "language/report.h"
#include "runtime/array_printer.h"
#include "runtime/output.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// A hold on an array that also keeps it from being deleted or replaced.
struct use_releaser {
  void operator()(array_handle* a) const noexcept {
    --a->uses;
    arr_drop(a);
  }
};
using array_in_use = std::unique_ptr<array_handle, use_releaser>;

array_in_use in_use(array_ptr a) {
  ++a->uses;
  return array_in_use(a.release());
}

// A running loop. Only a `do` has a range and a variable.
struct loop_frame {
  std::size_t head;  // the record that opened it
  array_in_use range;
  array_in_use variable;
  int row = 0;
};

int depth_change(record_kind kind) {
  switch (kind) {
    case record_kind::do_start:
    case record_kind::repeat:
    case record_kind::if_then:
      return 1;
    case record_kind::enddo:
    case record_kind::endrepeat:
    case record_kind::endif:
      return -1;
    default:
      return 0;
  }
}

// The record's value; the empty array when it has no expression.
array_ptr value_of(const record& r) {
  return r.operand.empty() ? arr_empty() : LETXQT(r.operand).array;
}

// The string in the first cell of the record's value; the empty text for the empty array.
std::string text_of(const record& r) {
  const array_ptr given = value_of(r);
  if (given->rows == 0) return {};
  const value code = arr_get(*given, 1, 1);
  if (!val_is_string(code)) err_raise(error_code::invalid_value, "data type");
  return chs_text_of_code(code);
}

const array_handle* unless_empty(const array_ptr& a) { return a->rows > 0 ? a.get() : nullptr; }

// Does what a record says that does not jump.
void act(const record& r) {
  switch (r.kind) {
    case record_kind::statement:
      if (const expression_value result = LETXQT(r.operand); !result.assigned) {
        out_array(*result.array);
      }
      return;
    case record_kind::pages:
      out_repeat('\f', r.count);
      return out_putline();
    case record_kind::lines:
      return out_repeat('\n', r.count);
    case record_kind::output:
      return cmd_open_output(text_of(r));
    case record_kind::field:
      return dat_field_spec(text_of(r));
    case record_kind::name:
      return arr_set_names_array(unless_empty(value_of(r)));
    case record_kind::report:
      return cmd_report(*value_of(r), r.word);
    case record_kind::label:
      return cmd_label(r.word, unless_empty(value_of(r)));
    case record_kind::wait:
      cmd_ask("Press <RET> to continue:");
      return;
    case record_kind::endif:
      return;
    default:
      err_raise(error_code::internal, "LETSTR");
  }
}

// Each step takes the position of its record and returns the position to go on at.
class interpreter {
 public:
  explicit interpreter(const code_buffer& program) : program_(program) {}

  std::size_t LETSTR(std::size_t at) {
    switch (program_[at].kind) {
      case record_kind::do_start:
        return LETDO(at);
      case record_kind::repeat:
        loops_.push_back({at});
        return at + 1;
      case record_kind::enddo:
      case record_kind::endrepeat:
      case record_kind::next:
        return LETNXT();
      case record_kind::leave:
        return LETBRK();
      case record_kind::if_then:
        return LETIF(at);
      case record_kind::if_else:
        return let_skip_block(at);
      default:
        act(program_[at]);
        return at + 1;
    }
  }

 private:
  // The position after the end of the block that record `at` opens or divides, or after an earlier
  // `stop` of that same block.
  std::size_t let_skip_block(std::size_t at, std::optional<record_kind> stop = {}) const {
    for (int depth = 1; ++at < program_.size();) {
      if (depth == 1 && program_[at].kind == stop) break;
      depth += depth_change(program_[at].kind);
      if (depth == 0) break;
    }
    return at + 1;
  }

  std::size_t LETIF(std::size_t at) const {
    const record& r = program_[at];
    const value condition =
        r.operand.empty() ? arr_get_bcast(*value_of(r), 1, 1) : let_first_cell(r.operand);
    const bool holds = !val_is_missing(condition);
    return holds ? at + 1 : let_skip_block(at, record_kind::if_else);
  }

  std::size_t LETDO(std::size_t at) {
    array_in_use range = in_use(value_of(program_[at]));
    array_in_use variable = in_use(arr_filled(1, range->cols, val_missing_value));
    arr_set_name(*variable, program_[at].word);
    loops_.push_back({at, std::move(range), std::move(variable)});
    return LETNXT();
  }

  // Starts the next pass of the innermost loop, or leaves a `do` that has had its last.
  std::size_t LETNXT() {
    if (loops_.empty()) err_raise(error_code::internal, "LETNXT");
    err_check_interrupt();
    loop_frame& loop = loops_.back();
    if (loop.range) {
      if (++loop.row > loop.range->rows) return LETBRK();
      for (int j = 1; j <= loop.range->cols; ++j) {
        vec_put_real(arr_unshare_col(*loop.variable, j), 1, arr_get(*loop.range, loop.row, j));
      }
    }
    return loop.head + 1;
  }

  std::size_t LETBRK() {
    if (loops_.empty()) err_raise(error_code::general, "break out from include file");
    const std::size_t head = loops_.back().head;
    loops_.pop_back();
    return let_skip_block(head);
  }

  const code_buffer& program_;
  std::vector<loop_frame> loops_;
};

}  // namespace

void cmd_run_program(const code_buffer& program, int& line_number) {
  interpreter running(program);
  for (std::size_t at = 0; at < program.size(); at = running.LETSTR(at)) {
    line_number = program[at].line_number;
  }
}

}  // namespace durvomat
