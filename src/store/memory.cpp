#include "store/memory.h"

#include <new>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/memory.h"
#include "store/strings.h"
#include "store/vector.h"

namespace durvomat {
namespace {

// The header in front of every temporary block.
struct alignas(std::max_align_t) temp_block {
  temp_block* newer;
  temp_block* older;
  std::size_t size;
};

constinit struct {
  std::int64_t bytes_in_use = 0;
  std::int64_t requests_failed = 0;
  temp_block* newest_block = nullptr;
} memory;

// Small blocks that are freed wait for the next request of their size, which spares the system's
// allocator the records of the many scalars that a loop makes and drops. They count as free, and go
// back to the system before anything is paged out.
struct kept_block {
  kept_block* next;
};

constexpr std::size_t kept_step = 8, kept_sizes = 32, kept_per_size = 64;

constinit struct {
  kept_block* first[kept_sizes] = {};
  std::size_t count[kept_sizes] = {};
} kept;

// The list for blocks of that size; kept_sizes when they are not kept.
std::size_t kept_list(std::size_t bytes) {
  return bytes % kept_step == 0 && bytes <= kept_step * kept_sizes ? bytes / kept_step - 1
                                                                   : kept_sizes;
}

void* take_kept(std::size_t bytes) {
  const std::size_t list = kept_list(bytes);
  if (list == kept_sizes || !kept.first[list]) return nullptr;
  --kept.count[list];
  return std::exchange(kept.first[list], kept.first[list]->next);
}

bool keep(void* block, std::size_t bytes) {
  const std::size_t list = kept_list(bytes);
  if (list == kept_sizes || kept.count[list] == kept_per_size) return false;
  ++kept.count[list];
  kept.first[list] = new (block) kept_block{kept.first[list]};
  return true;
}

// Whether there were any.
bool release_kept() noexcept {
  bool released = false;
  for (std::size_t list = 0; list < kept_sizes; ++list) {
    while (kept_block* block = kept.first[list]) {
      kept.first[list] = block->next;
      sys_free(block, (list + 1) * kept_step);
      released = true;
    }
    kept.count[list] = 0;
  }
  return released;
}

bool make_room(std::size_t bytes) {
  if (release_kept()) return true;
  if (chs_page_out()) return true;
  const vector_record* victim = vec_pick_victim(bytes);
  if (victim) vec_page_out(*victim);
  return victim != nullptr;
}

}  // namespace

void* mem_alloc(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = take_kept(bytes);
  while (!block && !(block = sys_alloc(bytes))) {
    try {
      if (!make_room(bytes)) err_raise(error_code::storage_limit, bytes, memory.bytes_in_use);
    } catch (const mem_refusal&) {
      ++memory.requests_failed;
      throw;  // a request of the paging itself
    } catch (const std::bad_alloc&) {
      ++memory.requests_failed;
      throw mem_refusal(bytes, memory.bytes_in_use);
    } catch (...) {
      ++memory.requests_failed;  // error 46, or what the paging met, such as a full disk
      throw;
    }
  }
  memory.bytes_in_use += bytes;
  return block;
}

void mem_free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (!keep(block, bytes)) sys_free(block, bytes);
  memory.bytes_in_use -= bytes;
}

bool mem_can_alloc(std::size_t bytes) {
  void* block = sys_alloc(bytes);
  if (!block && release_kept()) block = sys_alloc(bytes);
  if (block) sys_free(block, bytes);
  return block != nullptr;
}

std::int64_t mem_bytes_in_use() { return memory.bytes_in_use; }

std::int64_t mem_requests_failed() { return memory.requests_failed; }

std::int64_t mem_os_available() { return sys_available_memory(); }

void* blk_alloc(std::size_t bytes) {
  void* room = mem_alloc(sizeof(temp_block) + bytes);
  auto* header = new (room) temp_block{nullptr, memory.newest_block, bytes};
  if (header->older) header->older->newer = header;
  memory.newest_block = header;
  return header + 1;
}

void blk_free(void* block) noexcept {
  temp_block* header = static_cast<temp_block*>(block) - 1;
  (header->newer ? header->newer->older : memory.newest_block) = header->older;
  if (header->older) header->older->newer = header->newer;
  mem_free(header, sizeof(temp_block) + header->size);
}

int blk_outstanding() {
  int count = 0;
  for (const temp_block* block = memory.newest_block; block; block = block->older) ++count;
  return count;
}

void blk_release_all(leak_warnings warnings) {
  while (temp_block* header = memory.newest_block) {
    if (warnings == leak_warnings::on) {
      err_raise(warning_code::general, "unreleased block size:" + std::to_string(header->size));
    }
    blk_free(header + 1);
  }
}

}  // namespace durvomat
