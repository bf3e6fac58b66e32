/*
 * Checks the cbet command, which compares two proportions in a 2 by 2 table of counts. With test=1
 * it gives the exact conditional binomial p-value, with test=2 Upton's chi-squared, and with
 * neither it may give both. The tests cover agreement with R, the limits of the exact test and the
 * refused tables.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Cbet = engine_test;

// ToothGrowth, len > 20 by supp. R: the sum of outer(dbinom, dbinom) over the extreme tables, with
// a prior integrated against dbeta; chisq.test(correct = FALSE) times 59 / 60.
TEST_F(Cbet, AgreesWithR) {
  set("$t", {{18, 12}, {10, 20}});
  EXPECT_CELLS("cbet($t, data=1)", {{missing, 0.051367271}, {4.21428571, 0.04008494}}, 1e-7);
  // Both rows hold 30 counts, so the extreme tables are symmetric and one tail is half of
  // 0.051367271.
  EXPECT_CELLS("cbet($t, test=1, data=1, tail=1)", {{0.025683635}}, 1e-7);
  EXPECT_CELLS("cbet($t, test=1, data=1, case=1)", {{0.049559381}}, 1e-7);
  EXPECT_CELLS("cbet($t, test=1, data=1, case=3, theta=0.3)", {{0.03378429}}, 1e-7);
  // The prior 0.38 pools theta with the data: (0.25 * 40 + 28) / (40 + 60), where 28 is the total
  // of the first column.
  EXPECT_EQ(run("cbet($t, case=2, theta=0.25, nsam=40)"),
            "Conditional Binomial with prior 0.38 from sample size 40,2 tail p-value : 0.044441\n"
            "Upton's Chi-Squared : 4.21428571, p-value : 0.04008494\n\n");
  EXPECT_CELLS("cbet(((4000,4000);(4120,3880)), test=1, data=1)", {{0.058798254}}, 1e-7);
}

TEST_F(Cbet, EdgesOfTheExactTest) {
  // Counts a hair from a whole number are taken as that number, while 1.9 is cut to 1. The table
  // is then 3, 1, 1, 3, whose statistic is 64 * 7 / 256 = 1.75.
  EXPECT_CELLS("cbet(((2.9996,1);(1.9,3.0004)), test=2, data=1)", {{1.75, any}});
  EXPECT_CELLS("cbet(((3,1);(1,3)), test=1, case=3, theta=1, data=1)", {{0}});
  EXPECT_CELLS("cbet(((0,4);(4,0)), test=1, tail=1, data=1)", {{1}});
  // Left to choose, the command returns two rows here, but only one when the smallest cell is 76
  // or when a cell reaches 2501.
  EXPECT_EQ(eval("cbet(((75,150);(1500,2500)), data=1)").size(), 2u);
  EXPECT_EQ(eval("cbet(((76,76);(76,76)), data=1)").size(), 1u);
  EXPECT_EQ(eval("cbet(((1,2501);(1,1)), data=1)").size(), 1u);
}

TEST_F(Cbet, RefusesBadRequests) {
  set("$t", {{3, 1}, {1, 3}});
  // Rows of 8000 passed above; rows of 9001 and 18000 are too large here.
  const std::pair<const char*, int> cases[] = {
      {"cbet((1,2,3,4))", 55},
      {"cbet($t, case=3)", 27},
      {"cbet($t, case=2, theta=0.5)", 18},
      {"cbet($t, case=1, theta=0.5)", 25},
      {"cbet(((1,2);(3,?)))", 47},
      {"cbet(((1,2);(3,-1)))", 39},
      {"cbet(((9000,9000);(3,1)))", 51},
      {"cbet(((9000,1);(1,9000)))", 51},
      {"cbet(((0,0);(3,1)))", 55},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(line), error) << line;
}

}  // namespace
}  // namespace durvomat
