// One table of calls that uses every command, function, operator and directive, and the data that
// they work on. The tests of the whole system run it under one hardship after another.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "store/limits.h"
#include "support/engine_test.h"

namespace durvomat {

struct chapter {
  std::string name;
  // Each call is one or more lines. It may use the arrays $d, $x and $n (below), and leaves its
  // value, if any, in $r.
  std::vector<std::string> calls;
  int most_rows = max_rows;  // fewer where so many would take minutes by nature
};

inline void PrintTo(const chapter& c, std::ostream* out) { *out << c.name; }

std::vector<chapter> repertoire();

// The directives that no other line can follow.
inline constexpr const char* last_words[] = {"%exit", "%quit", "%stop"};

// INSTANTIATE_FOR_EVERY_CHAPTER(Suite), for a suite whose parameter is a chapter.
#define INSTANTIATE_FOR_EVERY_CHAPTER(suite)                              \
  INSTANTIATE_TEST_SUITE_P(Every, suite, testing::ValuesIn(repertoire()), \
                           testing::PrintToStringParamName())

// The columns of $d:
//
//    1 a response        5 0 or 1     9 one of three groups    13 a date
//  2-4 its predictors    6 a count   10 one of two groups      14 a probability
//                        7 a time    11 a cluster of 4 rows    15 a predictor with gaps
//                        8 a status  12 a text
//
// $x is columns 1 to 4, and $n columns 6, 9 and 10.
inline constexpr int study_columns = 15;

// The cells of $d, always the same. Enters their texts into the string table.
grid study(int rows);

}  // namespace durvomat
