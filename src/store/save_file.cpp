/*
 * Writes arrays to a binary file and reads them back. The file starts with a two-character
 * version, the number of arrays and the name of the names array. Each array then gives its name,
 * its counts of rows, columns and string cells, its columns, and last the texts of its string
 * cells. Writer and reader must walk fields and cells in the same order, so a change to one needs
 * the same change to the other.
 */
#include "store/save_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "store/array.h"
#include "store/file.h"
#include "store/parse.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// The same two digits make up `magic`, so the three change together.
constexpr int major_version = 5, minor_version = 3;
constexpr std::string_view magic = "53";
// Still read, but not written: its columns have no label between the element size and the cells.
constexpr std::string_view magic_without_labels = "50";

// ---- Writing.

void write_text(file& out, std::string_view text) {
  // The length takes 16 bits with a sign, so a text may have at most 32767 characters.
  fio_write(out, static_cast<std::int16_t>(text.size()));
  out.write(text);
}

// Calls visit(code) for the string cells, column after column.
void each_string_cell(const array_handle& a, auto visit) {
  // read_string_cells takes the texts back in this same order.
  for (int j = 1; j <= a.cols; ++j) {
    vec_each_block(vec_arr(a, j), [&](std::span<const value> cells, int) {
      for (const value v : cells) {
        if (val_is_string(v)) visit(v);
      }
    });
  }
}

// The size byte tells the reader the element type. The label ends at a zero byte and so must not
// contain one.
void write_column(file& out, const vector_record& column) {
  fio_write(out, static_cast<std::uint8_t>(vec_elem_size(column.type)));
  out.write(chs_text_of_code(column.name) + '\0');
  scratch<std::byte> cells(std::size_t(column.length) * vec_elem_size(column.type));
  vec_read_bytes(column, column.type, 1, cells);
  out.write(cells);
}

// The count precedes the columns and the texts follow them, hence two passes over the string
// cells.
void sav_write_array(file& out, const array_handle& a) {
  std::int32_t string_cells = 0;
  each_string_cell(a, [&](value) { ++string_cells; });

  write_text(out, arr_name(a));
  for (const std::int32_t count : {a.rows, a.cols, string_cells}) fio_write(out, count);
  for (int j = 1; j <= a.cols; ++j) write_column(out, vec_arr(a, j));
  each_string_cell(a, [&](value code) { write_text(out, chs_text_of_code(code)); });
}

scratch<array_ptr> arrays_to_save(std::string_view names) {
  scratch<array_ptr> arrays;
  // Blanks alone thus count as no names, and first_word below does not start at a blank.
  names.remove_prefix(val_skip_blanks(names));
  if (names.empty()) {
    for (const array_handle* a : arr_directory()) {
      if (arr_is_named(*a)) arrays.push_back(arr_hold(*a));
    }
  }
  for (; !names.empty(); names = after_first_word(names)) {
    arrays.push_back(arr_require(first_word(names)));
  }
  return arrays;
}

// ---- Reading. Nothing in the file is trusted.

void require(bool sound) {
  // err_raise does not return, so code after a call can rely on the condition.
  if (!sound) err_raise(error_code::not_a_save_file, major_version, minor_version);
}

// Integer is the width in the file. A 16-bit field with all bits set reads as -1 and is rejected.
template <class Integer>
int read_count(file& in, int most) {
  const int count = fio_read<Integer>(in);
  require(count >= 0 && count <= most);
  return count;
}

// The string is allocated before anything is read, so the caller must have bounded the length.
std::string read_bytes(file& in, int length) {
  std::string text(length, '\0');
  fio_read_blocks(in, std::as_writable_bytes(std::span(text)));
  return text;
}

std::string read_text(file& in, int longest) {
  return read_bytes(in, read_count<std::int16_t>(in, longest));
}

