// The console: the process's standard input and output.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace durvomat {

// Files and pipes get the bytes unchanged; a terminal gets con_glyphs of them.
void con_write(std::string_view bytes);

void con_flush();

// The text as UTF-8: byte 16 and every run of high bytes that is no valid UTF-8 become their code
// page 437 glyphs.
std::string con_glyphs(std::string_view bytes);

bool con_is_terminal(std::FILE* stream);

// One key, without echo; function and cursor keys give the control codes of the editing keys.
// Without a terminal a key is one byte of the standard input. Nothing at the end of the input.
std::optional<int> con_read_key();

// There are no windows here: a message box is one console line.
void con_message_box(std::string_view title, std::string_view text);

}  // namespace durvomat
