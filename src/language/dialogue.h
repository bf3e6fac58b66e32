// Questions and prompts on the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace durvomat {

// Shows the question and reads one line of the standard input, cut to 239 characters; nothing at
// the end of the input.
std::optional<std::string> cmd_ask(std::string_view question);

// Shows the lead ("data" while data are typed, ">" in a block) and the prompt character.
void cmd_prompt(std::string_view lead);

}  // namespace durvomat
