// Runs problems through the layer beneath Lppasscmd and takes their reports apart.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lp/run.h"
#include "support/files.h"

namespace hobrantix {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Max 3 x1 + 5 x2 with x1 + x2 <= 4 and x1 <= 6: one step to x = (0, 4). To follow an option list.
inline const std::string small_problem = "/ MAX 2 2 / 1 3 2 5 / 1 L 4 2 L 6 / 1 1 1 2 1 / 2 1 1 /";

// item(1), ..., item(count), with a blank after each.
inline std::string for_each_number(int count, auto item) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += item(std::to_string(k)) + " ";
  return text;
}

// Max x1 + ... + xn with a row "xk <sign> 1" for each: every row binds, and takes one step.
inline std::string diagonal_problem(int n, const std::string& sense = "MAX",
                                    const std::string& sign = "L") {
  return "/ " + sense + " " + std::to_string(n) + " " + std::to_string(n) + " / " +
         for_each_number(n, [](auto k) { return k + " 1"; }) + "/ " +
         for_each_number(n, [&](auto k) { return k + " " + sign + " 1"; }) + "/ " +
         for_each_number(n, [](auto k) { return k + " " + k + " 1 /"; });
}

class solver_test : public testing::Test {
 protected:
  // Runs one more problem on `state`, and fills `console`, `report` and `solution`.
  end_state run(const std::string& input) {
    struct capture {
      std::string& text;
      std::FILE* stream = std::tmpfile();
      ~capture() {
        text.resize(std::ftell(stream));
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
      }
    } to_console{console}, to_report{report}, to_solution{solution};
    return lp_run(*state, input, {{to_console.stream}, {to_report.stream}, {to_solution.stream}});
  }

  // The message with which `input` is refused.
  std::string error_of(const std::string& input) {
    try {
      run(input);
    } catch (const input_error& error) {
      return error.what();
    }
    return "accepted";
  }

  double objective() const { return std::stod(report.substr(report.rfind("mand = ^C^") + 10)); }

  // The cells of a line of the last report that follow its number, with single blanks between.
  std::string column(int j) const { return table_line("PRIMAL SOLUTION", j); }
  std::string row(int i) const { return table_line("Dual Solution", i); }

  std::unique_ptr<lp_state> state = std::make_unique<lp_state>();
  const lp_problem& problem = state->problem;
  std::string console, report, solution;

 private:
  std::string table_line(const char* title, int number) const {
    std::istringstream lines(report.substr(report.rfind(title)));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string word, cells;
      if (!(words >> word) || word != std::to_string(number)) continue;
      while (words >> word) {
        if (word != "^C^") cells += (cells.empty() ? "" : " ") + word;
      }
      return cells;
    }
    return "no such line";
  }
};

}  // namespace hobrantix
