/*
 * Recognises a directive by its possibly abbreviated name, checks where it stands and whether it
 * has an argument, and runs its action. An action either takes effect at once or compiles its
 * argument and passes a record to cmd_emit. The stack open_blocks links the two: block openers
 * push on it, closers pop from it, and an empty stack is what counts as top level. Some
 * directives, such as name, output, field and label, choose between both ways by that test.
 */
#include "language/directives.h"

#include <algorithm>
#include <string>

#include "data/field_spec.h"
#include "language/directive_actions.h"
#include "language/executor.h"
#include "language/expression_compiler.h"
#include "language/help.h"
#include "language/line_compiler.h"
#include "language/session.h"
#include "platform/console.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "store/parse.h"
#include "store/save_file.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int most_decimals = 12;

struct directive {
  // A reference to the caller's view, so that an action can blank the line for the caller, as
  // command_directive does.
  std::string_view& line;
  std::string_view argument;  // what follows the name and its blanks
};

bool at_top_level() { return cmd_session().open_blocks.empty(); }

void require_context(bool fitting, const directive& d) {
  if (!fitting) err_raise(error_code::invalid_context, d.line);
}

// ---- Blocks.

bool in_block(block_kind kind) {
  // Looks at the innermost block alone, so blocks must be closed in the reverse order of their
  // opening.
  return !at_top_level() && cmd_session().open_blocks.back() == kind;
}

// Looks at the whole stack, so that break and next also work inside an if within a loop.
bool in_loop() {
  return std::ranges::any_of(cmd_session().open_blocks,
                             [](block_kind kind) { return kind != block_kind::conditional; });
}

// The opener is complete, with its expression compiled, before the call; an expression that fails
// in do or if therefore leaves no block open.
void open_block(block_kind kind, record opener) {
  cmd_emit(std::move(opener));
  cmd_session().open_blocks.push_back(kind);
}

template <block_kind Kind, record_kind Closer>
void close_block(const directive& d) {
  // Checked before anything is emitted, so a closer that does not match changes neither the
  // records nor the stack.
  require_context(in_block(Kind), d);
  cmd_emit({Closer});
  cmd_session().open_blocks.pop_back();
}

// A record of the argument's first word and of the expression after it.
record with_word(record_kind kind, const directive& d) {
  // For do $i and a range, the text of the record is $i and its expression is compiled from the
  // range.
  return {kind, let_compile(after_first_word(d.argument)), std::string(first_word(d.argument))};
}

void do_directive(const directive& d) {
  if (!d.argument.starts_with('$')) err_raise(error_code::invalid_assignment);
  let_check_name_length(first_word(d.argument));
  open_block(block_kind::do_loop, with_word(record_kind::do_start, d));
}

void repeat_directive(const directive& d) {
  if (!d.argument.empty()) err_raise(error_code::excess_arguments);
  open_block(block_kind::repeat_loop, {record_kind::repeat});
}

// A while loop is a repeat loop that starts with a test. It emits repeat, if_then with the
// condition, if_else, leave and endif: a true condition falls through to the body, a false one
// leaves the loop. The conditional is closed again at once, so only the loop goes on the stack,
// and endwhile can emit the same record as endrepeat.
void while_directive(const directive& d) {
  open_block(block_kind::repeat_loop, {record_kind::repeat});
  cmd_emit({record_kind::if_then, let_compile(d.argument)});
  for (const record_kind kind : {record_kind::if_else, record_kind::leave, record_kind::endif}) {
    cmd_emit({kind});
  }
}

void if_directive(const directive& d) {
  open_block(block_kind::conditional, {record_kind::if_then, let_compile(d.argument)});
}

void else_directive(const directive& d) {
  require_context(in_block(block_kind::conditional), d);
  cmd_emit({record_kind::if_else});
}

void next_directive(const directive& d) {
  require_context(in_loop(), d);
  cmd_emit({record_kind::next});
}

void break_directive(const directive& d) {
  // Outside a loop, break is still accepted while an include file is open.
  require_context(in_loop() || !cmd_session().include_files.empty(), d);
  cmd_emit({record_kind::leave});
}

// ---- Directives that run with their block.

expression compile_if_any(std::string_view text) {
  // An empty argument is allowed here and gives a default expression; let_compile is not called on
  // an empty text.
  return text.empty() ? expression() : let_compile(text);
}