// The zero byte is tested before the length, so a label of exactly max_text_length characters
// still passes.
std::string read_label(file& in) {
  const std::int64_t start = in.position();
  std::string label;
  for (std::byte next; in.read_some({&next, 1}) == 1; label += static_cast<char>(next)) {
    if (next == std::byte{0}) return label;
    require(label.size() < max_text_length);
  }
  err_raise(error_code::unexpected_end, 1, max_text_length + 1, start);
}

template <class Real>
scratch<value> read_cells(file& in, int rows) {
  scratch<Real> cells(rows);
  fio_read_blocks(in, std::as_writable_bytes(std::span(cells)), sizeof(Real));
  return {cells.begin(), cells.end()};
}

vector_ptr read_column(file& in, int rows, bool has_labels) {
  // These reads must stay separate statements in file order: size, label, cells.
  const bool is_double = fio_read<std::uint8_t>(in) == sizeof(double);
  const value label = has_labels ? chs_code_of_text(read_label(in)) : val_missing_value;
  scratch<value> cells = is_double ? read_cells<double>(in, rows) : read_cells<float>(in, rows);
  for (value& v : cells) {
    if (val_is_date(v)) v = val_make_date(val_date_day(v));  // a whole day that exists
  }
  // Whatever lies at or below the missing value, an infinity or a NaN too, becomes just that.
  std::ranges::replace_if(cells, val_is_missing, val_missing_value);
  return vec_from_values(cells, label);
}

// The saved codes only mark the string cells; their texts follow the columns, in order.
void read_string_cells(file& in, array_handle& a, int string_cells) {
  for (int j = 1; j <= a.cols; ++j) {
    vector_record& column = vec_arr(a, j);
    vec_each_block(column, [&](std::span<value> cells, int first) {
      for (value& v : cells) {
        if (!val_is_string(v)) continue;
        // Each string cell uses up one of the announced count; with a count of 2, a third cell
        // fails before its text is read.
        require(string_cells-- > 0);
        v = chs_code_of_text(read_text(in, max_text_length));
      }
      vec_write(column, first, cells);
    });
  }
  // A remainder means that the columns held fewer string cells than announced.
  require(string_cells == 0);
}

void sav_read_array(file& in, bool has_labels) {
  const std::string name = read_text(in, max_array_name_length);
  const int rows = read_count<std::int32_t>(in, max_rows);
  const int cols = read_count<std::int32_t>(in, max_columns);
  const int string_cells = read_count<std::int32_t>(in, rows * cols);

  const array_ptr a = arr_alloc(rows, cols);
  for (int j = 1; j <= cols; ++j) {
    // For a null vector the column stays as arr_alloc made it.
    if (vector_ptr column = read_column(in, rows, has_labels)) {
      arr_set_col(*a, j, std::move(column));
    }
  }
  read_string_cells(in, *a, string_cells);
  // The name comes last, when all checks have passed. Arrays read earlier from the same file keep
  // theirs if a later one fails.
  arr_set_name(*a, name);
}

}  // namespace

void sav_save_file(std::string_view file_name, std::string_view names) {
  // The names are looked up before fio_replace starts any output.
  const scratch<array_ptr> arrays = arrays_to_save(names);
  fio_replace(file_name, [&](file& out) {
    out.write(magic);
    fio_write(out, static_cast<std::int16_t>(arrays.size()));
    write_text(out, arr_names_array() ? arr_name(*arr_names_array()) : "");
    for (const array_ptr& a : arrays) sav_write_array(out, *a);
  });
}

void sav_retrieve_file(std::string_view file_name) {
  file in = fio_open(file_name, file_mode::read);
  const std::string version = read_bytes(in, magic.size());
  require(version == magic || version == magic_without_labels);
  const int arrays = read_count<std::int16_t>(in, std::numeric_limits<std::int16_t>::max());
  const std::string names_array = read_text(in, max_array_name_length);

  for (int k = 0; k < arrays; ++k) sav_read_array(in, version == magic);
  // This waits for the loop because the names array may be among those just read. If none has that
  // name, the current setting stays.
  if (const array_ptr names = arr_find(names_array)) arr_set_names_array(names.get());
}

}  // namespace durvomat
