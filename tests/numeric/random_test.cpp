/*
 * Checks the random number commands and the generator beneath them. Seeded calls are held to exact
 * streams, while large samples are held to the mean and variance of their distribution. Further
 * tests cover extreme parameters, the result's shape, shuffling of chosen columns and the error
 * codes for bad arguments. The helper column runs an expression and takes one column of its
 * result, counting from 0.
 */
#include "numeric/random.h"

#include <algorithm>
#include <cmath>

#include "support/engine_test.h"

namespace durvomat {
namespace {

class Random : public engine_test {
 protected:
  static std::vector<double> column(const std::string& expression, int j = 0) {
    std::vector<double> cells;
    for (const auto& row : eval(expression)) cells.push_back(row.at(j));
    return cells;
  }
};

TEST_F(Random, TheStepWrapsToThirtyOneBits) {
  EXPECT_EQ(rnd_lcg_next(0), 453816691U);
  // 2^31 - 1 is -1 modulo 2^31, so the step gives 453816691 - 452807053 = 1009638. The next input
  // differs only in its top bit, which must not matter.
  EXPECT_EQ(rnd_lcg_next(2147483647), 1009638U);
  EXPECT_EQ(rnd_lcg_next(4294967295), 1009638U);
}

// From a separate Python script of the same methods, in exact integers and doubles.
TEST_F(Random, ASeedAlwaysGivesTheSameNumbers) {
  set("$size", {{3}, {2}});
  // Draws fill the first column before the second. Seed 7 steps to state 1475982414, which is
  // 0.6873079 of 2^31, and then to 1628782185, which is 0.7584608, the cell below.
  EXPECT_CELLS("urandom($size, seed=7)",
               {{.6873079, .2849573}, {.7584608, .4823974}, {.9555972, .388635}}, 2e-7);
  EXPECT_CELLS("nrandom($size, seed=7)",
               {{.6451208, -.3930451}, {-.3860535, 1.0954403}, {-.3960422, .3468571}}, 2e-7);
  // At this small mean each count is the first whose cumulative probability reaches the uniform:
  // 0.687 lies between 0.647 for 3 and 0.815 for 4, giving 4.
  EXPECT_CELLS("prandom($size, seed=7, lambda=3)", {{4, 2}, {4, 3}, {6, 2}});
  EXPECT_CELLS("prandom($size, seed=7, lambda=60)", {{65, 57}, {57, 68}, {57, 63}});
  EXPECT_CELLS("brandom($size, seed=7, n=10, p=0.5)", {{5, 5}, {3, 5}, {5, 4}});
  EXPECT_CELLS("brandom($size, seed=7, n=100, p=0.25)", {{20, 31}, {23, 31}, {17, 18}});
  set("$x", {{1}, {2}, {3}, {4}, {5}, {6}});
  EXPECT_CELLS("srandom($x, seed=7)", {{1}, {5}, {6}, {4}, {2}, {3}});
  // Without a seed the stream starts from state 0, even after the seeded calls above.
  EXPECT_CELLS("urandom(1)", {{453816691 / 0x1p31}}, 1e-7);
}

// The stream written out from the generator's definition: state = (452807053 state + 453816691)
// modulo 2^31, uniform = state / 2^31. The width maximum - minimum is held in a 4-byte real before
// it scales the uniform, and each cell is one too; no cell lies above the maximum. The width
// 1000000.05 is held as 1000000.0625, and state 2147483645, the 20th from seed 15540601, would
// give 0.0611.
TEST_F(Random, UniformCellsFollowTheStreamInFourByteReals) {
  const struct {
    std::string minimum, maximum, seed;
  } cases[] = {
      {"0.3", "1.7", "3"}, {"-2.1", "0.001", "11"}, {"0", "1", "0"}, {"-1e6", "0.05", "15540601"}};
  for (const auto& c : cases) {
    const std::string line =
        "urandom(2000, minimum=" + c.minimum + ", maximum=" + c.maximum + ", seed=" + c.seed + ")";
    const float minimum = std::stof(c.minimum), maximum = std::stof(c.maximum);
    const float width = maximum - minimum;
    auto state = static_cast<std::uint32_t>(std::stoul(c.seed));
    std::vector<double> expected;
    for (int i = 0; i < 2000; ++i) {
      // The product may wrap at 2^32 without harm, since 2^31 divides 2^32 and the mask keeps the
      // low 31 bits.
      state = (452807053U * state + 453816691U) & 0x7fffffffU;
      // The sum is formed in double and rounded to float once, and only then capped. Rounding at
      // another point could change last digits, which the exact comparison below would show.
      expected.push_back(
          std::min(static_cast<float>(minimum + double{width} * (state / 2147483648.0)), maximum));
    }
    EXPECT_EQ(column(line), expected) << line;
  }
}

TEST_F(Random, EachColumnHasTheMomentsOfItsDistribution) {
  constexpr double n = 30000;
  set("$size", {{n}, {2}});
  set("$a", {{1, 4}});
  set("$b", {{7, 40}});
  set("$p", {{0.5, 0.2}});
  // The uniform's figures are (a + b) / 2 and (b - a)^2 / 12, so 1 to 7 gives 4 and 36 / 12 = 3.
  // The binomial's are np and np(1 - p), so 40 and 0.2 give 8 and 6.4.
  const struct {
    std::string command;
    double mean[2], variance[2];
  } cases[] = {
      {"urandom($size, minimum=$a, maximum=$b)", {4, 22}, {3, 108}},
      {"nrandom($size, mean=$b, sd=$a)", {7, 40}, {1, 16}},
      {"prandom($size, lambda=$b)", {7, 40}, {7, 40}},
      {"brandom($size, n=$b, p=$p)", {3.5, 8}, {1.75, 6.4}},
  };
  for (const auto& c : cases) {
    for (const int j : {0, 1}) {
      double sum = 0, squares = 0;
      for (const double x : column(c.command, j)) {
        sum += x - c.mean[j];
        // Deviations are taken from the known mean, not the sample's, so the sum is divided by n
        // rather than n - 1.
        squares += (x - c.mean[j]) * (x - c.mean[j]);
      }
      // Allows four standard errors of the mean: for variance 3 that is 4 * sqrt(3 / 30000) =
      // 0.04.
      EXPECT_NEAR(sum / n, 0, 4 * std::sqrt(c.variance[j] / n)) << c.command << j;
      EXPECT_NEAR(squares / n / c.variance[j], 1, 0.05) << c.command << j;
    }
  }
}

TEST_F(Random, ExtremeDrawsStaySound) {
  // The first uniform of this seed is just below 1; R's qpois of it is 85.
  EXPECT_CELLS("prandom(1, lambda=50, seed=20672)", {{85}});

  // The first state steps to 0, a uniform of exactly 0, and then to rnd_lcg_next(0). Equal results
  // mean that rnd_normal discards this pair and starts again from the state after it.
  rnd_state before_zero = 1710512385, after_the_pair = rnd_lcg_next(0);
  ASSERT_EQ(rnd_lcg_next(before_zero), 0U);
  EXPECT_EQ(rnd_normal(before_zero), rnd_normal(after_the_pair));

  EXPECT_CELLS("prandom(2, lambda=0)", {{0}, {0}});
  // A negative n counts as no trials and is not an error.
  EXPECT_CELLS("brandom(2, n=-1e20, p=0.5)", {{0}, {0}});
  // The standard deviation is only about 22361, tiny beside the mean of 1e9. This n still fits a
  // signed 32-bit integer; 3e9, which does not, is refused in the last test.
  EXPECT_CELLS("brandom(1, n=2e9, p=0.5)", {{1e9}}, 1e-3);
  // These are the first two normals of seed 7 from above: 3e29 * 1.6451208 is beyond the range,
  // while the second cell stays within it.
  EXPECT_CELLS("nrandom(2, mean=3e29, sd=3e29, seed=7)", {{missing}, {3e29 * (1 - .3860535)}});
}

TEST_F(Random, TheArgumentGivesTheShape) {
  // Sizes are rounded to the nearest whole number, not cut off.
  EXPECT_EQ(eval("urandom(2.5)").size(), 3U);
  EXPECT_EQ(eval("urandom(2.4)").size(), 2U);
  set("$size", {{missing, 9}, {3, 9}});
  // A missing row count becomes 1 while the 3 still sets the columns, and the second column of
  // $size is ignored.
  EXPECT_CELLS("urandom($size)", {{any, any, any}});
}

TEST_F(Random, ShufflesOnlyTheListedColumns) {
  grid rows;
  for (double i = 1; i <= 50; ++i) rows.push_back({i, i});
  set("$x", rows);
  const std::vector<double> in_order = column("$x"), shuffled = column("srandom($x, column=2)", 1);
  EXPECT_EQ(column("srandom($x, column=2)", 0), in_order);
  // A fair shuffle of 50 distinct values leaves them in order with probability 1 / 50!, so
  // equality would mean that nothing was shuffled.
  EXPECT_NE(shuffled, in_order);
  EXPECT_TRUE(std::ranges::is_permutation(shuffled, in_order));
  EXPECT_EQ(cells_of("$x"), rows);
}

TEST_F(Random, RefusesBadArguments) {
  set("$size", {{2}, {3}});
  set("$two", {{1, 2}});
  // In the case with code 26, $size asks for three columns but $two supplies only two means. Code
  // 58 marks a required parameter left out, and 27 a value out of bounds.
  for (const auto& [line, code] : {std::pair{"urandom(0)", 0},
                                   {"urandom(32701)", 0},
                                   {"urandom(2, minimum=2, maximum=2)", 27},
                                   {"urandom(2, seed=-1)", 27},
                                   {"urandom(2, 3)", 49},
                                   {"urandom(2, sd=1)", 25},
                                   {"nrandom(2, sd=0)", 27},
                                   {"nrandom($size, mean=$two)", 26},
                                   {"prandom(2)", 58},
                                   {"prandom(2, lambda=-1)", 27},
                                   {"brandom(2, p=0.5)", 58},
                                   {"brandom(2, n=5)", 58},
                                   {"brandom(2, n=3e9, p=0.5)", 27},
                                   {"srandom($two, column=3)", 27},
                                   {"srandom($two, seed=2147483647)", 27}}) {
    EXPECT_EQ(error_of(line), code) << line;
  }
}

}  // namespace
}  // namespace durvomat
