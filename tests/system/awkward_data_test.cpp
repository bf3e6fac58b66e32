// Every call, on arrays that it was not made for: it may refuse them, but must not crash, hang,
// find an internal error, change the data, or let an overflow pass for a text or a date.
#include <cmath>
#include <functional>
#include <numeric>

#include "language/commands.h"
#include "store/strings.h"
#include "system/rehearsal.h"

namespace durvomat {
namespace {

// Both constants count columns from 1, so the code that indexes a row with them subtracts 1.
constexpr int date_column = 13;
constexpr int measured_columns[] = {1, 2, 3, 4, 7, 14, 15};

// What becomes of a cell in row i (from 0).
struct spoiler {
  const char* name;
  value (*spoil)(value cell, int i);
};

// Multiplies numbers only and leaves other cells as they are. The clamp bounds the product: with a
// factor of 1e29 a cell of 2 becomes 2e29, but one of 5 becomes 3e29.
value scaled(value cell, double factor) {
  return val_is_number(cell) ? std::clamp(cell * factor, -3e29, 3e29) : cell;
}

constexpr spoiler spoilers[] = {
    {"missing", [](value, int) { return missing; }},
    {"constant", [](value, int) { return 1.0; }},
    {"zero", [](value, int) { return 0.0; }},
    {"huge", [](value cell, int) { return scaled(cell, 1e29); }},
    {"tiny", [](value cell, int) { return scaled(cell, 1e-30); }},
    {"one huge", [](value cell, int i) { return i == 0 ? 1e29 : cell; }},
    {"texts and dates",
     [](value cell, int i) {
       // Rows 0, 4, 8 and so on get the text, rows 1, 5, 9 the date, and the other half keep their
       // cells, so a column mixes all kinds.
       return i % 4 == 0 ? chs_code_of_text("word") : i % 4 == 1 ? val_make_date(70000) : cell;
     }},
};

// A stray number beyond the range of cells is hardly ever the exact code of something.
bool is_stray(value v) {
  if (val_is_number(v) || v == missing) return false;
  // A genuine code is a multiple of val_code_step and is either a date or the code of a text that
  // is not empty. The remainder of an infinity is NaN, which differs from 0, so an infinity that
  // gets this far is stray too.
  return std::fmod(v, val_code_step) != 0 || (!val_is_date(v) && chs_text_of_code(v).empty());
}

bool holds(const columns& cells, bool (*wanted)(value)) {
  for (const std::vector<value>& column : cells) {
    if (std::any_of(column.data(), column.data() + column.size(), wanted)) return true;
  }
  return false;
}

bool shows_a_date(const std::string& text) {
  // Looks for a digit, a slash, two characters, a slash and a digit, the two characters starting
  // with a digit. In "2001/02/03" the slash at 4 has '1' before it, '0' after it, and the next
  // slash at 7 is followed by '0'. A lone fraction such as "1/2" does not match.
  for (std::size_t k = text.find('/'); k != text.npos; k = text.find('/', k + 1)) {
    if (k > 0 && k + 4 < text.size() && text[k + 3] == '/' && std::isdigit(text[k - 1]) &&
        std::isdigit(text[k + 1]) && std::isdigit(text[k + 4])) {
      return true;
    }
  }
  return false;
}

bool shows_a_non_number(const std::string& text) {
  // The blank or minus sign in front, and the blank or line end after " inf", keep words such as
  // "info" from matching.
  return std::ranges::any_of(std::array{" nan", "-nan", " inf ", " inf\n", "-inf"},
                             [&](const char* word) { return text.find(word) != text.npos; });
}

class AwkwardData : public rehearsal {
 protected:
  void expect_to_cope(const std::string& what, const std::function<grid()>& make_cells) {
    expect_to_cope(what, make_cells, GetParam().calls);
  }

