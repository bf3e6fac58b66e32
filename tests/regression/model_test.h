// The fixture of tests that must hold in single and in double precision.
#pragma once

#include "support/engine_test.h"

namespace durvomat {

class model_test : public engine_test, public testing::WithParamInterface<bool> {
 public:
  model_test() {
    if (GetParam()) use_double_precision();
  }

  // The listed rows and columns (from 1) of an expression's value.
  static grid part(const std::string& expression, const std::vector<int>& rows,
                   const std::vector<int>& columns) {
    const grid whole = eval(expression);
    grid cells;
    for (const int i : rows) {
      cells.emplace_back();
      for (const int j : columns) cells.back().push_back(whole.at(i - 1).at(j - 1));
    }
    return cells;
  }
};

// Like cells_near, but relative however small the expected figure is.
inline testing::AssertionResult figures_near(grid actual, grid expected, double tolerance = 1e-5) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    for (std::size_t j = 0; j < std::min(actual[i].size(), expected[i].size()); ++j) {
      if (expected[i][j] == 0 || !val_is_number(expected[i][j])) continue;
      actual[i][j] /= expected[i][j];
      expected[i][j] = 1;
    }
  }
  return cells_near(actual, expected, tolerance) << " (as ratios to the expected figures)";
}

#define EXPECT_FIGURES(...) EXPECT_TRUE(figures_near(__VA_ARGS__))

#define IN_BOTH_PRECISIONS(suite)                    \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::Bool(), \
                           [](const auto& mode) { return mode.param ? "double" : "single"; })

}  // namespace durvomat
