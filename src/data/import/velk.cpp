// A Velk database is a text file that defines the fields, and a file of binary records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "data/import/decoding.h"
#include "data/import/readers.h"
#include "runtime/output.h"
#include "store/calendar.h"
#include "store/parse.h"

namespace durvomat {
namespace {

// Also serves as the buffer size for the definition's first line, which is read before the record
// length is known.
constexpr int longest_record = 65535;
constexpr int longest_field = 1023;
constexpr std::size_t longest_name = 19;
constexpr int shortest_line_buffer = 1024;
constexpr int last_bit = 7;
constexpr char definition_mark = '@';
constexpr int deleted_bit = 1;  // in a record's first byte

enum class velk_type : char {
  byte = 'B',
  enumeration = 'E',
  word = 'W',
  double_word = 'D',
  money = 'M',
  real8 = 'F',
  real4 = 'G',
  date = 'T',
  text = 'S',
  flag = 'L',      // one bit
  choice = 'N',    // two bits: none, or 1 to 3
  yes_no = 'Y',    // two bits: 0, 1, or unknown
  document = 'C',  // these three yield no column
  variable_text = 'V',
  table = 'X',
};

// Fields of these types can share a byte, so an offset alone does not tell them apart; the bit
// number in velk_field::length does.
constexpr bool is_bit_field(velk_type type) {
  return type == velk_type::flag || type == velk_type::choice || type == velk_type::yes_no;
}

struct velk_field {
  velk_type type;
  int offset;
  int length;  // of a bit field: the number of its lowest bit
  std::string name;
};

struct velk_definition {
  int record_length;
  scratch<velk_field> fields;  // those that yield columns
};

// ---- The definition file.

[[noreturn]] void damaged() {
  err_raise(error_code::general, "Error found in VELK definition file");
}

// Takes one item after another from a line, which is damaged when it does not have them.
class line_scanner {
 public:
  explicit line_scanner(std::string_view line) : rest_(line) {}