  void expect_to_cope(const std::string& what, const std::function<grid()>& make_cells,
                      const std::vector<std::string>& calls) {
    // The data are set once for all the calls, so each call must leave them as they were for the
    // next; expect_data_unchanged checks that after every one.
    set_data(make_cells);
    // Taken from the data before any call runs. Only when no cell holds a date can a date in a
    // result have come from an overflow, so the check below depends on it.
    const bool has_dates = holds(data(), val_is_date);
    for (const std::string& lines : calls) {
      SCOPED_TRACE(what + ": " + lines);
      tidy_up();
      const outcome got = perform(lines);
      // Any other error number is an acceptable refusal; only the internal error fails here.
      EXPECT_NE(got.error(), static_cast<int>(error_code::internal)) << got.status;
      expect_data_unchanged();
      EXPECT_FALSE(holds(got.returned, is_stray));
      EXPECT_FALSE(shows_a_non_number(got.printed)) << got.printed;
      if (!has_dates && lines != "%status") {
        EXPECT_FALSE(holds(got.returned, val_is_date) || shows_a_date(got.printed)) << got.printed;
      }
    }
  }

  // The study without its dates, so that any date in a result is a fault.
  static grid spoilt(const spoiler& how, std::span<const int> columns) {
    grid cells = study(usual_rows);
    for (int i = 0; i < usual_rows; ++i) {
      // The row number replaces the date before the spoiler runs, so a spoiler given this column
      // works on a plain number. The "texts and dates" spoiler can bring dates back, and
      // expect_to_cope then drops its check for them.
      cells[i][date_column - 1] = i;
      for (const int j : columns) cells[i][j - 1] = how.spoil(cells[i][j - 1], i);
    }
    return cells;
  }

  static grid first_column() {
    grid cells = study(usual_rows);
    for (std::vector<value>& row : cells) row.resize(1);
    return cells;
  }

  // Runs the calls on 18 sets of cells: three short studies, one single column, and seven spoilers
  // applied to all columns and again to the measured ones. A thorough run also spoils each column
  // by itself.
  void expect_to_cope_with_small_arrays(const std::vector<std::string>& calls) {
    for (const int rows : {1, 2, 4}) {
      expect_to_cope(
          std::to_string(rows) + " rows", [&] { return study(rows); }, calls);
    }
    expect_to_cope("one column", first_column, calls);

    std::vector<int> all_columns(study_columns);
    std::iota(all_columns.begin(), all_columns.end(), 1);
    for (const spoiler& how : spoilers) {
      const auto spoil = [&](const std::string& which, std::span<const int> columns) {
        expect_to_cope(
            how.name + (" in " + which), [&] { return spoilt(how, columns); }, calls);
      };
      spoil("all columns", all_columns);
      spoil("the measurements", measured_columns);
      if (!thorough()) continue;
      // The span is one element long and points into all_columns, which outlives the call.
      for (const int& j : all_columns) spoil("column " + std::to_string(j), {&j, 1});
    }
  }
};

TEST_P(AwkwardData, SmallArrays) {
  expect_to_cope_with_small_arrays(GetParam().calls);
  if (!thorough()) return;
  // Stays in force for the second pass, which repeats the same arrays in double precision.
  use_double_precision();
  expect_to_cope_with_small_arrays(GetParam().calls);
}

TEST_P(AwkwardData, TheLongestArray) {
#ifndef NDEBUG
  if (!thorough()) GTEST_SKIP() << "too slow without the optimiser";
#endif
  // The row count comes from the chapter, since the longest array differs with the calls that are
  // tried.
  expect_to_cope("most rows", [] { return study(GetParam().most_rows); });
}

INSTANTIATE_FOR_EVERY_CHAPTER(AwkwardData);

using BareCommands = AwkwardData;

// Without qualifiers, a command takes whatever columns there are.
TEST_F(BareCommands, CopeWithAwkwardData) {
  // This is a plain TEST_F and has no chapter parameter, so GetParam must not be reached. The
  // calls are therefore handed over explicitly.
  std::vector<std::string> calls;
  for (const command_row& row : cmd_commands()) {
    calls.push_back("%device type=1 file=plot.out\n$r := " + std::string(row.name) +
                    "($x)\n%device type=1");
  }
  expect_to_cope_with_small_arrays(calls);
}

}  // namespace
}  // namespace durvomat
