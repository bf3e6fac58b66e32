// Every `new` of a few lines fails in its turn, those that report a failure too.
#include <cstdlib>

#include "durvomat.h"
#include "platform/faults.h"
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

// The store knows the size of a request that it refuses, and tells it even when the report, or the
// paging before it, finds no room for a text of its own.
TEST_F(OutOfMemory, ARefusedRequestIsReportedWithItsSize) {
  run("$a := 1; 'a text too long to be stored in place'");
  const auto refused = [](std::int64_t failing_new_after) {
    sys_faults = {.failing_allocation = 1, .refusals = std::int64_t{1} << 60};
    fail_new_after_refusal(failing_new_after);
    char* status = CallStatEngine("$b := 1;;5000");
    sys_faults = {};
    fail_new_after_refusal(0);
    std::string text = status;
    std::free(status);
    return text;
  };
  refused(0);  // moves the texts and $a to the paging file, once
  const std::string alone = refused(0);
  EXPECT_THAT(alone, testing::MatchesRegex("\\|FAIL\\|46\\|Storage limit exceeded - [1-9][0-9]* "
                                           "required and [0-9]+ used\\|!"));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(refused(n), alone) << n;
  EXPECT_EQ(text_of("$a"), "1; a text too long to be stored in place");
}

}  // namespace
}  // namespace durvomat
