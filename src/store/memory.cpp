#include "store/memory.h"

#include <new>
#include <string>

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
  temp_block* newest_block = nullptr;
} memory;

bool make_room(std::size_t bytes) {
  if (chs_page_out()) return true;
  const vector_record* victim = vec_pick_victim(bytes);
  if (victim) vec_page_out(*victim);
  return victim != nullptr;
}

}  // namespace

void* mem_alloc(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = nullptr;
  while (!(block = sys_alloc(bytes))) {
    try {
      if (!make_room(bytes)) err_raise(error_code::storage_limit, bytes, memory.bytes_in_use);
    } catch (const mem_refusal&) {
      throw;  // a request of the paging itself
    } catch (const std::bad_alloc&) {
      throw mem_refusal(bytes, memory.bytes_in_use);
    }
  }
  memory.bytes_in_use += bytes;
  return block;
}

void mem_free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  sys_free(block, bytes);
  memory.bytes_in_use -= bytes;
}

bool mem_can_alloc(std::size_t bytes) {
  void* block = sys_alloc(bytes);
  if (block) sys_free(block, bytes);
  return block != nullptr;
}

std::int64_t mem_bytes_in_use() { return memory.bytes_in_use; }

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
