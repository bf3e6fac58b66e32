// The fixture of the tests of text data files.
#pragma once

#include <string>

#include "store/array.h"
#include "store/calendar.h"
#include "store/strings.h"
#include "support/engine_test.h"

namespace durvomat {

class text_file_test : public engine_test {
 public:
  // The cells of a data file with this content, as text_of gives them.
  static std::string cells_in(const std::string& content) {
    put_file(content);
    return text_of("x");
  }

  static int error_in(const std::string& content) {
    put_file(content);
    return error_of("rdimen(x)");
  }

  // Makes x.dat, and forgets every array so that it will be read.
  static void put_file(const std::string& content) {
    write_file("x.dat", content);
    run("%delete *");
  }

  static std::string repeated(const std::string& piece, int times) {
    std::string whole;
    while (times-- > 0) whole += piece;
    return whole;
  }

  static value text(const std::string& characters) { return chs_code_of_text(characters); }
  static value date(int day, int month, int year) { return val_date_from_dmy({day, month, year}); }
};

struct file_case {
  std::string content, expected;
};

}  // namespace durvomat
