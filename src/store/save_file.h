// The binary file of `save` and `retrieve`; docs/files.md gives its layout.
#pragma once

#include <string_view>

namespace durvomat {

// Saves the arrays of the blank-separated names, or all named arrays when there are none. A save
// that fails leaves the file and its backup as they were.
void sav_save_file(std::string_view file_name, std::string_view names);

// Recreates the arrays under their names. An array in memory is replaced only by one that has been
// read whole.
void sav_retrieve_file(std::string_view file_name);

}  // namespace durvomat
