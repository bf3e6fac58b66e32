/*
 * Checks the cf command, which computes and draws autocorrelations, partial autocorrelations
 * (partial=1, or 2 for both) and cross-correlations (partial=3). Numbers requested with data=1 are
 * compared with R or with hand-worked fractions. Plots are compared as text, after in_ascii has
 * turned the drawing bytes into plain characters.
 */
#include <algorithm>
#include <cmath>

#include "support/engine_test.h"

namespace durvomat {
namespace {

using Cf = engine_test;

// The drawing characters as plain ones.
std::string in_ascii(std::string text) {
  // Each literal is a pair: the byte to find, then its replacement. The replacement must not be a
  // hexadecimal digit, as the \x escape would swallow it.
  for (const char* pair : {"\xDD#", "\xC5+", "\xC4-", "\xC3|"}) {
    std::ranges::replace(text, pair[0], pair[1]);
  }
  return text;
}

TEST_F(Cf, AgreesWithR) {
  load("LakeHuron");
  load("BJsales");
  // R: acf and pacf of LakeHuron, whose mean is large against its spread.
  EXPECT_CELLS("cf(LakeHuron, partial=2, maxlag=3, data=1)",
               {{0.831911, 0.831911}, {0.609937, -0.266752}, {0.458251, 0.130754}}, 2e-5);
  // Partial correlations start at lag 1 whatever minlag says, so two rows come back here.
  EXPECT_CELLS("cf(LakeHuron, partial=1, minlag=2, maxlag=2, data=1)", {{0.831911}, {-0.266752}},
               2e-5);
  // f=1 divides the value at lag k by sqrt(1 - k / (n - 1)), with n = 98 for this series.
  EXPECT_CELLS("cf(LakeHuron, minlag=3, maxlag=3, f=1, data=1)",
               {{0.458251 / std::sqrt(1 - 3 / 97.0)}}, 2e-5);
  // R: ccf(BJsales.lead, BJsales, 2)
  EXPECT_CELLS("cf(BJsales, partial=3, maxlag=2, data=1)",
               {{0.940201}, {0.948271}, {0.951303}, {0.926860}, {0.901034}});
}

TEST_F(Cf, ChoosesTheLags) {
  EXPECT_EQ(eval("cf(1;;100, data=1)").size(), 70u);
  EXPECT_EQ(eval("cf(1;;50, data=1)").size(), 49u);
  // A cross-correlation runs over negative and positive lags, and 61 rows are lags -30 to 30.
  EXPECT_EQ(eval("cf(((1;;50),(1;;50)), partial=3, data=1)").size(), 61u);
  EXPECT_EQ(error_of("cf(1;;50, partial=3, minlag=2)"), 27);
  EXPECT_EQ(error_of("cf(1;;50, minlag=5, maxlag=4)"), 27);
}

TEST_F(Cf, ThinDataGiveZerosOrMissingValues) {
  set("$x", {{1, 7}, {missing, 7}, {2, 7}, {6, 7}});  // deviations -2, 0, -1, 3
  // The squares of the deviations sum to 14. Lag 2 has the products -2 * -1 and 0 * 3, giving 2 /
  // 14, and lag 3 has only -2 * 3. The constant second column gives zeros instead of a division by
  // zero.
  EXPECT_CELLS("cf($x, minlag=2, data=1)", {{2 / 14.0, 0}, {-6 / 14.0, 0}, {0, 0}});
  // Three values are present, so the divisor is sqrt(1 - 1 / 2) at lag 1 but 0 at lag 2, from
  // where the result is missing.
  EXPECT_CELLS("cf($x, partial=1, f=1, data=1)",
               {{-3 / 14.0 * std::sqrt(2), 0}, {missing, 0}, {missing, 0}});
  EXPECT_EQ(run("cf($x, column=2, partial=2)\ncf($x, partial=3)\ncf($x, column=1, partial=3)"), "");
  EXPECT_THAT(run("cf($x, column=1, f=1)"), testing::EndsWith("is from 1 to 2\n"));
  EXPECT_EQ(error_of("cf((1;'a'))"), 20);
}

TEST_F(Cf, DrawsTheCorrelogram) {
  load("lh");
  // R: acf(lh) is 0.58 0.18 -0.14 -0.17 -0.15 -0.02 -0.02 0.00 -0.14 -0.15; 2 / sqrt(48) is 0.29.
  EXPECT_EQ(in_ascii(run("cf(lh, maxlag=10, height=11, title='Hormone')")),
            "\nHormone\n\n"
            "acf   lh\n"
            "    0.6+ #         \n"
            "       | #         \n"
            "    0.4+ #         \n"
            "       | #         \n"
            "    0.2+ ##--------\n"
            "       | ##        \n"
            "      0+ ---------+\n"
            "       |   ###   ##\n"
            "   -0.2+ ---#-----#\n"
            "The lag time is from 1 to 10\n");
  // A width of 10 splits 25 lags into blocks of 10, 10 and 5, each with its own closing line.
  const std::string blocks = run("cf(lh, maxlag=25, width=10, ymin=-1, ymax=1)");
  for (const char* part : {"     -1\xC5", "from 1 to 10\n", "from 11 to 20\n", "from 21 to 25\n"}) {
    EXPECT_THAT(blocks, HasSubstr(part));
  }
  // In a cross-correlation the character 0 on the axis marks lag 0, here the middle of five lags.
  EXPECT_THAT(in_ascii(run("cf((lh, lh), partial=3, maxlag=2)")),
              testing::AllOf(HasSubstr("ccf   lh vs lh\n"), HasSubstr("      0+ --0--\n")));
}

TEST_F(Cf, RoundingAddsNoStepToTheAxis) {
  load("LakeHuron");
  // R: the partial autocorrelations run from -0.27 to 0.83.
  EXPECT_THAT(in_ascii(run("cf(LakeHuron, partial=1, maxlag=10)")),
              testing::AllOf(HasSubstr("level\n    0.8+"), Not(HasSubstr("-0.6+"))));
}

}  // namespace
}  // namespace durvomat
