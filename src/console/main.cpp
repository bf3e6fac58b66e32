// nurel: the engine at the console.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/dialogue.h"
#include "language/session.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/system.h"
#include "runtime/settings.h"
#include "store/parse.h"

namespace durvomat {
namespace {

constexpr std::string_view usage = R"(
Usage: nurel [-p] [-dn] [-l] [-w] [-b] [cmd_file]

  -p   Toggle double/single precision mode
  -dn  Set date mode:
        n = 0  mm/dd/yy
        n = 1  dd/mm/yy  (default)
        n = 2  yy/mm/dd
  -l   Line mode
  -w   Window mode
  -n   Don't halt on cmd_file errors.
  -b   BIOS compatable mode.
  -h   Display this usage message.
)";

constexpr int fewest_screen_lines = 25, most_screen_lines = 61;

// False for an option that is not known.
bool apply_option(std::string_view option) {
  switch (to_lower(char_at(option, 1))) {
    case 'b':
      if (const auto n = val_parse_uint(option, 2);
          n && n->result >= fewest_screen_lines && n->result <= most_screen_lines) {
        cmd_session().screen_lines = n->result;
      }
      return true;
    case 'd':
      if (const char digit = char_at(option, 2); digit >= '0' && digit <= '2') {
        val_settings.date_order = static_cast<date_order>(digit - '0');
      }
      return true;
    case 'p':
      val_settings.double_precision = !val_settings.double_precision;
      return true;
    case 'l':
    case 'n':
    case 'w':
      return true;
    default:
      return false;
  }
}

void err_on_interrupt(int) { err_interrupt_flag = 1; }

// The innermost file is read first, so the current directory's settings have the last word.
void include_settings() {
  for (const std::string_view name : {"nurelini.set", "/nurelini.set"}) {
    if (fio_exists(name)) cmd_open_include(name);
  }
}

void show_prompt() { cmd_prompt(cmd_session().open_blocks.empty() ? "" : ">"); }

std::optional<std::string> fio_read_console() {
  show_prompt();
  const bool typed = con_is_terminal(stdin);
  if (typed) std::clearerr(stdin);  // an end of input that ended `data` does not end the program
  std::optional<std::string> line = fio_read_line(stdin, command_line_size, continuation::on);
  if (typed) err_interrupt_flag = 0;  // at the prompt there was nothing to interrupt
  return line;
}

// Nothing at the end of the standard input.
std::optional<std::string> next_line() {
  vec_collect_garbage(leak_warnings::on);
  blk_release_all(leak_warnings::on);
  if (std::optional<std::string> line = cmd_next_included_line()) {
    if (cmd_settings.verify) {
      show_prompt();
      con_write(*line + '\n');
    }
    return line;
  }
  try {
    return fio_read_console();
  } catch (const failure& failed) {
    if (failed.code() != error_code::system) throw;
    return std::nullopt;  // an input that cannot be read has ended too
  }
}

void cmd_console_loop() {
  cmd_attempt(include_settings);
  for (bool ended = false; !ended;) {
    cmd_attempt([&] {
      const std::optional<std::string> line = next_line();
      ended = !line;
      if (line) cmd_run_line(*line);
    });
    cmd_attempt(cmd_flush_files);
  }
}

int cmd_console_main(std::span<char* const> arguments) {
  std::optional<std::string> command_file;
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with('-')) {
      if (!command_file) command_file = argument;
    } else if (!apply_option(argument)) {
      con_write(usage);
      return EXIT_SUCCESS;
    }
  }
  if (command_file &&
      !(fio_exists(*command_file) && std::freopen(sys_path(*command_file).c_str(), "r", stdin))) {
    con_write("Error opening command file: " + *command_file + '\n');
    return EXIT_FAILURE;
  }
  sys_on_interrupt(err_on_interrupt);
  sys_ignore_file_size_limit_signal();  // a write past `ulimit -f` is error 40, not the end
  cmd_console_loop();
  cmd_shutdown();
}

}  // namespace
}  // namespace durvomat

int main(int count, char** arguments) {
  return durvomat::cmd_console_main(std::span(arguments, count).subspan(count > 0));
}
