/*
 * Replaces the global `new` and `delete` with malloc and free, plus two ways to fail. failing_new
 * counts down to 1 and stays there, so every later call fails too; after_refusal fails a single
 * call and disarms itself on reaching 0.
 */
#include "system/failing_new.h"

#include <cstdlib>
#include <new>

#include "platform/faults.h"

namespace {

struct {
  std::int64_t countdown = 0;
  std::int64_t refusals = 0;  // those of the plan when it was armed
} after_refusal;

bool fails_after_refusal() {
  // Calls made before the refusals fall below their armed value are not counted.
  if (after_refusal.countdown == 0 || durvomat::sys_faults.refusals >= after_refusal.refusals) {
    return false;
  }
  return --after_refusal.countdown == 0;
}

}  // namespace

void fail_new_after_refusal(std::int64_t n) { after_refusal = {n, durvomat::sys_faults.refusals}; }

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (failing_new == 1 || fails_after_refusal()) return nullptr;
  if (failing_new > 1) --failing_new;
  // malloc(0) may return null, which would pass for a failure.
  return std::malloc(bytes > 0 ? bytes : 1);
}

void* operator new(std::size_t bytes) {
  if (void* block = operator new(bytes, std::nothrow)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
