// The two forms in which an array is written to a data file.
#pragma once

#include "runtime/array_printer.h"
#include "store/array.h"

namespace durvomat {

enum class header_lines { off, on };

// The text of a data file, in the form that the `format` setting chooses; none for an empty array.
// With its header lines it reads back into the same cells, as far as their digits go. Error 55 for
// a text that needs quotes and cannot have them.
void dat_write_array(const array_handle& a, header_lines header, const text_sink& sink);

}  // namespace durvomat
