// What the longer directives do. A text is the directive's argument, without leading blanks.
#pragma once

#include <string_view>

#include "store/array.h"

namespace durvomat {

void cmd_change_directory(std::string_view argument);
void cmd_data(std::string_view argument);
void cmd_delete(std::string_view argument);
void cmd_device(std::string_view argument);
void cmd_format(std::string_view argument);
void cmd_include(std::string_view argument);
void cmd_name(std::string_view argument);

// Closes the `output` file, or turns the screen on when none is open; then opens the one named.
void cmd_open_output(std::string_view argument);

// The array that the argument names, or else that of the names file; none for an empty argument.
array_ptr cmd_find_labels(std::string_view argument);

// Labels the columns of an array with the strings in the first column of `labels`; without
// `labels`, clears them.
void cmd_label(std::string_view array_name, const array_handle* labels);

void arr_list_directory();
void cmd_status();

}  // namespace durvomat
