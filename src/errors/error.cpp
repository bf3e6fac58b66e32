/*
 * Builds the text of a failure by walking the template of its code and putting the given values in
 * place of the directives. The status text is made once, in the constructor, and the console text
 * on request, both by expand. Warnings take another path: they are handed to err_deliver_warning,
 * and the caller goes on.
 */
#include "errors/error.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace durvomat {

// The order of the members matters: errno is saved before the copies below can change it, and
// expand needs the code and the values in place.
failure::failure(error_code code, std::initializer_list<message_value> values)
    : code_(code), system_error_(errno), values_(values), status_message_(expand(nullptr)) {}

std::string failure::console_message(std::string (*format_real)(double)) const {
  return expand(format_real);
}

std::string failure::expand(std::string (*format_real)(double)) const {
  const bool for_console = format_real != nullptr;
  auto next = values_.begin();
  // When the values run out, a directive gets an empty text or 0.
  const auto take = [&] { return next == values_.end() ? message_value() : *next++; };

  std::string message;
  const std::string_view pattern = err_template(code_);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '~') {
      message += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 's':
        message += take().text;
        break;
      case 'i':
      case 'l':
      case 'u':
        message += std::to_string(take().integer);
        break;
      case 'n':
        message += '\n';
        break;
      case 'r':
        // The value is taken even when it is not shown, so that later directives still get their
        // own.
        if (const double real = take().real; for_console) message += format_real(real);
        break;
      case 'f': {
        const std::int64_t column = take().integer;
        // Column 5 becomes a new line with five spaces and a caret on the console, but "5^" in the
        // status text.
        message += for_console ? '\n' + std::string(column, ' ') : std::to_string(column);
        message += '^';
        break;
      }
      case 'z':
        if (for_console) message += err_system_text(system_error_);
        break;
      default:  // no template has another directive
        break;
    }
  }
  return message;
}

void err_throw(error_code code, std::initializer_list<message_value> values) {
  throw failure(code, values);
}

void err_raise(warning_code code, std::string_view text) { err_deliver_warning(code, text); }

void err_raise(warning_code code, int iterations) {
  err_deliver_warning(code, "Does not converge in " + std::to_string(iterations) + " iterations");
}

std::string err_system_text(int system_error) {
  return system_error > 0 ? std::generic_category().message(system_error) : std::string();
}

}  // namespace durvomat
