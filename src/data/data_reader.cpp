/*
 * Reads a text data file into an array. Header lines are taken one at a time until the first data
 * line settles the layout, which decides between fixed fields and free format and whether a line
 * may continue on the next. Each record then fills one reused row of cells, from which the
 * selected columns go to a collector. Labels come last, from an array or file of names; a names
 * file goes through the same reader with labels off, so the recursion stops there.
 */
#include "data/data_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/field_spec.h"
#include "data/row_collector.h"
#include "runtime/output.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// How the records of a file are laid out.
struct file_layout {
  std::optional<field_spec> fields;  // none in free format
  std::optional<int> columns;
  // Without a limit the records are read to the end of the file.
  std::optional<int> row_limit;

  // Replaces a column count given earlier, while a count given after the fields is refused by
  // set_count. The count is copied before `spec` is moved from.
  void use(field_spec spec) {
    columns = spec.data_columns;
    fields = std::move(spec);
  }
  continuation continued() const { return fields ? continuation::off : continuation::on; }
};

std::optional<std::string> read_line(file& from, continuation continued) {
  err_check_interrupt();
  return fio_read_line(from.stream(), data_line_limit, continued);
}

char first_mark(std::string_view line) { return char_at(line, val_skip_blanks(line)); }

// ---- The header.

void set_count(std::optional<int>& count, int largest, std::string_view line, std::size_t at) {
  const auto number = val_parse_uint(line, at);
  if (count || !number) err_raise(error_code::undefined_switch, line, at);
  if (number->result < 1 || number->result > largest) {
    err_raise(error_code::undefined_switch, line, number->end);
  }
  count = number->result;
}

// Applies a line "/keyword=value".
void dat_header_switch(std::string_view line, file_layout& layout) {
  const std::size_t keyword = val_skip_blanks(line, val_skip_blanks(line) + 1);
  const std::size_t equals = val_find_char(line, keyword, '=');
  if (equals == line.size()) err_raise(error_code::field_syntax, line, equals);
  const std::size_t argument = val_skip_blanks(line, equals + 1);

  // `name` is compared with all the rest of the line, "=value" included. The short forms nr and
  // nc, which dat_write_array writes, have to match here.
  const auto is = [&](std::string_view name) {
    return cmd_ident_cmp(name, line.substr(keyword)) == 0;
  };
  if (is("field")) {
    if (layout.fields) err_raise(error_code::field_syntax, line, argument);
    layout.use(dat_field_parse(line, argument));
  } else if (is("ncolumns")) {
    set_count(layout.columns, max_columns, line, argument);
  } else if (is("nrows")) {
    set_count(layout.row_limit, max_rows, line, argument);
  } else {
    err_raise(error_code::undefined_switch, line, keyword);
  }
}

std::size_t skip_bare_field(std::string_view line, std::size_t at) {
  return skip_while(line, at, [](char c) { return !is_blank(c) && c != ','; });
}

// The fields of a free-format line, where two commas in a row enclose an empty one: `1, "a b",,3,`
// has 5, the last being the empty place after the final comma.
int count_fields(std::string_view line) {
  int fields = line.ends_with(',') ? 1 : 0;  // the empty place after it
  for (std::size_t at = val_skip_blanks(line); at < line.size(); ++fields) {
    if (line[at] == '"' || line[at] == '\'') {
      at = val_find_char(line, at + 1, line[at]) + 1;
    } else {
      at = skip_bare_field(line, at);
    }
    at = dat_skip_separator(line, at);
  }
  if (fields > max_columns) err_raise(error_code::out_of_range, "too many vectors");
  return fields;
}

// Settles the layout and returns the first data line; nothing when the file has none. `fallback`,
// unless null, describes a file whose header does not give its columns.
std::optional<std::string> dat_read_header(file& from, const field_spec* fallback,
                                           file_layout& layout) {
  // Whether a line may continue depends on what it turns out to be.
  while (auto line = read_line(from, continuation::off)) {
    const auto in_header = [&] {
      const char mark = first_mark(*line);
      return mark == '\0' || mark == comment_mark || mark == switch_mark;
    };
    // Must come before the test for '~', because a fallback with fixed fields turns continuation
    // off.
    if (!in_header() && !layout.columns && fallback) layout.use(*fallback);
    if (layout.continued() == continuation::on && line->ends_with('~')) {
      line->pop_back();
      *line += read_line(from, continuation::on).value_or("");
    }
    // Tested again, since joining may have changed the first mark: in free format, "~" followed by
    // "/nr=5" has become a switch.
    if (!in_header()) {
      if (!layout.columns) layout.columns = count_fields(*line);
      return line;
    }
    if (first_mark(*line) == switch_mark) dat_header_switch(*line, layout);
  }
  return std::nullopt;
}

// ---- The records.

struct record_reader {
  file& from;
  quoted_numbers quoted;
  scratch<std::uint8_t> wanted;  // these two have an entry for each column of the file
  scratch<value> cells;
  int number = 0;  // of the record, from 1
};

void report_repair(const record_reader& record, const std::string& what) {
  out_putline("Line: " + std::to_string(record.number) + " " + what + " by missing", out_console);
}

