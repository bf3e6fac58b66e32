// Reads text data files, in free and in fixed format.
#pragma once

#include <span>
#include <string_view>

#include "store/array.h"
#include "store/parse.h"

namespace durvomat {

struct read_options {
  // Off for a names file, which has no labels and to which the `field` directive does not apply.
  bool labels = true;
  // The file's columns that are wanted, in their order; all when empty. One that the file does not
  // have is error 47.
  std::span<const int> columns = {};
  quoted_numbers quoted = quoted_numbers::are_text;
};

// A new array, labelled from the names file. It is named after the path (which has its extension),
// unless chosen columns or converted texts make it differ from what that name stands for.
// Cells that cannot be read become missing, with a line on the console.
array_ptr dat_read_file(std::string_view path, const read_options& options = {});

}  // namespace durvomat
