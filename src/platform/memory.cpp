/*
 * Hands out malloc blocks while keeping a count of the bytes held. Beyond the level known to be
 * safe, sys_alloc maps and unmaps a trial block of the reserve's size, and gives the new block
 * back if that fails. sys_free must get the same size as sys_alloc did, or the count drifts.
 */
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/faults.h"

namespace durvomat {
namespace {

constexpr std::size_t reserve_bytes = std::size_t{4} << 20;
constexpr std::size_t bytes_between_probes = std::size_t{256} << 10;

constinit struct {
  std::size_t held = 0;
  std::size_t known_safe = 0;  // holding this much has been seen to leave the reserve free
} heap;

bool refused_by_plan(std::size_t bytes) {
  fault_plan& plan = sys_faults;
  // With failing_allocation 2 and refusals 3, the first call passes this test and the next three
  // are refused.
  if (plan.failing_allocation > 0 && --plan.failing_allocation == 0) {
    if (--plan.refusals > 0) plan.failing_allocation = 1;
    return true;
  }
  // The first test keeps the subtraction from wrapping below zero.
  return bytes > plan.memory_limit || heap.held > plan.memory_limit - bytes;
}

bool reserve_is_free() {
  void* probe =
      mmap(nullptr, reserve_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return probe != MAP_FAILED && munmap(probe, reserve_bytes) == 0;
}

}  // namespace

void* sys_alloc(std::size_t bytes) noexcept {
  if (refused_by_plan(bytes)) return nullptr;
  void* block = std::malloc(bytes);
  if (!block) return nullptr;
  if (heap.held + bytes > heap.known_safe) {
    if (!reserve_is_free()) {
      std::free(block);
      return nullptr;
    }
    heap.known_safe = heap.held + bytes + bytes_between_probes;
  }
  heap.held += bytes;
  return block;
}

void sys_free(void* block, std::size_t bytes) noexcept {
  std::free(block);
  heap.held -= bytes;
}

std::int64_t sys_available_memory() {
  return std::int64_t{sysconf(_SC_AVPHYS_PAGES)} * sysconf(_SC_PAGESIZE);
}

}  // namespace durvomat
