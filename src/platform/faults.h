// The seam through which tests make the system refuse memory, fail writes and keep to one folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace durvomat {

struct fault_plan {
  // sys_alloc refuses whatever would take the bytes that it has handed out beyond this.
  std::size_t memory_limit = std::numeric_limits<std::size_t>::max();
  // When positive: the n-th allocation from now is refused, and `refusals` - 1 more after it.
  std::int64_t failing_allocation = 0;
  std::int64_t refusals = 1;
  // When positive: the n-th write, flush or close of a file from now fails as on a full disk.
  std::int64_t failing_write = 0;
  // When positive: a write to a temporary file that would end past this many bytes of it fails as
  // on a full disk, while the bytes before it can still be written.
  std::int64_t temporary_file_room = 0;
  // sys_path makes every name that of an entry of the current directory, and that never changes.
  bool confined = false;
};

inline constinit fault_plan sys_faults;

}  // namespace durvomat
