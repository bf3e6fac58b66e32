// The two functions that a host calls.
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "durvomat.h"
#include "language/reporting.h"
#include "language/session.h"
#include "platform/console.h"
#include "runtime/output.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

constexpr std::size_t longest_command_text = 4095;

// The engine computes with masked traps and rounding to nearest, whatever the host has set.
class default_floating_point {
 public:
  default_floating_point() {
    std::fegetenv(&hosts_);
    std::fesetenv(FE_DFL_ENV);
  }
  default_floating_point(const default_floating_point&) = delete;
  ~default_floating_point() { std::fesetenv(&hosts_); }

 private:
  std::fenv_t hosts_{};
};

// One call: runs the line and the files that it includes, and returns the status text.
const char* passcmd(std::string_view text) noexcept {
  const default_floating_point environment;
  err_begin_status();
  cmd_settings.tolerance = default_tolerance;
  cmd_attempt([&text] {
    out_empty_results();
    if (text.size() > longest_command_text) err_raise(error_code::line_too_long);
    cmd_run_line(text);
    while (const auto line = cmd_next_included_line()) cmd_run_line(*line);
  });
  if (!cmd_attempt(cmd_flush_files)) con_flush();
  return err_status();
}

char* host_string(const char* text) {
  const std::size_t bytes = std::strlen(text) + 1;
  void* copy = std::malloc(bytes);
  return copy ? static_cast<char*>(std::memcpy(copy, text, bytes)) : nullptr;
}

void cmd_message_box(std::string_view text) noexcept {
  try {
    con_message_box("Nurel engine", text);
  } catch (const std::bad_alloc&) {
    // The call matters more than its announcement.
  }
}

}  // namespace
}  // namespace durvomat

char* CallStatEngine(const char* line) {
  return durvomat::host_string(durvomat::passcmd(line ? line : ""));
}

char* CallStatEngineFromVCAppln(const char* line) {
  using namespace durvomat;
  if (!line) line = "";
  cmd_message_box("before passcmd");
  cmd_message_box(line);
  const char* status = passcmd(line);
  cmd_message_box("after passcmd");
  cmd_message_box(status);
  char* result = host_string(status);
  cmd_message_box("after SysAllocString");
  return result;
}