// At top level the argument is a text that is acted on at once; in a block it is an expression.
template <void (*Act)(std::string_view), record_kind Kind>
void now_or_in_block(const directive& d) {
  at_top_level() ? Act(d.argument) : cmd_emit({Kind, compile_if_any(d.argument)});
}

void field_directive(const directive& d) {
  // The argument is a tail of the line, so the difference of the lengths is its position: in field
  // 3,4 it is 9 - 3 = 6.
  if (at_top_level()) return dat_field_spec(d.line, d.line.size() - d.argument.size());
  cmd_emit({record_kind::field, compile_if_any(d.argument)});
}

void label_directive(const directive& d) {
  // The target is taken as written even in a block; only the labels are compiled as an expression
  // and can vary from run to run.
  const std::string_view target = first_word(d.argument), labels = after_first_word(d.argument);
  if (at_top_level()) return cmd_label(target, cmd_find_labels(labels).get());
  cmd_emit({record_kind::label, compile_if_any(labels), std::string(target)});
}

template <record_kind Kind>
void with_count(const directive& d) {
  // An argument that does not start with a number emits nothing and raises no error.
  if (const auto n = val_parse_uint(d.argument)) cmd_emit({.kind = Kind, .count = n->result});
}

void report_directive(const directive& d) { cmd_emit(with_word(record_kind::report, d)); }

void wait_directive(const directive&) {
  // Decided when the directive is read, not when the block runs: with redirected input there is no
  // record at all.
  if (con_is_terminal(stdin)) cmd_emit({record_kind::wait});
}

// ---- Settings.

void date_directive(const directive& d) {
  const auto n = val_parse_uint(d.argument);
  // The upper bound keeps the cast within the enumeration; a missing or larger number leaves the
  // order unchanged.
  if (n && n->result <= int(date_order::year_month_day)) {
    val_settings.date_order = static_cast<date_order>(n->result);
  }
}

void decimal_directive(const directive& d) {
  const auto n = val_parse_uint(d.argument);
  // Accepts 0 to 12; 13 or a text is ignored without an error.
  if (n && n->result <= most_decimals) val_settings.default_decimals = n->result;
}

void tolerance_directive(const directive& d) {
  const auto x = val_parse(d.argument, 0, quoted_numbers::are_numbers);
  // Without a number the current tolerance is shown instead of set.
  if (!x) return out_putline("Tolerance: " + format_general(cmd_settings.tolerance));
  // Both ends are excluded, so 0 and 1 leave the old value in place.
  if (x->result > 0 && x->result < 1) cmd_settings.tolerance = x->result;
}

void noscreen_directive(const directive&) {
  // The screen goes off only while an output file is open; otherwise the text would have neither
  // destination.
  if (out_channel().output_copy) out_channel().screen_copy = false;
}

void nocommand_directive(const directive&) {
  cmd_settings.echo = false;
  out_close(cmd_session().echo_file);
}

void command_directive(const directive& d) {
  // Ends the earlier echo first: its file is closed before a new one is opened, perhaps under the
  // same name, and the echo stays off if the opening fails.
  nocommand_directive(d);
  if (!d.argument.empty()) {
    cmd_session().echo_file = fio_open(fio_default_ext(d.argument, ".cmd"), file_mode::write);
    d.line = {};  // a file that is included later must not start to overwrite itself
  }
  // An echo needs somewhere to go: its own file or the output file. With neither, command leaves
  // it off.
  cmd_settings.echo = cmd_session().echo_file || out_channel().output_copy;
}

// ---- Files.

void save_directive(const directive& d) {
  // The first word gives the file name, and the words after it are passed on as they are.
  sav_save_file(fio_default_ext(d.argument, ".vud"), after_first_word(d.argument));
}

void retrieve_directive(const directive& d) {
  sav_retrieve_file(fio_default_ext(d.argument, ".vud"));
}

// ---- The table.

template <void (*Act)(std::string_view)>
void on_argument(const directive& d) {
  // Gives an action that takes only a text the parameter that a table row calls for; just does the
  // same for one without parameters.
  Act(d.argument);
}

template <void (*Act)()>
void just(const directive&) {
  Act();
}

// Bits that are joined with |, so top_level | needs_argument is 3 and cmd_directive can test each
// one by itself.
enum rule : unsigned { anywhere = 0, top_level = 1, needs_argument = 2 };

struct directive_row {
  std::string_view name;
  unsigned rules;
  void (*act)(const directive&);
};

