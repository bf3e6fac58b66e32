// The tokens of an input file and the numbers in them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

namespace hobrantix {

// The input is not a valid problem; what() is the message for the console.
struct input_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws the input_error for a field that is missing or cannot be used.
[[noreturn]] void reject_field();

// Splits a text at white space. Tokens are never empty.
class token_stream {
 public:
  explicit token_stream(std::string_view text) : rest_(text) {}

  // The next token; none at the end of the text.
  std::optional<std::string_view> next();

  // The next token, which must be there.
  std::string_view required();

  // The next token of a list; none at the "/" that must end it.
  std::optional<std::string_view> list_item();

 private:
  std::string_view rest_;
};

// The integer at the start of a token: 0 if there is none, the nearest int if it is too large.
int to_integer(std::string_view token);

// The real at the start of a token, as strtod reads it in the "C" locale: 0 if there is none.
// Rejects one that is not finite.
double to_real(std::string_view token);

}  // namespace hobrantix
