#include "data/inline_data.h"

#include <cstdio>
#include <optional>
#include <string>

#include "data/data_file.h"
#include "data/data_writer.h"
#include "data/row_collector.h"
#include "platform/console.h"
#include "runtime/output.h"

namespace durvomat {
namespace {

void report_syntax_error(std::string_view line, std::size_t position) {
  constexpr std::string_view heading = "Syntax Error: ";
  out_puts(heading, out_console);
  out_putline(line, out_console);
  out_putline(std::string(heading.size() + position + 1, ' ') + '^', out_console);
}

// Adds the cells of a line, up to the first that is no value. False when the line ends the data.
bool add_cells(row_collector& cells, std::string_view line) {
  for (std::size_t at = val_skip_blanks(line); at < line.size();
       at = dat_skip_separator(line, at)) {
    if (const auto read = val_parse(line, at)) {
      cells.add(read->result);
      at = read->end;
    } else if (line[at] == ',') {
      cells.add(val_missing_value);
    } else {
      if (line[at] == '%' && cmd_ident_cmp("data", line.substr(++at)) == 0) return false;
      report_syntax_error(line, at);
      break;
    }
  }
  return true;
}

// Refuses a name that is too long now, rather than when all has been typed.
void check_name(std::string_view name) {
  if (!name.starts_with('$')) {
    dat_names_path(dat_data_path(name));
  } else if (std::ssize(name) > max_array_name_length) {
    err_raise(error_code::file_name_too_long);
  }
}

}  // namespace

void dat_inline_data(std::string_view name, int columns, void (*prompt)()) {
  name = first_word(name);
  check_name(name);
  row_collector cells(columns);
  std::optional<std::string> line;
  do {
    err_check_interrupt();
    prompt();
    line = fio_read_line(stdin, data_line_limit, continuation::on);
  } while (line && add_cells(cells, *line));
  // On a terminal the end-of-input key ends the data only, not the session.
  if (!line && con_is_terminal(stdin)) std::clearerr(stdin);
  dat_store_array(*cells.finish(), name);
}

}  // namespace durvomat
