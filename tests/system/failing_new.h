// The tests of this folder replace `new`, to reach the library's own allocations (texts, messages,
// small lists), which the store does not count.
#pragma once

#include <cstdint>

// When positive: the n-th `new` from now fails, and so does every later one.
inline std::int64_t failing_new = 0;

// Makes one `new` fail: the n-th after the store is next refused memory (sys_faults.refusals
// falls).
void fail_new_after_refusal(std::int64_t n);
