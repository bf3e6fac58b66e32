// import: reads a file that another program wrote.
#include <array>
#include <string>
#include <string_view>

#include "data/commands.h"
#include "data/data_reader.h"
#include "data/import/readers.h"
#include "runtime/arguments.h"
#include "store/file.h"
#include "store/strings.h"

namespace durvomat {
namespace {

array_ptr imp_text_file(std::string_view file_name, const import_options& options) {
  return dat_read_file(fio_with_ext(file_name, ".dat"),
                       {.columns = options.columns, .quoted = options.quoted()});
}

// By the `type` qualifier.
constexpr std::array readers = {imp_text_file, imp_spreadsheet, imp_dbase, imp_record_db};

}  // namespace

// Reads all the qualifiers before it looks at the name, then hands both to the chosen reader. The
// name arrives as a string code in a 1 by 1 array and has to be turned back into text.
array_ptr import_cmd(const array_handle& data) {
  if (data.rows != 1 || data.cols != 1) {
    err_raise(error_code::general, "The only input required is the filename");
  }
  import_options options{.columns = arg_int_list("columns", at_most(max_columns), 1, max_columns)};
  // The type is an index into readers, so 2 selects imp_dbase. The upper bound follows the size of
  // the table, and the order of its entries fixes the numbers that users type.
  const int type = arg_int("type", 0, readers.size() - 1, 0);
  options.numeric = arg_switch("numeric");
  arg_end();

  const value name = arr_get(data, 1, 1);
  if (!val_is_string(name)) err_raise(error_code::general, "File name expected in string format");
  return readers[type](chs_text_of_code(name), options);
}

}  // namespace durvomat
