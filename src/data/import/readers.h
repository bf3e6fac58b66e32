// The readers of other programs' files. They trust nothing in a file: a damaged one is a numbered
// error. Each returns a new unnamed array.
#pragma once

#include <string_view>
#include <vector>

#include "store/array.h"
#include "store/parse.h"

namespace durvomat {

struct import_options {
  std::vector<int> columns;  // of the source, in the order wanted; all when empty
  bool numeric = false;      // a text that reads wholly as a value becomes that value

  quoted_numbers quoted() const {
    return numeric ? quoted_numbers::are_numbers : quoted_numbers::are_text;
  }
};

// A worksheet of the 1-2-3 family, or an Excel sheet in BIFF 2, 3 or 4. Prints which it is.
array_ptr imp_spreadsheet(std::string_view file_name, const import_options& options);

// A dBASE table, labelled with its field names.
array_ptr imp_dbase(std::string_view file_name, const import_options& options);

// The Velk database in STEM.def and STEM.dat, labelled likewise. Prints the fields that it skips.
array_ptr imp_record_db(std::string_view stem, const import_options& options);

}  // namespace durvomat
