// What the language keeps from line to line, and the road of one line. The host's entry points and
// the console program both drive the engine through this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/program.h"
#include "store/file.h"

namespace durvomat {

// Lines from include files and the console, continuations included, must fit a buffer of this size.
inline constexpr int command_line_size = 512;

enum class block_kind { do_loop, repeat_loop, conditional };

// Read only as far as it reached when it was opened: a file that its own results are appended to
// would otherwise never end.
struct include_file {
  file source;
  std::optional<std::int64_t> end;  // none for a pipe or a device
};

struct session {
  code_buffer program;
  std::vector<block_kind> open_blocks;      // the innermost last
  std::vector<include_file> include_files;  // likewise
  std::optional<file> echo_file;

  int line_counter = 0;  // lines since the last one that started outside any block
  int running_line = 0;  // the number of the line whose record is running; else 0

  int screen_lines = 25;  // of a page of help
};

session& cmd_session();

// Compiles a line, and runs the program if no block is left open.
void cmd_run_line(std::string_view line);

// Opens a file as the innermost include file.
void cmd_open_include(std::string_view name);

// The next line of the include files, closing those that end; nothing when all have.
std::optional<std::string> cmd_next_included_line();

// Does the work. If it fails, reports that, cleans up and returns false; nothing is thrown.
bool cmd_attempt(const std::function<void()>& work) noexcept;

// Brings the console and every open file up to date; error 40 when that fails.
void cmd_flush_files();

// Closes everything and ends the process.
[[noreturn]] void cmd_shutdown();

}  // namespace durvomat
