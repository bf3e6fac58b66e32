/*
 * Settles which source columns an import takes and builds the result from fixed-length records.
 * imp_read_records walks the file in sequence and leaves the meaning of the bytes to the callbacks
 * of the record_table; a row_collector gathers the cells.
 */
#include "data/import/decoding.h"

#include "data/field_spec.h"
#include "data/layout.h"
#include "data/row_collector.h"
#include "store/selection.h"
#include "store/strings.h"

namespace durvomat {

std::string imp_read_bytes(file& from, std::size_t count) {
  std::string bytes(count, '\0');
  fio_read_blocks(from, std::as_writable_bytes(std::span(bytes)));
  return bytes;
}

value imp_text_cell(std::string_view bytes, const import_options& options) {
  return dat_field_value(field_type::text, up_to_zero_byte(bytes), options.quoted());
}

std::vector<int> imp_check_columns(const import_options& options, std::size_t available) {
  if (options.columns.empty()) return one_to(checked_columns(static_cast<double>(available)));
  if (options.columns.size() > available) {
    err_raise(error_code::general,
              "Too many columns specified to be read in, max for this table = " +
                  std::to_string(available));
  }
  // One mark for each source column, so the list 3, 1, 3 fails at its second 3.
  std::vector<bool> seen(available);
  for (const int j : options.columns) {
    if (j < 1 || j > std::ssize(seen)) err_raise(error_code::invalid_column, j, "columns");
    if (seen[j - 1]) err_raise(error_code::general, "Duplicate column specified in columns");
    seen[j - 1] = true;
  }
  return options.columns;
}

array_ptr imp_read_records(file& from, const record_table& table, std::span<const int> fields) {
  row_collector rows(static_cast<int>(fields.size()));
  for (int k = 0; k < table.records; ++k) {
    err_check_interrupt();
    const std::string record = imp_read_bytes(from, table.record_length);
    // The record has been read in full by now, so skipping it leaves the file at the start of the
    // next.
    if (table.is_deleted(record)) continue;
    for (const int field : fields) rows.add(table.cell(record, field));
  }
  array_ptr result = rows.finish();
  for (int j = 1; j <= result->cols; ++j) {
    // Result column j came from source field fields[j - 1]: with fields 3 and 1, column 1 bears
    // the label of field 3.
    vec_arr(*result, j).name = chs_code_of_text(table.label(fields[j - 1]));
  }
  return result;
}

}  // namespace durvomat
