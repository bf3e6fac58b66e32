/*
 * Writes questions and prompts to the console and reads the answers.
 */
#include "language/dialogue.h"

#include "platform/console.h"
#include "store/file.h"

namespace durvomat {

std::optional<std::string> cmd_ask(std::string_view question) {
  constexpr std::size_t beyond_any_answer = std::size_t{1} << 20;
  con_write(question);
  // The question need not end its line, so it could otherwise stay in the buffer during the read.
  con_flush();
  const std::optional<std::string> answer = fio_read_line(stdin, beyond_any_answer);
  return answer ? std::optional(answer->substr(0, max_text_length)) : std::nullopt;
}

void cmd_prompt(std::string_view lead) {
  con_write(lead);
  con_write("\x10 ");
  con_flush();
}

}  // namespace durvomat
