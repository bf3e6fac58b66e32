/*
 * Implements the fixture that runs engine lines and turns their results into grids or text that
 * tests can compare. Lines go through call, which passes them to CallStatEngine and then checks
 * that no storage is left behind. run, error_of and console_of build on it, and expressions are
 * evaluated by storing them in a scratch array, reading that and freeing it. set and cells_of work
 * on the store directly, without an engine call and so without that check.
 */
#include "support/engine_test.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "durvomat.h"
#include "store/array.h"
#include "store/format.h"

namespace durvomat {
namespace {

constexpr const char* result_name = "$test_result";

std::string cell_text(value v) {
  return val_is_number(v) ? val_trim_exponent(format_general(v)) : val_format(v);
}

std::string grid_text(const grid& rows) {
  std::string text;
  for (const std::vector<double>& row : rows) {
    if (!text.empty()) text += ';';
    // The blank goes before a cell unless the text is still empty, so it also follows a semicolon:
    // {{1, 2}, {3, 4}} gives "1 2; 3 4".
    for (const value v : row) text += (text.empty() ? "" : " ") + cell_text(v);
  }
  return text;
}

void expect_nothing_left_behind(const std::string& line) {
  EXPECT_EQ(blk_outstanding(), 0) << "temporary blocks left by " << line;
  // A column of an array accounts for one link to its vector, also when arrays share it. Two
  // arrays sharing 2 columns give 4 links less 2 and 2, so 0; a remainder means a vector linked
  // from outside the directory.
  int links = 0;
  for (const vector_record* v : vec_table()) links += v->links;
  for (const array_handle* a : arr_directory()) {
    EXPECT_TRUE(arr_is_kept(*a) && a->holders == 0) << "array left by " << line;
    links -= a->cols;
  }
  EXPECT_EQ(links, 0) << "vectors left by " << line;
}

// Calls look(value of the expression).
auto with_value(const std::string& expression, auto look) {
  // Naming a data file's array would take it from that name; a subscript makes a new array.
  engine_test::run(std::string(result_name) + " := ()\n" + result_name + " := (" + expression +
                   ")[?]");
  const array_ptr result = arr_require(result_name);
  // result still holds the array, so look can read it after it has been freed by name. This way
  // $test_result does not linger among the test's own arrays.
  arr_free(*result);
  return look(*result);
}

grid grid_of(const array_handle& a) {
  grid rows(a.rows, std::vector<double>(a.cols));
  for (int j = 1; j <= a.cols; ++j) {
    for (int i = 1; i <= a.rows; ++i) rows[i - 1][j - 1] = arr_get(a, i, j);
  }
  return rows;
}

}  // namespace

testing::AssertionResult cells_near(const grid& actual, const grid& expected, double tolerance) {
  const auto failure = [&] {
    return testing::AssertionFailure() << "got " << grid_text(actual).substr(0, 2000) << "\n";
  };
  if (actual.size() != expected.size()) return failure() << expected.size() << " rows expected";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].size() != expected[i].size()) {
      return failure() << expected[i].size() << " columns expected";
    }
    for (std::size_t j = 0; j < actual[i].size(); ++j) {
      const double got = actual[i][j], wanted = expected[i][j];
      // With a tolerance of 1e-5, 12.9 may be off by 0.000129 and 0.001 by 0.00001. Dates, texts
      // and missing must match exactly.
      const double allowed =
          val_is_number(wanted) ? tolerance * std::max(1.0, std::abs(wanted)) : 0;
      // A NaN in the expected grid is the wildcard any. A NaN in the actual cell fails, because
      // its comparison is false.
      if (std::isnan(wanted) || std::abs(got - wanted) <= allowed) continue;
      return failure() << "cell (" << i + 1 << ", " << j + 1 << ") is " << got << ", not "
                       << wanted;
    }
  }
  return testing::AssertionSuccess();
}

std::string engine_test::call(const std::string& line) {
  char* returned = CallStatEngine(line.c_str());
  // The status is copied first because the returned buffer is ours to free.
  const std::string status = returned;
  std::free(returned);
  expect_nothing_left_behind(line);
  return status;
}

std::string engine_test::run(const std::string& lines) {
  std::string printed;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(call(line), success) << line;
    // The output is collected after each line, as results() gives what the last call printed.
    printed += results();
  }
  return printed;
}

int engine_test::error_of(const std::string& line) {
  const std::string status = call(line);
  const std::string mark = "|FAIL|";
  const std::size_t record = status.find(mark);
  // stoi stops at the next bar: "|FAIL|14|Internal..." gives 14. Warnings before the mark are
  // skipped by the search.
  return record == status.npos ? -1 : std::stoi(status.substr(record + mark.size()));
}

grid engine_test::eval(const std::string& expression) { return with_value(expression, grid_of); }

double engine_test::scalar(const std::string& expression) {
  const grid cells = eval(expression);
  if (cells.size() == 1 && cells[0].size() == 1) return cells[0][0];
  ADD_FAILURE() << expression << " is not 1 x 1";
  // NaN equals nothing, so a caller's equality check fails too.
  return any;
}

std::string engine_test::text_of(const std::string& expression) {
  return grid_text(eval(expression));
}

std::string engine_test::labels_of(const std::string& expression) {
  return with_value(expression, [](const array_handle& a) {
    grid labels(1);
    for (int j = 1; j <= a.cols; ++j) labels[0].push_back(vec_arr(a, j).name);
    return grid_text(labels);
  });
}

grid engine_test::cells_of(const std::string& name) { return grid_of(*arr_require(name)); }

void engine_test::set(const std::string& name, const grid& rows) {
  const array_ptr a = arr_new(rows.size(), rows.empty() ? 0 : rows[0].size());
  for (int i = 1; i <= a->rows; ++i) {
    // The first row sets the width; at() throws when a later row is shorter.
    for (int j = 1; j <= a->cols; ++j) arr_put(*a, i, j, rows[i - 1].at(j - 1));
  }
  // The name is what keeps the array in memory once a goes out of scope.
  arr_set_name(*a, name);
}

void engine_test::load(const std::string& name) {
  const std::string source = source_path("tests/data/" + name);
  write_file(name + ".dat", read_file(source + ".dat"));
  if (file_exists(source + ".nam")) write_file(name + ".nam", read_file(source + ".nam"));
}

void engine_test::type_in(const std::string& text) {
  write_file("typed.txt", text);
  // Standard input stays redirected after this returns, so later reads continue in the typed text.
  ASSERT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
}

std::string engine_test::console_of(const std::string& line) {
  testing::internal::CaptureStdout();
  call(line);
  return testing::internal::GetCapturedStdout();
}

std::string engine_test::squeezed(const std::string& text) {
  std::string result;
  bool blank_due = false;
  for (const char c : text) {
    if (c == ' ') {
      // A blank is held back until the next character shows whether it is needed. "a  b \n  c"
      // becomes "a b\nc": the blank before the line end is dropped, and those after it do not
      // count.
      blank_due = !result.empty() && result.back() != '\n';
      continue;
    }
    if (blank_due && c != '\n') result += ' ';
    blank_due = false;
    result += c;
  }
  return result;
}

}  // namespace durvomat
