// Every `new` of a few lines fails in its turn, those that report a failure too.
#include <cstdlib>

#include "durvomat.h"
#include "support/engine_test.h"
#include "system/failing_new.h"

namespace durvomat {
namespace {

using OutOfMemory = engine_test;

TEST_F(OutOfMemory, AtAnyPointGivesAStatusAndLosesNothing) {
  run("$a := 1; 'a text too long to be stored in place'");
  for (const char* line : {"$a[1.5]", "$a +", "$b := sum(cols($a)), $a", "w := $a", "%save s"}) {
    bool ran_out = true;
    for (int n = 1; ran_out; ++n) {
      failing_new = n;
      char* status = CallStatEngine(line);
      ran_out = failing_new == 1;
      failing_new = 0;
      EXPECT_THAT(status, testing::AnyOf(success, HasSubstr("FAIL|"))) << line;
      std::free(status);
      ASSERT_EQ(text_of("$a"), "1; a text too long to be stored in place") << line;
    }
  }
}

}  // namespace
}  // namespace durvomat
