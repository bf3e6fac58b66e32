/*
 * Three commands must refuse a grouping column with 8000 distinct values, here the row numbers 1
 * to 16000 modulo 8000, with the same message.
 */
#include "support/engine_test.h"

namespace durvomat {
namespace {

using LevelLimit = engine_test;

TEST_F(LevelLimit, AMeasurementMistakenForAGroupingIsRefused) {
  run("$i := 1;;16000\n$d := $i, 1, modula($i, 8000), sine($i)");
  for (const char* line : {"tabulate($d, ycolumns=1, xcolumns=3)", "km($d, group=3)",
                           "discrim($d, column=4, group=3)"}) {
    EXPECT_EQ(call(line), "|FAIL|39|Entries out of range, too many levels|!") << line;
  }
}

}  // namespace
}  // namespace durvomat