  char character() {
    if (rest_.empty()) damaged();
    const char c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

  int integer() {
    rest_.remove_prefix(val_skip_blanks(rest_));
    // std::from_chars takes a minus but no plus. The plus is dropped only before a digit, so "+5"
    // reads as 5 while "+-5" is damaged.
    if (rest_.starts_with('+') && is_digit(char_at(rest_, 1))) rest_.remove_prefix(1);
    int number = 0;
    const auto read = std::from_chars(rest_.data(), rest_.data() + rest_.size(), number);
    // A missing number and one that does not fit an int both end here.
    if (read.ec != std::errc{}) damaged();
    rest_.remove_prefix(read.ptr - rest_.data());
    return number;
  }

  // An item, and the one character that separates it from the next.
  template <class T>
  T separated(T item) {
    // The argument is evaluated before this body runs, so the item is consumed first and its
    // separator second. Which character separates is not checked, but a line that ends right after
    // the item is damaged.
    character();
    return item;
  }

  // Leaves the scanner where it is, and ignores whatever follows the word.
  std::string_view last_word() const {
    const std::string_view word = first_word(rest_.substr(val_skip_blanks(rest_)));
    if (word.empty()) damaged();
    return word;
  }

 private:
  std::string_view rest_;
};

std::string read_line(file& from, int buffer_size) {
  err_check_interrupt();
  std::optional<std::string> line = fio_read_line(from.stream(), buffer_size);
  // The end of the file counts as damage, so a definition with fewer field lines than its first
  // line announces is refused.
  if (!line) damaged();
  return std::move(*line);
}

// Cuts at the first semicolon or after 19 characters, whichever comes first: "@price;net" gives
// "price". Without a semicolon find() returns npos, and the minimum is then the length limit.
std::string field_name(std::string_view word) {
  if (word.starts_with(definition_mark)) word.remove_prefix(1);
  return std::string(word.substr(0, std::min(word.find(';'), longest_name)));
}

// The next line of the form  @unused,unused,TYPE,OFFSET,LENGTH,unused,NAME
velk_field read_field(file& from, int buffer_size) {
  // Starts empty so that at least one line is read; lines without the mark in front are passed
  // over.
  std::string line;
  while (!line.starts_with(definition_mark)) line = read_line(from, buffer_size);
  // The scanner is a view into the line, which must stay alive and unchanged until the name has
  // been copied.
  line_scanner scan(line);
  scan.character();
  scan.separated(scan.integer());
  scan.separated(scan.integer());
  // Accepts any character. An unknown type is refused later, when check_field() asks stored_size()
  // for its size.
  const auto type = velk_type{scan.separated(scan.character())};
  const int offset = scan.separated(scan.integer());
  const int length = scan.separated(scan.integer());
  scan.separated(scan.integer());
  velk_field field{type, offset, length, field_name(scan.last_word())};
  if (length < 0 || length > longest_field) {
    err_raise(error_code::general, "Fixed length field too long");
  }
  return field;
}

// A field is only a way to look up the next when that one is stored in the same place.
bool is_lookup_for(const velk_field& field, const velk_field& next) {
  // Bit fields at one offset are separate columns unless their bit numbers agree too: flags at
  // offset 4 with bits 0 and 1 are both kept.
  return field.type != velk_type::table && field.offset == next.offset &&
         (!is_bit_field(next.type) || field.length == next.length);
}

// Why a field of this type is not read; empty when it is.
std::string_view reason_to_skip(velk_type type) {
  if (type == velk_type::table) return "a table, therefore";
  if (type == velk_type::variable_text) return "a variable length string,";
  return type == velk_type::document ? "a document field," : "";
}

void report_skipped(const velk_field& field, std::string_view reason) {
  out_putline("Warning: field " + field.name + " is " + std::string(reason) + " not read in.");
}

// Bytes that the field occupies in a record. The types that yield no column end in the default
// case, so they must be removed before this is called.
int stored_size(const velk_field& field) {
  switch (field.type) {  // clang-format off
    using enum velk_type;
    case byte: case enumeration: case flag: case choice: case yes_no: return sizeof(std::uint8_t);
    case word: return sizeof(std::int16_t);
    case double_word: case money: case date: return sizeof(std::int32_t);
    case real4: return sizeof(float);
    case real8: return sizeof(double);
    case text: return field.length;
    default: err_raise(error_code::general, "Unknown data field type in VELK definition file");
  }  // clang-format on
}

void check_field(const velk_field& field, int record_length) {
  // A field of 4 bytes in a record of 10 may start at 6 at the latest. For a field larger than the
  // record this is negative, and then no offset passes.
  const int last_offset = record_length - stored_size(field);
  if (field.offset < 0 || field.offset > last_offset) damaged();
  if (is_bit_field(field.type) && field.length > last_bit) damaged();
}

// The first line: a character, the record length, the number of fields and two more integers.
velk_definition read_definition(const std::string& path) {
  file from = fio_open(path, file_mode::read);
  const std::string first_line = read_line(from, longest_record);
  line_scanner scan(first_line);
  scan.character();
  const int record_length = scan.integer(), count = scan.integer();
  scan.integer();
  scan.integer();
  if (record_length < 1 || record_length > longest_record || count < 0) damaged();

  scratch<velk_field> fields;
  for (int k = 0; k < count; ++k) {
    velk_field field = read_field(from, std::max(record_length, shortest_line_buffer));
    // Each field is compared with the one before it, so of three in the same place the last
    // survives: the second replaces the first, and the third the second.
    if (!fields.empty() && is_lookup_for(fields.back(), field)) {
      report_skipped(fields.back(), "lookup only,");
      fields.pop_back();
    }
    const std::string_view reason = reason_to_skip(field.type);
    if (!reason.empty()) report_skipped(field, reason);
    // Fields that are not read are stored as well for now, because the next field has to be
    // compared with its direct predecessor, whatever its type.
    fields.push_back(std::move(field));
  }
  // Must come before the checks, since stored_size() raises an error for the types removed here.
  std::erase_if(fields, [](const velk_field& f) { return !reason_to_skip(f.type).empty(); });
  for (const velk_field& field : fields) check_field(field, record_length);
  return {record_length, std::move(fields)};
}

// ---- The records.

// The value that is farthest from 0 stands for none.
template <class T>
value integer_cell(std::string_view bytes) {
  using limits = std::numeric_limits<T>;
  const T stored = number_at<T>(bytes, 0);
  // That is 255 for an unsigned byte, -32768 for a 16-bit word and -2147483648 for a 32-bit one.
  return stored == (limits::is_signed ? limits::min() : limits::max()) ? val_missing_value : stored;
}

// A tiny magnitude stands for none.
value real_cell(double x) {
  const double tiny = val_tolerance_eps() * val_tolerance_eps();
  // An exact 0 is a real value and is kept. A NaN fails the comparison and so reaches
  // val_number_or_missing().
  return x != 0 && std::abs(x) < tiny ? val_missing_value : val_number_or_missing(x);
}

value date_cell(std::int32_t days_since_1900) {
  // Day 0 is 1 January 1900, and a negative count gives an earlier date. The sum is made in
  // double, where a large count cannot overflow.
  const double day = static_cast<double>(days_since_1900) + val_dmy_to_day({1, 1, 1900});
  return day > val_dmy_to_day({31, 12, 2199}) ? val_missing_value : val_make_date(day);
}

value bit_cell(const velk_field& field, std::uint8_t byte) {
  // Byte 0b00101100 with lowest bit 2 gives 0b11: a flag reads 1, a choice reads 3, and a yes_no
  // is missing.
  const int two_bits = (byte >> field.length) & 0b11;
  if (field.type == velk_type::flag) return two_bits & 1;
  const bool known = field.type == velk_type::choice ? two_bits > 0 : two_bits <= 1;
  return known ? two_bits : val_missing_value;
}

value cell_of(std::string_view record, const velk_field& field, const import_options& options) {
  // check_field() has made sure that the field lies within the record, so the view has the full
  // size that number_at() reads.
  const std::string_view bytes = record.substr(field.offset, stored_size(field));
  switch (field.type) {  // clang-format off
    using enum velk_type;
    case byte: case enumeration: return integer_cell<std::uint8_t>(bytes);
    case word: return integer_cell<std::int16_t>(bytes);
    case double_word: case money: return integer_cell<std::int32_t>(bytes);
    case real4: return real_cell(number_at<float>(bytes, 0));
    case real8: return real_cell(number_at<double>(bytes, 0));
    case date: return date_cell(number_at<std::int32_t>(bytes, 0));
    case text: return imp_text_cell(bytes.substr(0, max_text_length), options);
    // Just the bit fields are left here, because read_definition() has refused or removed the
    // other types.
    default: return bit_cell(field, number_at<std::uint8_t>(bytes, 0));
  }  // clang-format on
}

// A partial record at the end does not count.
int count_records(file& from, int record_length) {
  // A file of 1050 bytes with records of 100 has 10 records. The count stays in 64 bits until it
  // is known to be within max_rows.
  const std::int64_t records = from.size() / record_length;
  if (records > max_rows) err_raise(error_code::general, "Too many records");
  if (records < 1) {
    err_raise(error_code::general, "There are no records in the velk data file " + from.name());
  }
  return static_cast<int>(records);
}

std::string path_of(std::string_view stem, std::string_view extension) {
  return fio_with_ext(std::string(stem).append(extension), "", max_array_name_length);
}

}  // namespace

// The definition is read first, since the number of records follows from the record length. The
// callbacks in the table refer to local variables and to the options, so the table must not
// outlive this call. They number columns from 1, the fields from 0.
array_ptr imp_record_db(std::string_view stem, const import_options& options) {
  const velk_definition definition = read_definition(path_of(stem, ".def"));
  const scratch<velk_field>& fields = definition.fields;
  file from = fio_open(path_of(stem, ".dat"), file_mode::read);
  const record_table table{
      .records = count_records(from, definition.record_length),
      .record_length = definition.record_length,
      .is_deleted = [](std::string_view record) { return (record.front() & deleted_bit) != 0; },
      .cell = [&](std::string_view record,
                  int k) { return cell_of(record, fields[k - 1], options); },
      .label = [&](int k) { return std::string_view(fields[k - 1].name); },
  };
  // Tested after the data file has been opened and counted, so a file without records is reported
  // ahead of a definition without usable fields.
  if (fields.empty()) {
    err_raise(error_code::general,
              "There are no records in " + from.name() + " that can be read in");
  }
  return imp_read_records(from, table, imp_check_columns(options, fields.size()));
}

}  // namespace durvomat
