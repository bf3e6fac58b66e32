// Raw memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace durvomat {

// A block of `bytes` > 0, or null when the system refuses it. It also refuses the last few
// megabytes of the address space, which leaves room for streams, texts and exceptions when columns
// have filled the rest.
void* sys_alloc(std::size_t bytes) noexcept;

void sys_free(void* block, std::size_t bytes) noexcept;

// The physical memory that is free, in bytes.
std::int64_t sys_available_memory();

}  // namespace durvomat
