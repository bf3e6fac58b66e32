/*
 * Runs lines of the engine's language as a host would and gathers what came of them. SetUp fills
 * the folder with input files, set_data builds the arrays and keeps a copy of their cells, and
 * each perform makes one call, after which expect_data_unchanged can compare the arrays with that
 * copy. The names in inputs_ tell the given files from those that a call wrote, for tidy_up and
 * perform alike.
 */
#include "system/rehearsal.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "durvomat.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "store/array.h"
#include "store/strings.h"
#include "system/failing_new.h"

namespace durvomat {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A 1-2-3 sheet of 2 x 1 cells that holds the number 7.
std::string spreadsheet() {
  return "\0\0\2\0\6\4"
         "\6\0\10\0\0\0\0\0\0\0\1\0"
         "\15\0\7\0\377\0\0\0\0\7\0"
         "\1\0\0\0"s;
}

// A dBASE table of one text field and one record.
std::string database() {
  return "\3\0\0\0\1\0\0\0\101\0\4\0"s + std::string(20, '\0') + "NAME\0\0\0\0\0\0\0C\0\0\0\0\3"s +
         std::string(15, '\0') + "\r abc\32";
}

// An array without rows gives a->cols empty vectors, and vec_read is not called for it.
columns columns_of(const std::string& name) {
  const array_ptr a = arr_require(name);
  columns cells(a->cols, std::vector<value>(a->rows));
  for (int j = 1; j <= a->cols && a->rows > 0; ++j) vec_read(vec_arr(*a, j), 1, cells[j - 1]);
  return cells;
}

// Compares bytes, so that a NaN equals its own copy. The sizes come first, or memcmp could read
// past the end of b.
bool same_bits(const std::vector<value>& a, const std::vector<value>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(value)) == 0;
}

}  // namespace

// stoi stops at the first character after the digits, so FAIL|12|text gives 12. A negative number
// becomes storage_limit, which leaves -1 free to mean that the mark was not found.
int outcome::error() const {
  const std::string mark = "FAIL|";
  const std::size_t record = status.find(mark);
  if (record == status.npos) return -1;
  const int code = std::stoi(status.substr(record + mark.size()));
  return code < 0 ? static_cast<int>(error_code::storage_limit) : code;  // no room for the message
}

bool rehearsal::thorough() { return std::getenv("DURVOMAT_THOROUGH") != nullptr; }

void rehearsal::SetUp() {
  inputs_ = {{"nested.cmd", "$r := $x[1]\n"},
             {"template.rep", "###!## and #####\n"},
             {"sheet.wk1", spreadsheet()},
             {"table.dbf", database()},
             {"typed.txt", "1 2\n3 'four'\n%data\n"},
             {"call.cmd", ""},
             {"results.out", ""}};
  for (const auto& [name, bytes] : inputs_) write_file(name, bytes);
  fs::create_symlink(built_path("share/durvomat/nurel.cfg"), "nurel.cfg");
  // Added after the loop, so that write_file does not write to the link; the entry just makes
  // tidy_up keep it.
  inputs_["nurel.cfg"];
}

void rehearsal::set_data(const std::function<grid()>& make_cells) {
  run("%name\n%delete *");
  // Made only now, since study enters texts into the string table, which the line above clears.
  const grid cells = make_cells();
  set("$d", cells);
  run(std::ssize(cells.front()) == study_columns ? "$x := $d[?; (1,,4)]\n$n := $d[?; (6,9,10)]"
                                                 : "$x := $d[?]\n$n := $d[?]");
  run("$labels := 'Response'; 'Dose'\n%label $d $labels");
  for (const char* name : {"$d", "$x", "$n"}) data_[name] = columns_of(name);
}

void rehearsal::set_ordinary_data() {
  set_data([] { return study(usual_rows); });
}

void rehearsal::tidy_up() {
  run("%output\n%nocommand\n%field\n%name");
  for (const char* name : {"$r", "written.dat", "written.nam"}) {
    if (const array_ptr a = arr_find(name)) arr_free(*a);
  }
  cmd_settings = {};
  val_settings = {.double_precision = val_settings.double_precision};
  chs_settings = {};
  for (const fs::path& path : fs::directory_iterator(".")) {
    if (!inputs_.contains(path.filename())) fs::remove(path);
  }
}

outcome rehearsal::perform(const std::string& lines, hardship& faults) {
  write_file("call.cmd", lines + '\n');
  EXPECT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
  out_channel().screen_copy = false;

  // Set last and taken back at once, so that neither writing call.cmd nor reading the results
  // meets a fault.
  sys_faults = faults.system;
  failing_new = faults.failing_new;
  char* status = CallStatEngine("%include call");
  faults = {std::exchange(sys_faults, {}), std::exchange(failing_new, 0)};

  outcome got{.status = status, .printed = results()};
  std::free(status);
  run("%window");  // the next call works, and finds nothing left behind
  if (arr_find("$r")) got.returned = columns_of("$r");
  for (const fs::path& path : fs::directory_iterator(".")) {
    if (!inputs_.contains(path.filename())) got.written[path.filename()] = read_file(path);
  }
  return got;
}

outcome rehearsal::perform(const std::string& lines) {
  hardship none;
  return perform(lines, none);
}

void rehearsal::expect_data_unchanged() const {
  for (const auto& [name, cells] : data_) {
    EXPECT_TRUE(std::ranges::equal(columns_of(name), cells, same_bits)) << name << " changed";
  }
}

}  // namespace durvomat
