#include "data/data_forms.h"

#include <algorithm>
#include <bit>
#include <string>

#include "data/data_file.h"
#include "data/field_spec.h"
#include "runtime/table_printer.h"
#include "store/format.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// ---- What the forms share.

[[noreturn]] void cannot_quote() {
  err_raise(error_code::general, "Character data too long or missing quote");
}

std::string on_one_line(std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

// A cell as the value parser reads it: texts and dates in quotes, numbers as val_format has them.
std::string quoted_cell(value v) {
  if (!val_is_string(v)) return out_quoted_cell(v);
  const std::string text = on_one_line(chs_text_of_code(v));
  const char quote = text.find('"') == text.npos ? '"' : '\'';
  if (text.find(quote) != text.npos) cannot_quote();
  return quote + text + quote;
}

// The comment line that lists the labels; empty when no column has one.
std::string label_line(const array_handle& a) {
  std::string line;
  bool labelled = false;
  for (int j = 1; j <= a.cols; ++j) {
    const value label = vec_arr(a, j).name;
    labelled = labelled || val_is_string(label);
    line += j == 1 ? comment_mark : ',';
    line += val_is_string(label) ? chs_text_of_code(label) : "Col" + std::to_string(j);
  }
  return labelled ? on_one_line(line) + '\n' : "";
}

std::string switch_line(const std::string& keyword, const std::string& argument) {
  return switch_mark + keyword + '=' + argument + '\n';
}

// ---- The fixed form: the columns of a printed table, described by a field specification.

struct fixed_column {
  column_layout layout;
  bool quoted = false;       // an "n" field of quoted cells, which can hold values of any class
  bool starts_line = false;  // of the record, other than its first

  int width() const { return layout.width + cmd_settings.column_space; }
  bool is_bare_text() const { return !quoted && layout.classes.has(value_class::string); }
  bool is_like(const fixed_column& other) const {
    return layout.width == other.layout.width && layout.classes == other.layout.classes &&
           quoted == other.quoted;
  }
};

void quote_column(fixed_column& column, std::span<const value> cells) {
  column.quoted = true;
  column.layout.width = 0;
  for (const value v : cells) {
    column.layout.width = std::max(column.layout.width, static_cast<int>(quoted_cell(v).size()));
  }
  if (column.width() > max_field_width) cannot_quote();
}

// Whether the reader would misread the column, wherever it stands, unless it is quoted.
bool needs_quotes(const column_layout& layout, std::span<const value> cells) {
  if (std::popcount(layout.classes.bits & present_classes.bits) > 1) return true;
  const auto ends_file = [](value v) { return chs_text_of_code(v).starts_with(end_of_text_file); };
  return cmd_settings.column_space == 0 && std::ranges::any_of(cells, ends_file);
}

void break_into_lines(std::span<fixed_column> columns) {
  constexpr int longest_readable = data_line_limit - 3;  // room for the line end
  int line_width = std::min(cmd_settings.line_width, longest_readable);
  for (const fixed_column& column : columns) line_width = std::max(line_width, column.width());
  int used = 0;
  for (fixed_column& column : columns) {
    column.starts_line = used + column.width() > line_width;
    used = (column.starts_line ? 0 : used) + column.width();
  }
}

std::string fixed_cell(value v, const fixed_column& column) {
  if (column.quoted) return pad_left(quoted_cell(v), column.width());
  return column.is_bare_text() ? on_one_line(out_cell(v, column.layout))
                               : out_cell(v, column.layout);
}

// The first character but blanks on the first line of record i; '\0' when that line is blank.
char record_mark(const array_handle& a, std::span<const fixed_column> columns, int i) {
  for (int j = 1; j <= a.cols && !columns[j - 1].starts_line; ++j) {
    const std::string text = fixed_cell(arr_get(a, i, j), columns[j - 1]);
    if (const char mark = char_at(text, val_skip_blanks(text))) return mark;
  }
  return '\0';
}

// Whether the reader would take a record for a comment, or the first for a part of the header.
bool loses_a_record(const array_handle& a, std::span<const fixed_column> columns) {
  if (!columns[0].is_bare_text()) return false;
  for (int i = 1; i <= a.rows; ++i) {
    const char mark = record_mark(a, columns, i);
    if (mark == comment_mark || (i == 1 && (mark == switch_mark || mark == '\0'))) return true;
  }
  return false;
}

// A file without header lines is for other programs, and gets no quotes.
scratch<fixed_column> lay_out(const array_handle& a, header_lines header) {
  scratch<fixed_column> columns;
  for (int j = 1; j <= a.cols; ++j) {
    const scratch<value> cells = arr_column(a, j);
    columns.push_back({out_measure_column(cells)});
    if (header == header_lines::on && needs_quotes(columns.back().layout, cells)) {
      quote_column(columns.back(), cells);
    }
  }
  break_into_lines(columns);
  if (header == header_lines::on && loses_a_record(a, columns)) {
    quote_column(columns[0], arr_column(a, 1));
    break_into_lines(columns);
  }
  return columns;
}

// Only the column space can make a field too wide to be described.
std::string field_of(field_type type, int width) {
  if (width > max_field_width) err_raise(error_code::qualifier_value, "separ");
  return static_cast<char>(type) + std::to_string(width);
}

// The item for a run of like columns.
std::string field_item_text(const fixed_column& column, std::size_t repeat) {
  const std::string count = repeat > 1 ? std::to_string(repeat) : "";
  if (!column.is_bare_text()) {
    const bool dates = !column.quoted && column.layout.classes.has(value_class::date);
    return count + field_of(dates ? field_type::date : field_type::number, column.width());
  }
  const std::string text = field_of(field_type::text, column.layout.width);
  if (cmd_settings.column_space == 0) return count + text;
  const std::string pair = field_of(field_type::skip, cmd_settings.column_space) + ',' + text;
  return repeat > 1 ? count + '(' + pair + ')' : pair;
}

std::string field_spec_text(std::span<const fixed_column> columns) {
  std::string text;
  for (auto run = columns.begin(); run != columns.end();) {
    const auto end = std::find_if(run + 1, columns.end(), [&](const fixed_column& column) {
      return column.starts_line || !column.is_like(*run);
    });
    text += text.empty() ? '(' : ',';
    if (run->starts_line) text += '/';
    text += field_item_text(*run, end - run);
    run = end;
  }
  return text + ')';
}

void out_data_matrix(const array_handle& a, header_lines header, const text_sink& sink) {
  const scratch<fixed_column> columns = lay_out(a, header);
  if (header == header_lines::on) {
    sink(label_line(a) + switch_line("nr", std::to_string(a.rows)) +
         switch_line("field", field_spec_text(columns)));
  }
  out_rows(a, sink, [&](std::string& lines, value v, int j) {
    if (columns[j - 1].starts_line) lines += '\n';
    lines += fixed_cell(v, columns[j - 1]);
  });
}

}  // namespace

void dat_write_array(const array_handle& a, header_lines header, const text_sink& sink) {
  if (a.rows == 0) return;
  if (cmd_settings.fixed_layout) return out_data_matrix(a, header, sink);
  if (header == header_lines::on) {
    sink(label_line(a) + switch_line("nc", std::to_string(a.cols)) +
         switch_line("nr", std::to_string(a.rows)));
  }
  out_free_rows(a, sink, quoted_cell);
}

}  // namespace durvomat
