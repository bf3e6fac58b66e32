#include "numeric/exact_test.h"

#include "support/engine_test.h"

namespace durvomat {
namespace {

class ExactTest : public engine_test {
 protected:
  static double p_value(const grid& table) {
    set("$table", table);
    return xct_exact_pvalue(*arr_require("$table"));
  }

  static std::string failure_of(const grid& table) {
    try {
      return "no failure: " + std::to_string(p_value(table));
    } catch (const failure& error) {
      return std::to_string(static_cast<int>(error.code())) + " " + error.what();
    }
  }
};

// R's fisher.test; the first is the tea-tasting table of its help page.
TEST_F(ExactTest, AgreesWithR) {
  const std::pair<grid, double> cases[] = {
      {{{3, 1}, {1, 3}}, 0.485714286},
      {{{7, 6, 7, 6}, {2, 6, 10, 8}}, 0.348724438},  // many tables tie with this one
      {{{3, 0, 1}, {1, 4, 0}, {0, 2, 5}, {2, 2, 2}, {1, 0, 3}}, 0.0263565258},
      {{{55, 35}, {35, 55}}, 0.004487896197},
      {{{20, 0}, {0, 20}}, 1.45088891e-11},
      {{{3.7, 0, 1.2}, {1, 0.9, 3}}, 0.485714286},  // truncated, and an empty column left out
  };
  for (const auto& [table, expected] : cases) EXPECT_NEAR(p_value(table) / expected, 1, 1e-8);
}

// With every column sum 2, a table's probability depends only on its number of (1, 1) columns;
// the figure is the sum over that number, up to the 15 observed.
TEST_F(ExactTest, CountsBillionsOfPaths) {
  grid table(2);
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (const double count : {0, 1, 2, 1, 1, 0, 2, 1, 1, 2}) {
      table[0].push_back(count);
      table[1].push_back(2 - count);
    }
  }
  EXPECT_NEAR(p_value(table), 0.6300538993, 1e-8);
}

TEST_F(ExactTest, MarginsThatAdmitOneTableGiveOne) {
  for (const grid& table : {grid{{3}, {4}}, {{3, 4, 5}}, {{0, 0}, {0, 0}}, {{0, 2}, {0, 5}}}) {
    EXPECT_NEAR(p_value(table), 1, 1e-12);
  }
}

TEST_F(ExactTest, RefusesWhatItCannotDo) {
  EXPECT_EQ(failure_of(grid(6, {1, 1})), "55 input table dimension exceeded");
  EXPECT_EQ(failure_of({std::vector(101, 1.0)}), "55 input table dimension exceeded");
  EXPECT_EQ(failure_of({{1, missing}, {2, 3}}), "38 Mixed data type exists for data");
  EXPECT_EQ(failure_of({{1, -1}, {2, 3}}), "47 Invalid value specified in data values");
  EXPECT_THAT(failure_of({{46, 45}, {45, 45}}), testing::StartsWith("39 "));
  EXPECT_THAT(failure_of({{1e20, 1}, {1, 1}}), testing::StartsWith("39 "));
  EXPECT_EQ(failure_of({{30, 10, 20, 20}, {3, 7, 5, 5}, {3, 7, 5, 5}, {3, 7, 5, 5}, {3, 7, 5, 5}}),
            "55 Scaler reps of some node exceeds largest integer allowed.");
  EXPECT_EQ(failure_of({{1, 3, 10, 6}, {2, 3, 10, 7}, {1, 6, 14, 12}, {0, 1, 9, 11}}),
            "55 key array dimension exceeded");  // 1005 nodes, with room for 960
  EXPECT_EQ(failure_of({{9, 2, 7, 4, 8, 3, 6}, {3, 8, 4, 9, 2, 7, 5}, {5, 6, 9, 2, 4, 8, 3}}),
            "55 stp array dimension exceeded");
}

}  // namespace
}  // namespace durvomat
