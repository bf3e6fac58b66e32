// The two forms in which an array is written as text.
#pragma once

#include <functional>
#include <string_view>

#include "store/array.h"

namespace durvomat {

// Takes whole lines, several at a time.
using text_sink = std::function<void(std::string_view)>;

enum class header_lines { off, on };

// The text of a data file, in the form that the `format` setting chooses; none for an empty array.
// With its header lines it reads back into the same cells, as far as their digits go. Error 55 for
// a text that needs quotes and cannot have them.
void dat_write_array(const array_handle& a, header_lines header, const text_sink& sink);

// The rows of the free form for a person to read: every text stands unchanged in double quotes.
void dat_show_free_form(const array_handle& a, const text_sink& sink);

}  // namespace durvomat
