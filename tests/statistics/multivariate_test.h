// The fixture of the tests of the multivariate commands.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/engine_test.h"

namespace durvomat {

class multivariate_test : public engine_test {
 public:
  // The rows and columns of a returned table from these on (counting from 1), without its labels.
  static grid part_of(const std::string& expression, int first_row, int rows, int first_col = 2) {
    const grid all = eval(expression);
    grid part;
    for (int i = first_row; i < first_row + rows; ++i) {
      part.emplace_back(all.at(i - 1).begin() + first_col - 1, all.at(i - 1).end());
    }
    return part;
  }

  static grid first_row(const std::string& expression) { return {eval(expression).at(0)}; }

  // The numbers that follow each occurrence of the prefix in the text.
  static std::vector<double> figures_after(const std::string& prefix, const std::string& text) {
    std::vector<double> figures;
    for (auto at = text.find(prefix); at != text.npos; at = text.find(prefix, at + 1)) {
      figures.push_back(std::strtod(text.c_str() + at + prefix.size(), nullptr));
    }
    return figures;
  }

  // cells_near, for columns whose sign is arbitrary.
  static testing::AssertionResult near_but_for_signs(grid actual, const grid& expected,
                                                     double tolerance = 1e-5) {
    for (std::size_t j = 0; j < expected[0].size(); ++j) {
      const bool reversed = actual.at(0).at(j) * expected[0][j] < 0;
      for (auto& row : actual) row[j] *= reversed ? -1 : 1;
    }
    return cells_near(actual, expected, tolerance);
  }
};

}  // namespace durvomat
