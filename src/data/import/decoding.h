// What the import readers share.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/import/readers.h"
#include "store/file.h"

namespace durvomat {

// The next bytes of a file; error 57 when it has fewer.
std::string imp_read_bytes(file& from, std::size_t count);

// The little-endian number at an offset of a record whose length the caller has checked.
template <class T>
T number_at(std::string_view record, std::size_t offset) {
  if (offset + sizeof(T) > record.size()) err_raise(error_code::internal, "number_at");
  T number;
  std::memcpy(&number, record.data() + offset, sizeof number);
  return number;
}

constexpr std::string_view up_to_zero_byte(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

// The cell for a text, which a zero byte ends.
value imp_text_cell(std::string_view bytes, const import_options& options);

// The source columns to read, of that many: the listed ones, which must exist and differ, or all.
std::vector<int> imp_check_columns(const import_options& options, std::size_t available);

// A file of fixed-length records, whose fields are numbered from 1.
struct record_table {
  int records;
  int record_length;
  std::function<bool(std::string_view record)> is_deleted;
  std::function<value(std::string_view record, int field)> cell;
  std::function<std::string_view(int field)> label;
};

// The listed fields of the records that follow in the file, but for the deleted ones. Memory grows
// with the records that are there, not with the number announced.
array_ptr imp_read_records(file& from, const record_table& table, std::span<const int> fields);

}  // namespace durvomat
