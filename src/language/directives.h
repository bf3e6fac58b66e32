#pragma once

#include <string_view>
#include <vector>

namespace durvomat {

std::vector<std::string_view> cmd_directive_names();
bool cmd_is_directive_name(std::string_view word);

// Carries out or compiles the directive that starts `text`, the end of `line`. The directive leaves
// in `line` what is to be echoed.
void cmd_directive(std::string_view& line, std::string_view text);

}  // namespace durvomat
