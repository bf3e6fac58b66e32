/*
 * Turns one source line into records of the session's program or into a directive's immediate
 * action. cmd_compile_line cuts off the comment, passes directives to cmd_directive, and compiles
 * other text with let_compile before appending it through cmd_emit. What is left of the line is
 * echoed last, so one that fails to compile is not echoed.
 */
#include "language/line_compiler.h"

#include <optional>
#include <string>
#include <utility>

#include "language/directives.h"
#include "language/expression_compiler.h"
#include "language/session.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "store/parse.h"

namespace durvomat {
namespace {

// The position of the first "!" outside quotes; the line's size when there is none.
std::size_t comment_start(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '!') return i;
    // Only the same kind of quote closes a string, and the loop's own step then moves past it. In
    // a := "x!y" ! b the result is 11, not 7.
    if (line[i] == '\'' || line[i] == '"') i = val_find_char(line, i + 1, line[i]);
  }
  return line.size();
}

// A directive's full name can do without its "%", unless it looks like the start of a call.
bool is_bare_directive(std::string_view text) {
  const std::size_t end = skip_while(text, 0, is_letter);
  const char next = char_at(text, val_skip_blanks(text, end));
  return (end == text.size() || text[end] == ' ') && next != '.' && next != '(' &&
         cmd_is_directive_name(text.substr(0, end));
}

void echo(std::string_view line) {
  std::optional<file>& own = cmd_session().echo_file;
  std::optional<file>& target = own ? own : out_channel().output_copy;
  if (cmd_settings.echo && target) target->write(std::string(line) + '\n');
}

}  // namespace

void cmd_compile_line(std::string_view line) {
  // Tested before the comment is split off, so such a line shows no comment and is not echoed.
  if (line.substr(val_skip_blanks(line)).starts_with("%%")) {
    return err_raise(warning_code::general, "System command (%%) not implemented");
  }
  if (const std::size_t comment = comment_start(line); comment < line.size()) {
    out_putline(line.substr(comment + 1), out_console);
    line = line.substr(0, comment);
  }
  const std::string_view text = line.substr(val_skip_blanks(line));
  if (text.empty()) return;

  if (text.front() == '%') {
    cmd_directive(line, text.substr(val_skip_blanks(text, 1)));
  } else if (is_bare_directive(text)) {
    cmd_directive(line, text);
  } else {
    cmd_emit({record_kind::statement, let_compile(line)});
  }
  echo(line);
}

void cmd_emit(record r) {
  // Replaces whatever number the caller's record held.
  r.line_number = cmd_session().line_counter;
  cmd_session().program.push_back(std::move(r));
}

}  // namespace durvomat
