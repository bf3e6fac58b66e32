// How every routine reports a problem.
//
//   err_raise(error_code::qualifier_value, "alpha");    throws; the entry point reports it
//   err_raise(warning_code::no_convergence, 50);        reports and returns
#pragma once

#include <concepts>
#include <csignal>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error_code.h"

namespace durvomat {

// One value of a message: a text, an integer or a real; the other two stay empty. Not a variant,
// whose copy in GCC 12's library crashes when memory runs out, which is just when errors are
// raised.
struct message_value {
  message_value() = default;
  message_value(std::string_view given) : text(given) {}
  message_value(const std::string& given) : text(given) {}
  message_value(const char* given) : text(given) {}
  message_value(std::integral auto given) : integer(static_cast<std::int64_t>(given)) {}
  message_value(double given) : real(given) {}

  std::string text;
  std::int64_t integer = 0;
  double real = 0;
};

// What err_raise throws.
class failure : public std::exception {
 public:
  failure(error_code code, std::initializer_list<message_value> values);

  error_code code() const { return code_; }

  // The message as the status text holds it.
  const char* what() const noexcept override { return status_message_.c_str(); }

  // The message as the console shows it; `format_real` gives the text of a ~r.
  std::string console_message(std::string (*format_real)(double)) const;

 private:
  // For the status text when `format_real` is null.
  std::string expand(std::string (*format_real)(double)) const;

  error_code code_;
  int system_error_;
  std::vector<message_value> values_;
  std::string status_message_;
};

[[noreturn]] void err_throw(error_code code, std::initializer_list<message_value> values);

// The values follow the directives of err_template(code).
template <class... Values>
[[noreturn]] void err_raise(error_code code, const Values&... values) {
  err_throw(code, {message_value(values)...});
}

void err_raise(warning_code code, std::string_view text);
void err_raise(warning_code code, int iterations);

// The system's text for an errno value; empty for 0.
std::string err_system_text(int system_error);

// Set by the console program's signal handler; a host has no way to interrupt.
inline constinit volatile std::sig_atomic_t err_interrupt_flag = 0;

// The two calls that go upward; the language defines them.
void err_deliver_warning(warning_code code, std::string_view text);
void err_handle_interrupt();

// The interrupt poll and progress hook: long computations call it now and then. Raises error 22
// when the user has asked to stop.
inline void err_check_interrupt() {
  if (err_interrupt_flag) [[unlikely]]
    err_handle_interrupt();
}

}  // namespace durvomat
