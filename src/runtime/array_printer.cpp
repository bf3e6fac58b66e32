/*
 * Writes an array either as an aligned table through out_matrix or, when the fixed layout is off,
 * as rows of tab-ended cells, which out_rows batches and hands to the given sink.
 */
#include "runtime/array_printer.h"

#include "runtime/output.h"
#include "runtime/table_printer.h"
#include "store/format.h"
#include "store/strings.h"

namespace durvomat {

void out_array(const array_handle& a) {
  if (cmd_settings.fixed_layout) return out_matrix(a, {.line_width = cmd_settings.line_width});
  const auto print = [](std::string_view lines) { out_puts(lines); };
  out_free_rows(a, print, out_quoted_cell);
}

std::string out_quoted_cell(value v) {
  if (val_is_string(v)) return '"' + chs_text_of_code(v) + '"';
  return val_is_date(v) ? '\'' + val_format(v) + '\'' : val_format(v);
}

// Numbers bypass `quoted`, so that function decides only how the other cells look. The last cell
// of a row also gets its tab, before the line break.
void out_free_rows(const array_handle& a, const text_sink& sink, std::string (*quoted)(value)) {
  out_rows(a, sink, [&](std::string& lines, value v, int) {
    lines += val_is_number(v) ? val_trim_exponent(format_general(v)) : quoted(v);
    lines += '\t';
  });
}

}  // namespace durvomat
