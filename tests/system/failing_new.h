// The tests of this folder replace `new`, to reach the library's own allocations (texts, messages,
// small lists), which the store does not count.
#pragma once

#include <cstdint>

// When positive: the n-th `new` from now fails, and so does every later one.
inline std::int64_t failing_new = 0;
