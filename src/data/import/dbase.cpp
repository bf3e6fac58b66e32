// A dBASE table is a header, a descriptor for each field, and records that hold the fields as text.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "data/field_spec.h"
#include "data/import/decoding.h"
#include "data/import/readers.h"
#include "store/parse.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr char end_of_descriptors = 0x0D;
constexpr char deleted_mark = '*';  // in a record's first byte
constexpr int longest_field = 127;

struct table_header {
  std::array<char, 4> version_and_date;
  std::uint32_t records;
  std::uint16_t header_length, record_length;
  std::array<char, 20> reserved;
};

enum class dbase_type : char { text = 'C', date = 'D', logical = 'L', memo = 'M', number = 'N' };

struct field_descriptor {
  std::array<char, 11> name;
  dbase_type type;
  std::array<char, 4> address;
  std::uint8_t length;
  std::array<char, 15> reserved;
};

// Both structs are filled straight from the file's bytes, so padding between members would shift
// what follows. The members add up exactly: 4 + 4 + 2 + 2 + 20 and 11 + 1 + 4 + 1 + 15.
static_assert(sizeof(table_header) == 32 && sizeof(field_descriptor) == 32);

struct dbase_field : field_descriptor {
  int offset;  // in the record
};

[[noreturn]] void table_is_empty() { err_raise(error_code::general, "Database table is empty"); }

table_header read_header(file& from) {
  const auto header = fio_read<table_header>(from);
  if (header.records == 0) table_is_empty();
  // Deleted records count here as well. The limit also lets imp_dbase convert the number to int
  // without loss.
  if (header.records >= max_rows) err_raise(error_code::general, "Database table is too big");
  return header;
}

// Reads descriptors until the end mark and leaves the file just behind it, where seek_first_record
// takes over. Offsets are running sums that start after the deletion mark: lengths 10 and 8 give
// offsets 1 and 11.
scratch<dbase_field> read_fields(file& from, int record_length) {
  scratch<dbase_field> fields;
  int offset = sizeof deleted_mark;
  while (fio_read<char>(from) != end_of_descriptors) {
    err_check_interrupt();
    // The byte just read was no end mark but the first of a descriptor, so it is read again as
    // part of one.
    from.seek(from.position() - 1);
    const auto descriptor = fio_read<field_descriptor>(from);
    // This keeps every field inside the record, on which text_of_field relies. As at least one
    // field is required, it also means that a record has a first byte for the deletion mark.
    if (descriptor.length > longest_field || offset + descriptor.length > record_length) {
      err_raise(error_code::general, "field length too long");
    }
    fields.push_back({descriptor, offset});
    offset += descriptor.length;
  }
  if (fields.empty()) table_is_empty();
  return fields;
}

// Looks at all fields, even those that are not wanted. After it, cell_of can take whatever is no
// date, logical or number to be text or memo.
void check_types(std::span<const dbase_field> fields) {
  for (const dbase_field& field : fields) {
    switch (field.type) {
      using enum dbase_type;
      case text:
      case date:
      case logical:
      case memo:
      case number:
        break;
      default:
        err_raise(error_code::general, "Unknown dbase field type");
    }
  }
}

// From the end of the descriptors. A header length that falls short of them still tells, by being
// even, that a byte of padding follows.
void seek_first_record(file& from, int header_length) {
  const std::int64_t here = from.position();
  // With two fields the descriptors end at 32 + 64 + 1 = 97. A header length of 97 or more is used
  // as it stands; 90 is short and even and leads to 98, 91 to 97.
  from.seek(header_length >= here ? header_length : here + (header_length % 2 == 0));
}

// ---- Cells.

std::string_view text_of_field(std::string_view record, const dbase_field& field) {
  const std::string_view bytes = record.substr(field.offset, field.length);
  // The parameter is unsigned so that bytes above 127 do not become negative and pass for padding.
  const auto is_padding = [](unsigned char c) { return c <= ' '; };
  return up_to_zero_byte(bytes.substr(skip_while(bytes, 0, is_padding)));
}

value date_cell(std::string_view text) {
  // The order is a shared setting, borrowed for one parse because dBASE writes year, month, day.
  // It is put back by a plain assignment, so nothing between the two may raise.
  const date_order usual = std::exchange(val_settings.date_order, date_order::year_month_day);
  const auto date = val_parse_date(text);  // raises nothing
  val_settings.date_order = usual;
  // A date that cannot be read is kept as its text, not made missing.
  return date ? date->result : chs_code_of_text(text);
}

value logical_cell(std::string_view text) {
  const char first = to_lower(char_at(text, 0));
  if (first == 't' || first == 'y') return 1;
  return first == 'f' || first == 'n' ? 0 : val_missing_value;
}

value cell_of(std::string_view record, const dbase_field& field, const import_options& options) {
  const std::string_view text = text_of_field(record, field);
  if (field.type == dbase_type::date) return date_cell(text);
  if (field.type == dbase_type::logical) return logical_cell(text);
  if (field.type == dbase_type::number) {
    // The numeric option has no say here; it matters only for text and memo fields.
    return dat_field_value(field_type::number, text, quoted_numbers::are_text);
  }
  return imp_text_cell(text, options);
}

std::string_view name_of(const dbase_field& field) {
  return up_to_zero_byte({field.name.data(), field.name.size()});
}

}  // namespace

array_ptr imp_dbase(std::string_view file_name, const import_options& options) {
  file from = fio_open(file_name, file_mode::read);
  const table_header header = read_header(from);
  const scratch<dbase_field> fields = read_fields(from, header.record_length);
  const std::vector<int> wanted = imp_check_columns(options, fields.size());
  check_types(fields);
  seek_first_record(from, header.header_length);

  // The callbacks refer to the local fields and to options, so the table must not outlive this
  // call. Field numbers start at 1, hence k - 1.
  const record_table table{
      .records = static_cast<int>(header.records),
      .record_length = header.record_length,
      .is_deleted = [](std::string_view record) { return record.front() == deleted_mark; },
      .cell = [&](std::string_view record,
                  int k) { return cell_of(record, fields[k - 1], options); },
      .label = [&](int k) { return name_of(fields[k - 1]); },
  };
  return imp_read_records(from, table, wanted);
}

}  // namespace durvomat
