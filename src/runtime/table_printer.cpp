/*
 * Lays out a grid of values in two passes: out_matrix first reads every cell to measure the
 * columns, then splits the columns into pages that fit the line, and out_block prints each page
 * with all its rows. The cell function is therefore called more than once for a cell and must give
 * the same value each time. Column widths and separators are worked out once and shared by all
 * pages.
 */
#include "runtime/table_printer.h"

#include <cmath>
#include <cstdint>

#include "runtime/output.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// Lines are handed to the channel in batches of about this many bytes.
constexpr std::size_t batch_bytes = std::size_t{32} << 10;

// Holds references to the caller's cell function and style, so it must not outlive the out_matrix
// call that builds it.
struct laid_out_table {
  int rows, cols;
  const std::function<value(int, int)>& cell;
  const table_style& style;
  scratch<column_layout> layouts;
  scratch<std::uint8_t> line_after, bar_after;  // by row and by column

  // Includes the blanks in front of the column but not the bar after it.
  int width(int j) const { return layouts[j - 1].width + cmd_settings.column_space; }
};

// Entry k says whether k, of 1..n, is listed.
scratch<std::uint8_t> listed(std::span<const int> list, int n) {
  // One entry more than n lets k index directly; entry 0 stays unset. Numbers outside 1..n are
  // ignored and repeated ones mark the same entry.
  scratch<std::uint8_t> marks(n + 1);
  for (const int k : list) {
    if (k >= 1 && k <= n) marks[k] = true;
  }
  return marks;
}

std::string cell_text(const laid_out_table& t, int i, int j) {
  value v = t.cell(i, j);
  column_layout layout = t.layouts[j - 1];
  // Heading and summary cells take automatic decimals instead of the column's common number, and
  // are never replaced by a dash. The dash is also kept out of the first and last columns.
  if ((i == 1 && t.style.header_row) || (i == t.rows && t.style.summary_row)) {
    layout.decimals = automatic_decimals;
  } else if (t.style.dash_near_zero && j > 1 && j < t.cols && std::abs(v) <= val_tolerance_eps()) {
    v = chs_code_of_text("-");
  }
  return out_cell(v, layout);
}

// Prints one page: every row of the columns first..last.
void out_block(const laid_out_table& t, int first, int last) {
  std::string lines;
  for (int i = 1; i <= t.rows; ++i) {
    for (int j = first; j <= last; ++j) {
      lines += cell_text(t, i, j);
      if (t.bar_after[j]) lines += glyph::upright;
    }
    lines += '\n';
    if (t.line_after[i]) {
      // The separating line repeats the widths of the cells, with a cross wherever they have a
      // bar, so that the bars stay in line.
      for (int j = first; j <= last; ++j) {
        lines.append(t.width(j), glyph::blank);
        if (t.bar_after[j]) lines += glyph::cross;
      }
      lines += '\n';
    }
    if (lines.size() >= batch_bytes || i == t.rows) {
      out_puts(lines);
      lines.clear();
    }
  }
}

}  // namespace

column_layout out_measure_column(std::span<const value> cells) {
  column_layout layout;
  int integer_width = 0;
  for (const value v : cells) {
    const value_class kind = val_class(v);
    layout.classes |= kind;
    const std::string text = val_format(v);
    const int length = static_cast<int>(text.size());
    // Numbers without an exponent are lined up at the point, and missing values are measured with
    // them. Other texts only widen the column by their full length.
    const bool aligns = kind == value_class::missing ||
                        (kind == value_class::number && text.find('e') == text.npos);
    if (aligns) {
      const int point = static_cast<int>(std::min(text.find('.'), text.size()));
      integer_width = std::max(integer_width, point);
      layout.decimals = std::max(layout.decimals, length - point - 1);
    } else {
      layout.width = std::max(layout.width, length);
    }
  }
  const int fraction_width = layout.decimals > 0 ? layout.decimals + 1 : 0;
  // The longest integer part and the longest fraction may come from different cells, so they are
  // added: the texts "1.25" and "100" give 3 + 1 + 2 = 6.
  layout.width = std::max(layout.width, integer_width + fraction_width);
  return layout;
}

std::string out_cell(value v, const column_layout& layout) {
  const int space = cmd_settings.column_space;
  // In a column that holds any string, a missing value is left blank.
  if (layout.classes.has(value_class::string) && val_is_missing(v)) {
    return std::string(space + layout.width, ' ');
  }
  if (layout.classes.has(value_class::number)) {
    // One number makes the whole column right-justified. The length limit leaves out the leading
    // space, so decimals are cut before they can fill it.
    return field_value(v, {space + layout.width, layout.width, layout.decimals});
  }
  return std::string(space, ' ') + field_value(v, {.width = layout.width, .side = justify::left});
}

void out_matrix(const array_handle& a, const table_style& style) {
  out_matrix(
      a.rows, a.cols, [&](int i, int j) { return arr_get(a, i, j); }, style);
}

void out_matrix(int rows, int cols, const std::function<value(int, int)>& cell,
                const table_style& style) {
  if (rows < 1 || cols < 1) return;
  laid_out_table t{rows,
                   cols,
                   cell,
                   style,
                   {},
                   listed(style.row_separators, rows),
                   listed(style.column_separators, cols)};
  int line_width = style.line_width;
  scratch<value> column(rows);
  for (int j = 1; j <= cols; ++j) {
    for (int i = 1; i <= rows; ++i) column[i - 1] = cell(i, j);
    t.layouts.push_back(out_measure_column(column));
    // A line narrower than the widest column is raised to that column's width, and narrower
    // columns may share a page up to the same limit.
    line_width = std::max(line_width, t.width(j));
  }

  // A page stays strictly below the line width, but always takes its first column.
  for (int first = 1, last; first <= cols; first = last + 1) {
    int used = t.width(first) + t.bar_after[first];
    // When the loop breaks, `last` is still the last column that fits. With a line width of 20 and
    // no bars, columns of width 9 go two to a page (18), but those of width 10 go one to a page,
    // as two would reach 20.
    for (last = first; last < cols; ++last) {
      used += t.width(last + 1) + t.bar_after[last + 1];
      if (used >= line_width) break;
    }
    out_block(t, first, last);
  }
}

}  // namespace durvomat
