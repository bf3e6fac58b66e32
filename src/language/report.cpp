/*
 * Prints a report from a template. cmd_report collects the lines, and cmd_report_fill copies their
 * text, putting the next cell of the current row in place of each run of "#" and "!". Fields
 * beyond the array's edge are filled with the missing value.
 */
#include "language/report.h"

#include <string>

#include "runtime/output.h"
#include "store/parse.h"

namespace durvomat {
namespace {

constexpr int template_line_size = 512;

bool is_field_char(char c) { return c == '#' || c == '!'; }

// The last "!" of a field stands where the decimal point goes.
std::string filled(std::string_view field, value v) {
  const int width = static_cast<int>(field.size());
  const std::size_t point = field.rfind('!');
  // The characters after the last "!" are the decimals: "##!##" has width 5 and its point at 2, so
  // 5 - 1 - 2 = 2.
  const int decimals =
      point == field.npos ? automatic_decimals : width - 1 - static_cast<int>(point);
  return field_value(v, {width, width, decimals});
}

void cmd_report_fill(std::span<const std::string> lines, const array_handle& a) {
  int row = 1, column = 1;
  for (const std::string_view line : lines) {
    std::string text;
    bool joined = false;
    for (std::size_t i = 0; i < line.size();) {
      if (const std::size_t end = skip_while(line, i, is_field_char); end > i) {
        const bool within = row <= a.rows && column <= a.cols;
        text +=
            filled(line.substr(i, end - i), within ? arr_get(a, row, column) : val_missing_value);
        ++column;
        i = end;
      } else if (line[i] == '\\' && ++i == line.size()) {
        joined = true;
      } else {
        // After a backslash i already stands on the next character, so "\#" prints a plain "#".
        text += line[i++];
      }
    }
    out_puts(text);
    if (joined) continue;
    out_putline();
    // A line without fields leaves column at 1 and uses up no row; joined lines share one.
    row += column > 1;
    column = 1;
  }
}

}  // namespace

void cmd_report(const array_handle& a, std::string_view template_name) {
  const file source = fio_open(fio_default_ext(template_name, ".rep"), file_mode::read);
  // Read whole first: a template that is also the results file would otherwise never end.
  scratch<std::string> lines;
  while (auto line = fio_read_line(source.stream(), template_line_size)) {
    lines.push_back(std::move(*line));
  }
  cmd_report_fill(lines, a);
}

}  // namespace durvomat