// Cells without a readable value stay missing. With four columns, "5,,7" gives 5, missing and 7,
// then reports one padded cell. Fields beyond the last column are ignored.
void dat_read_free_line(record_reader& record, std::string_view line) {
  std::ranges::fill(record.cells, val_missing_value);
  std::size_t at = val_skip_blanks(line);
  for (std::size_t j = 0; j < record.cells.size(); ++j, at = dat_skip_separator(line, at)) {
    if (at == line.size()) {
      return report_repair(record,
                           "Padded " + std::to_string(record.cells.size() - j) + " empty cells");
    }
    if (const auto read = val_parse(line, at, record.quoted)) {
      record.cells[j] = read->result;
      at = read->end;
    } else if (line[at] != ',') {
      const std::size_t end = val_skip_blanks(line, skip_bare_field(line, at));
      report_repair(record, "Replace " + std::string(line.substr(at, end - at)));
      at = end;
    }
  }
}

// `line` is the record's first; the others are read here, and are empty beyond the file's end.
void dat_read_fixed_line(record_reader& record, const field_spec& spec, std::string line) {
  // A view into `line`, so it has to be set again whenever `line` changes.
  std::string_view rest = line;
  const auto take = [&](std::size_t width) {
    const std::string_view field = rest.substr(0, width);
    // Removes what was really there, not `width`: a field of 5 with 3 characters left gets those
    // 3, and later fields are empty.
    rest.remove_prefix(field.size());
    return field;
  };
  std::size_t j = 0;
  for (const field_item& item : spec.items) {
    if (item.type == field_type::new_line) {
      std::optional<std::string> next = "";
      // Only the last line read is kept: a repeat of 2 passes over one line and goes on with the
      // second.
      for (int k = 0; k < item.repeat && next; ++k) {
        next = read_line(record.from, continuation::off);
      }
      line = std::move(next).value_or("");
      rest = line;
    } else if (item.type == field_type::skip) {
      take(std::size_t(item.width) * item.repeat);
    } else {
      for (int k = 0; k < item.repeat; ++k, ++j) {
        const std::string_view field = take(item.width);
        // `j` also counts the fields that are not wanted, which keeps it in step with the file's
        // columns. Unwanted fields are not converted.
        if (record.wanted[j]) record.cells[j] = dat_field_value(item.type, field, record.quoted);
      }
    }
  }
}

array_ptr read_cells(std::string_view path, const read_options& options) {
  file from = fio_open(path, file_mode::read);
  file_layout layout;
  auto line = dat_read_header(from, options.labels ? dat_current_field_spec() : nullptr, layout);
  const int columns = layout.columns.value_or(0);
  if (!line || columns == 0) return arr_empty();

  const std::vector<int> all = one_to(columns);
  // The selection may reorder or repeat columns: (3,1,3) gives three columns, while `wanted` marks
  // two.
  const std::span<const int> selection = options.columns.empty() ? all : options.columns;
  record_reader record{from, options.quoted, scratch<std::uint8_t>(columns),
                       scratch<value>(columns)};
  for (const int j : selection) {
    if (j < 1 || j > columns) err_raise(error_code::invalid_value, "column selection");
    record.wanted[j - 1] = true;
  }

  row_collector rows(static_cast<int>(selection.size()));
  for (; line; line = read_line(from, layout.continued())) {
    // Comments are skipped between records too, but a blank line, which the header ignores, is a
    // record here.
    if (first_mark(*line) == comment_mark) continue;
    ++record.number;
    if (layout.fields) {
      dat_read_fixed_line(record, *layout.fields, std::move(*line));
    } else {
      dat_read_free_line(record, *line);
    }
    for (const int j : selection) rows.add(record.cells[j - 1]);
    // An unset limit equals no number, so it never ends the loop.
    if (record.number == layout.row_limit) break;
  }
  return rows.finish();
}

// ---- The labels.

void label_columns(array_handle& a, const std::string& names_path, std::span<const int> selection) {
  // An array already in memory under this name takes precedence over the file.
  array_ptr names = arr_find(names_path);
  if (!names && fio_exists(names_path)) names = dat_read_file(names_path, {.labels = false});
  if (!names || names->rows == 0) return;
  const scratch<value> labels = arr_column(*names, 1);
  for (int j = 1; j <= a.cols; ++j) {
    // Labels follow the file's columns, not the result's: with the selection (3,1), column 1 gets
    // the third label.
    vec_arr(a, j).name = arr_label(labels, selection.empty() ? j : selection[j - 1]);
  }
}

}  // namespace

array_ptr dat_read_file(std::string_view path, const read_options& options) {
  if (std::ssize(path) > max_array_name_length) err_raise(error_code::file_name_too_long);
  // Formed before any reading, so that a names path that is too long fails early.
  const std::string names_path = options.labels ? dat_names_path(path) : "";
  array_ptr a = read_cells(path, options);
  if (options.labels && a->cols > 0) label_columns(*a, names_path, options.columns);
  // Named last, so that a failure leaves no array without its labels behind.
  const bool is_whole_file = options.columns.empty() && options.quoted == quoted_numbers::are_text;
  if (is_whole_file) arr_set_name(*a, path);
  return a;
}

}  // namespace durvomat
