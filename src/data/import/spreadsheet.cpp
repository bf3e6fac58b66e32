// A spreadsheet file is a sequence of records: a u16 opcode, a u16 length and that many bytes. The
// first says which program wrote it, a later one which cells are in use; each cell has its own.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "data/import/decoding.h"
#include "data/import/readers.h"
#include "runtime/output.h"
#include "store/selection.h"

namespace durvomat {
namespace {

using u16 = std::uint16_t;

enum class worksheet_opcode : u16 {
  beginning = 0,
  end = 1,
  dimensions = 6,
  integer = 13,
  number = 14,
  label = 15,
  formula = 16,
};

enum class biff_opcode : u16 {
  dimensions2 = 0,
  integer = 2,
  number2 = 3,
  label2 = 4,
  formula2 = 6,
  beginning2 = 9,
  end = 10,
  dimensions3 = 0x200,
  number3 = 0x203,
  label3 = 0x204,
  formula3 = 0x206,
  beginning3 = 0x209,
  rk = 0x27E,
  formula4 = 0x406,
  beginning4 = 0x409,
};

constexpr u16 code(auto opcode) { return static_cast<u16>(opcode); }

// ---- The families of files.

// A cell's record starts with its place and format; its contents follow.
struct cell_layout {
  std::size_t row_at, column_at, contents_at;
};

constexpr cell_layout worksheet_cell{.row_at = 3, .column_at = 1, .contents_at = 5};
constexpr cell_layout biff2_cell{.row_at = 0, .column_at = 2, .contents_at = 7};
constexpr cell_layout biff3_cell{.row_at = 0, .column_at = 2, .contents_at = 6};

enum class family { worksheet, quattro_pro, biff2, biff3 };

constexpr bool is_biff(family f) { return f == family::biff2 || f == family::biff3; }

constexpr cell_layout layout_of(family f) {
  return f == family::biff2 ? biff2_cell : f == family::biff3 ? biff3_cell : worksheet_cell;
}

// A beginning record.
struct signature {
  u16 opcode, length, version;
  family of;
  std::string_view origin;
};

constexpr u16 biff_worksheet = 0x0010;  // as opposed to a chart or a macro sheet

constexpr signature signatures[] = {
    {code(worksheet_opcode::beginning), 2, 0x0404, family::worksheet, "123 V1 or V1a"},
    {code(worksheet_opcode::beginning), 2, 0x0405, family::worksheet, "Symphony/1.0"},
    {code(worksheet_opcode::beginning), 2, 0x0406, family::worksheet, "123 V2 or Symphony V1.1"},
    {code(worksheet_opcode::beginning), 2, 0x0A0B, family::worksheet, "Quatro"},
    {code(worksheet_opcode::beginning), 2, 0x5120, family::quattro_pro, "Quatro Pro"},
    {code(worksheet_opcode::beginning), 2, 0x2207, family::worksheet, "Twin"},
    {code(biff_opcode::beginning2), 4, biff_worksheet, family::biff2, "Excel 2"},
    {code(biff_opcode::beginning3), 6, biff_worksheet, family::biff3, "Excel 3"},
    {code(biff_opcode::beginning4), 6, biff_worksheet, family::biff3, "Excel 4"},
};

// ---- Records.

struct record_header {
  u16 opcode, length;
};

struct record {
  u16 opcode;
  std::string body;
};

[[noreturn]] void damaged() { err_raise(error_code::general, "Error found in spreadsheet file"); }

const signature& read_signature(file& from) {
  const auto header = fio_read<record_header>(from);
  std::optional<std::string> body;
  for (const signature& s : signatures) {
    if (s.opcode != header.opcode || s.length != header.length) continue;
    if (!body) body = imp_read_bytes(from, header.length);
    if (number_at<u16>(*body, is_biff(s.of) ? sizeof(u16) : 0) == s.version) return s;
  }
  err_raise(error_code::general, "Unknown spreadsheet file format");
}

// Nothing at the end-of-file record.
std::optional<record> next_record(file& from, family f) {
  err_check_interrupt();
  const auto header = fio_read<record_header>(from);
  if (header.opcode == (is_biff(f) ? code(biff_opcode::end) : code(worksheet_opcode::end))) {
    return std::nullopt;
  }
  return record{header.opcode, imp_read_bytes(from, header.length)};
}

// The body of the next record with that opcode, which must have that length.
std::string imp_find_record(file& from, family f, u16 opcode, std::size_t length) {
  std::optional<record> found = next_record(from, f);
  while (found && found->opcode != opcode) found = next_record(from, f);
  if (!found || found->body.size() != length) damaged();
  return found->body;
}

// ---- The range of cells in use. A file counts rows and columns from 0.

struct sheet_range {
  int first_row, first_column, rows, columns;
};

sheet_range imp_sheet_dimensions(file& from, family f) {
  constexpr std::size_t length = 8, biff3_length = 10;
  const std::string body =
      f == family::biff3   ? imp_find_record(from, f, code(biff_opcode::dimensions3), biff3_length)
      : f == family::biff2 ? imp_find_record(from, f, code(biff_opcode::dimensions2), length)
                           : imp_find_record(from, f, code(worksheet_opcode::dimensions), length);
  const auto word = [&](int k) -> int { return number_at<u16>(body, k * sizeof(u16)); };

  // BIFF: first row, end of the rows, first column, end of the columns. Worksheet: first column,
  // first row, last column, last row; its array has one row more than the range.
  const sheet_range range =
      is_biff(f) ? sheet_range{word(0), word(2), word(1) - word(0), word(3) - word(2)}
                 : sheet_range{word(1), word(0), word(3) - word(1) + 2, word(2) - word(0) + 1};
  if (range.rows < 1 || range.columns < 1) damaged();
  return range;
}

// ---- Cells.

enum class cell_kind { integer, number, rk, label, formula };

std::optional<cell_kind> worksheet_cell_kind(worksheet_opcode opcode) {
  switch (opcode) {  // clang-format off
    using enum worksheet_opcode;
    case integer: return cell_kind::integer;
    case number: return cell_kind::number;
    case label: return cell_kind::label;
    case formula: return cell_kind::formula;
    default: return std::nullopt;
  }  // clang-format on
}

std::optional<cell_kind> biff_cell_kind(biff_opcode opcode) {
  switch (opcode) {  // clang-format off
    using enum biff_opcode;
    case integer: return cell_kind::integer;
    case number2: case number3: return cell_kind::number;
    case rk: return cell_kind::rk;
    case label2: case label3: return cell_kind::label;
    case formula2: case formula3: case formula4: return cell_kind::formula;
    default: return std::nullopt;
  }  // clang-format on
}

// A record that strays into a BIFF version which does not have it is not in that version's layout.
cell_layout layout_of(cell_kind kind, family f) {
  if (kind == cell_kind::rk) return biff3_cell;
  if (kind == cell_kind::integer && f == family::biff3) return worksheet_cell;
  return layout_of(f);
}

template <class T>
T whole_contents(std::string_view contents) {
  if (contents.size() != sizeof(T)) damaged();
  return number_at<T>(contents, 0);
}

value imp_cell_integer(std::string_view contents, family f) {
  if (f == family::biff2) return whole_contents<u16>(contents);
  return whole_contents<std::int16_t>(contents);
}

value imp_cell_number(std::string_view contents, family f) {
  constexpr std::size_t padding = 2;  // that some writers of worksheets add
  if (!is_biff(f) && contents.size() == sizeof(double) + padding) contents.remove_suffix(padding);
  return val_number_or_missing(whole_contents<double>(contents));
}

// The upper 30 bits are an integer, or the upper bits of a double.
value imp_cell_rk(std::string_view contents) {
  constexpr std::int32_t in_hundredths = 1, is_integer = 2;
  const auto rk = whole_contents<std::int32_t>(contents);
  const std::int64_t upper_bits = rk & ~(in_hundredths | is_integer);
  const double x = rk & is_integer ? rk >> 2 : std::bit_cast<double>(upper_bits << 32);
  return val_number_or_missing(rk & in_hundredths ? x / 100 : x);
}

// The last result. One that is a text, a truth value or an error is stored as no ordinary number.
value imp_cell_formula(std::string_view contents) {
  if (contents.size() < sizeof(double)) damaged();
  return val_number_or_missing(number_at<double>(contents, 0));
}

// An alignment mark or a length, or both, precede the text; a plain worksheet also terminates it.
std::string_view imp_cell_label(std::string_view contents, family f) {
  constexpr std::size_t longest = 255;
  const std::size_t before = f == family::worksheet || f == family::biff2 ? 1 : 2;
  const std::size_t after = f == family::worksheet ? 1 : 0;
  if (contents.size() < before + after) damaged();
  return contents.substr(before, std::min(contents.size() - before - after, longest));
}

// A text is kept as such until it is known to be wanted, since the string table has its limit.
struct sheet_cell {
  int row, column;
  value number = val_missing_value;
  std::string_view text = {};  // inside the record
};

// Nothing for a record that holds no cell.
std::optional<sheet_cell> decode_cell(const record& r, family f) {
  const std::optional<cell_kind> kind = is_biff(f)
                                            ? biff_cell_kind(biff_opcode{r.opcode})
                                            : worksheet_cell_kind(worksheet_opcode{r.opcode});
  if (!kind) return std::nullopt;
  const cell_layout layout = layout_of(*kind, f);
  if (r.body.size() < layout.contents_at) damaged();
  const std::string_view contents = std::string_view(r.body).substr(layout.contents_at);

  sheet_cell cell{number_at<u16>(r.body, layout.row_at), number_at<u16>(r.body, layout.column_at)};
  switch (*kind) {  // clang-format off
    case cell_kind::integer: cell.number = imp_cell_integer(contents, f); break;
    case cell_kind::number: cell.number = imp_cell_number(contents, f); break;
    case cell_kind::rk: cell.number = imp_cell_rk(contents); break;
    case cell_kind::formula: cell.number = imp_cell_formula(contents); break;
    case cell_kind::label: cell.text = imp_cell_label(contents, f); break;
  }  // clang-format on
  return cell;
}

// ---- The result.

// Columns beyond the most that these programs have are one vector until they are written, so that a
// few bytes which claim a vast range cost little. The others are not, or they would share a label.
array_ptr blank_sheet(int rows, int cols) {
  constexpr int widest_sheet = 256;
  const array_ptr blank = arr_filled(rows, std::min(cols, widest_sheet + 1), val_missing_value);
  std::vector<int> columns = one_to(blank->cols);
  columns.resize(cols, blank->cols);
  return arr_select_cols(*blank, columns);
}

}  // namespace

array_ptr imp_spreadsheet(std::string_view file_name, const import_options& options) {
  file from = fio_open(file_name, file_mode::read);
  const signature& format = read_signature(from);
  out_putline("Spreadsheet file is from " + std::string(format.origin));

  const sheet_range range = imp_sheet_dimensions(from, format.of);
  const std::vector<int> columns = imp_check_columns(options, range.columns);
  scratch<int> result_column(range.columns);  // 0 for one that is not wanted
  for (int k = 0; const int j : columns) result_column[j - 1] = ++k;

  array_ptr result = blank_sheet(range.rows, static_cast<int>(columns.size()));
  while (const std::optional<record> r = next_record(from, format.of)) {
    const std::optional<sheet_cell> cell = decode_cell(*r, format.of);
    if (!cell) continue;
    const int i = cell->row - range.first_row, j = cell->column - range.first_column;
    if (i < 0 || i >= range.rows || j < 0 || j >= range.columns) damaged();
    if (result_column[j] == 0) continue;
    const value x = cell->text.empty() ? cell->number : imp_text_cell(cell->text, options);
    vec_put_real(arr_unshare_col(*result, result_column[j]), i + 1, x);
  }
  return result;
}

}  // namespace durvomat
