// What becomes of an assigned value: it is named, or written as a data file.
#pragma once

#include <string_view>

#include "store/array.h"

namespace durvomat {

// A "$" name goes to the array itself, or to an alias when the array has such a name already.
//
// Any other target is a data file (".dat" by default). It is written whole or not at all, and then
// its names file if a column has a label. From then on the path names these cells in memory too.
void dat_store_array(array_handle& a, std::string_view target);

}  // namespace durvomat
