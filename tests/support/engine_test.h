// The fixture of the tests that drive the engine as a host would.
//
//   using Percentile = engine_test;
//   TEST_F(Percentile, AgreesWithR) {
//     load("trees");
//     EXPECT_CELLS("percentile(trees, col=1, perc=50, data=1)", {{12.9}});
//     EXPECT_EQ(error_of("percentile(trees)"), 58);
//   }
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "store/value.h"
#include "support/files.h"

namespace durvomat {

using testing::HasSubstr;
using testing::Not;

// Cells, row by row.
using grid = std::vector<std::vector<double>>;

inline constexpr double missing = val_missing_value;
// In an expected grid: a cell that is not compared.
inline constexpr double any = std::numeric_limits<double>::quiet_NaN();

inline const std::string success = "|SUCC|0|!";

// Numbers agree within tolerance * max(1, |expected|); other values exactly.
testing::AssertionResult cells_near(const grid& actual, const grid& expected,
                                    double tolerance = 1e-5);

// EXPECT_CELLS(expression, expected grid [, tolerance])
#define EXPECT_CELLS(expression, ...) \
  EXPECT_TRUE(cells_near(eval(expression), __VA_ARGS__)) << (expression)

// Every call checks that it leaves no unnamed array, stray vector or temporary block behind.
class engine_test : public testing::Test {
 public:
  // Runs one line, and returns its status text.
  static std::string call(const std::string& line);

  // Runs lines (separated by newlines) that must succeed without a warning, and returns what they
  // printed.
  static std::string run(const std::string& lines);

  // What the last call printed.
  static std::string results() { return read_file("results.out"); }

  // The number of the failure that the line ends in; -1 when it does not fail.
  static int error_of(const std::string& line);

  // The value of an expression that must succeed without a warning.
  static grid eval(const std::string& expression);
  static double scalar(const std::string& expression);

  // The same as text, 6 significant digits: "1 2.5; abc *".
  static std::string text_of(const std::string& expression);

  // The labels of its columns: "Age * Sex".
  static std::string labels_of(const std::string& expression);

  // The cells of an array in memory.
  static grid cells_of(const std::string& name);

  // Makes an array in memory: set("$x", {{1, 2}, {3, missing}}).
  static void set(const std::string& name, const grid& rows);

  // Copies tests/data/NAME.dat, and NAME.nam if there is one, into the test's folder.
  static void load(const std::string& name);

  // Makes the text the rest of the standard input.
  static void type_in(const std::string& text);

  // Runs one line, and returns what it wrote on the console.
  static std::string console_of(const std::string& line);

  // The text with its runs of blanks made one blank, and without blanks at the ends of lines, for
  // tests of printed words and figures that are not about the layout.
  static std::string squeezed(const std::string& text);

  // What `nurel -p` does.
  static void use_double_precision() { val_settings.double_precision = true; }
};

}  // namespace durvomat
