// The library's own allocations (texts, messages, small lists) can fail too, outside the store's
// counted memory.
#include <cstdlib>
#include <new>

#include "durvomat.h"
#include "support/engine_test.h"

namespace {

// When positive: the n-th `new` from now fails, and so does every later one.
int failing_new = 0;

}  // namespace

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (failing_new == 1) return nullptr;
  if (failing_new > 1) --failing_new;
  return std::malloc(bytes > 0 ? bytes : 1);
}

void* operator new(std::size_t bytes) {
  if (void* block = operator new(bytes, std::nothrow)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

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