// Sorted by name. A new name can change what an ambiguous abbreviation means.
constexpr directive_row directives[] = {
    {"break", anywhere, break_directive},
    {"chdir", top_level | needs_argument, on_argument<cmd_change_directory>},
    {"command", top_level, command_directive},
    {"data", top_level | needs_argument, on_argument<cmd_data>},
    {"date", top_level, date_directive},
    {"decimal", top_level, decimal_directive},
    {"delete", top_level, on_argument<cmd_delete>},
    {"device", top_level, on_argument<cmd_device>},
    {"dir", top_level, just<arr_list_directory>},
    {"do", needs_argument, do_directive},
    {"else", anywhere, else_directive},
    {"enddo", anywhere, close_block<block_kind::do_loop, record_kind::enddo>},
    {"endif", anywhere, close_block<block_kind::conditional, record_kind::endif>},
    {"endrepeat", anywhere, close_block<block_kind::repeat_loop, record_kind::endrepeat>},
    {"endwhile", anywhere, close_block<block_kind::repeat_loop, record_kind::endrepeat>},
    {"exit", anywhere, just<cmd_shutdown>},
    {"field", anywhere, field_directive},
    {"format", top_level, on_argument<cmd_format>},
    {"header", top_level, [](const directive&) { cmd_settings.header = true; }},
    {"help", top_level, just<hlp_help>},
    {"if", anywhere, if_directive},
    {"include", anywhere, on_argument<cmd_include>},
    {"label", needs_argument, label_directive},
    {"lines", anywhere, with_count<record_kind::lines>},
    {"name", anywhere, now_or_in_block<cmd_name, record_kind::name>},
    {"next", anywhere, next_directive},
    {"nocommand", top_level, nocommand_directive},
    {"noheader", top_level, [](const directive&) { cmd_settings.header = false; }},
    {"noscreen", top_level, noscreen_directive},
    {"notrim", anywhere, [](const directive&) { chs_settings.trim = false; }},
    {"noverify", anywhere, [](const directive&) { cmd_settings.verify = false; }},
    {"output", anywhere, now_or_in_block<cmd_open_output, record_kind::output>},
    {"pages", anywhere, with_count<record_kind::pages>},
    {"quit", anywhere, just<cmd_shutdown>},
    {"repeat", anywhere, repeat_directive},
    {"report", needs_argument, report_directive},
    {"retrieve", top_level | needs_argument, retrieve_directive},
    {"save", top_level | needs_argument, save_directive},
    {"screen", top_level, [](const directive&) { out_channel().screen_copy = true; }},
    {"status", top_level, just<cmd_status>},
    {"stop", anywhere, just<cmd_shutdown>},
    {"tolerance", anywhere, tolerance_directive},
    {"trace", anywhere, [](const directive&) { cmd_settings.trace = !cmd_settings.trace; }},
    {"trim", anywhere, [](const directive&) { chs_settings.trim = true; }},
    {"verify", anywhere, [](const directive&) { cmd_settings.verify = true; }},
    {"wait", anywhere, wait_directive},
    {"while", needs_argument, while_directive},
    {"window", anywhere, [](const directive&) {}},
};
// cmd_is_directive_name searches by bisection, so a row out of order would make names impossible
// to find; here it stops the build instead.
static_assert(std::ranges::is_sorted(directives, {}, &directive_row::name));

}  // namespace

std::vector<std::string_view> cmd_directive_names() {
  std::vector<std::string_view> names;
  for (const directive_row& row : directives) names.push_back(row.name);
  return names;
}

// Accepts full names only, in upper or lower case; abbreviations are left to cmd_directive.
bool cmd_is_directive_name(std::string_view word) {
  return std::ranges::binary_search(directives, to_lower(word), {}, &directive_row::name);
}

// text must be the tail of line that starts at the directive's name, because field_directive works
// out a position in line from the length of the argument.
void cmd_directive(std::string_view& line, std::string_view text) {
  const directive_row* row = cmd_find_abbreviated(directives, text);
  if (!row) err_raise(error_code::invalid_command, line);

  // Skips the name as it was typed, not the full name of the row: in delete trial the name takes 6
  // characters, the blank ends at 7, and the argument is trial.
  const directive d{line, text.substr(val_skip_blanks(text, leading_identifier(text).size()))};
  // The place is checked before the argument, so a top-level directive inside a block reports the
  // wrong context even if its argument is missing too.
  if (row->rules & top_level) require_context(at_top_level(), d);
  if (row->rules & needs_argument && d.argument.empty()) {
    err_raise(error_code::insufficient_parameters, line);
  }
  row->act(d);
}

}  // namespace durvomat
