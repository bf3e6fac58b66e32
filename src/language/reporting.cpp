/*
 * Turns failures and warnings into output and, once err_begin_status has run, into status records
 * such as "|WARN|3|text|!". Both kinds go through add_record, which writes to the shared status
 * and drops whatever follows the first failure. An interrupt becomes a failure here too, unless
 * the user declines.
 */
#include "language/reporting.h"

#include "graphics/devices/device.h"
#include "language/dialogue.h"
#include "platform/module_state.h"
#include "runtime/output.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

struct status_string {
  bool wanted = false;
  std::string records;
  bool has_failure = false;
  bool out_of_memory = false;
};

status_string& status() { return module_state<status_string>(); }

void add_record(std::string_view kind, int code, std::string_view text) {
  if (!status().wanted || status().has_failure) return;
  status().records +=
      '|' + std::string(kind) + '|' + std::to_string(code) + '|' + std::string(text) + "|!";
}

// A failure in the course of a report would only hide what is being reported.
void ignoring_failure(auto work) {
  // Only `failure` is swallowed; a std::bad_alloc still reaches the caller.
  try {
    work();
  } catch (const failure&) {
  }
}

bool err_ask_abort() {
  if (!cmd_settings.verify) return true;
  // No answer counts as consent: only one that starts with "n" or "N" lets the work go on.
  const std::string answer = cmd_ask("Do you want to Abort ? ").value_or("");
  return !answer.starts_with('n') && !answer.starts_with('N');
}

}  // namespace

void err_begin_status() noexcept { status() = {.wanted = true}; }

const char* err_status() noexcept {
  // Comes before any records, and as a literal needs no memory.
  if (status().out_of_memory) return "FAIL|-1|Insufficient memory available|!";
  return status().records.empty() ? "|SUCC|0|!" : status().records.c_str();
}

void err_report_failure(const failure& failed, int line_number) {
  ignoring_failure(gr_close_device);  // the plot is finished as it stands
  add_record("FAIL", static_cast<int>(failed.code()), failed.what());
  // Set only after add_record, which would otherwise drop this very record.
  status().has_failure = true;

  std::string message = failed.console_message([](double real) { return val_format(real); });
  // Outside a block the line number is 1 and says nothing; "@3" is the third line since the
  // outermost block began.
  if (line_number > 1) message += '@' + std::to_string(line_number);
  out_putline(message, out_console);
  if (failed.code() == error_code::internal) {
    out_putline("Please report this error to the authors.", out_console);
  }
}

void err_report_no_memory() noexcept { status().out_of_memory = true; }

void err_deliver_warning(warning_code code, std::string_view text) {
  add_record("WARN", static_cast<int>(code), text);
  ignoring_failure([&] { out_putline("Warning:" + std::string(text)); });
}

void err_handle_interrupt() {
  // Cleared before asking, since err_raise leaves by an exception and the same interrupt would
  // otherwise still be pending afterwards.
  err_interrupt_flag = 0;
  if (err_ask_abort()) err_raise(error_code::interrupt, "by user");
}

}  // namespace durvomat
