// Counted memory. When the system refuses a request, first the string table and then one column
// after another moves to the paging file; error 46 comes only when nothing is left to move.
//
// So any counted allocation may page a column out: hold no pointer into a column across one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace durvomat {

// Not cleared. No bytes give a null block. A refusal is error 46, or mem_refusal when the paging or
// the error itself finds no room.
void* mem_alloc(std::size_t bytes);

// A refused request, for the entry point to report as error 46; it needs no memory of its own.
struct mem_refusal : std::bad_alloc {
  mem_refusal(std::size_t bytes, std::int64_t bytes_in_use) noexcept
      : requested(bytes), in_use(bytes_in_use) {}

  std::size_t requested;
  std::int64_t in_use;  // bytes, when it was refused
};

void mem_free(void* block, std::size_t bytes) noexcept;

// Whether the system would give that much now, without any paging.
bool mem_can_alloc(std::size_t bytes);

std::int64_t mem_bytes_in_use();

// How many requests of mem_alloc have failed so far: those that found no room, with error 46 or
// mem_refusal, and those whose paging failed, as on a full disk (errors 40 and 55).
std::int64_t mem_requests_failed();
std::int64_t mem_os_available();

// Temporary blocks: counted memory that lives no longer than one statement. They are listed, so
// that one that outlives it is found.
void* blk_alloc(std::size_t bytes);
void blk_free(void* block) noexcept;
int blk_outstanding();

// Whether a clean-up gives warning 300 for everything that it finds.
enum class leak_warnings { off, on };

void blk_release_all(leak_warnings warnings);

enum class lifetime { temporary, lasting };

template <class T, lifetime Lifetime>
struct counted_allocator {
  using value_type = T;
  using is_always_equal = std::true_type;
  template <class U>
  struct rebind {
    using other = counted_allocator<U, Lifetime>;
  };

  counted_allocator() = default;
  template <class U>
  counted_allocator(const counted_allocator<U, Lifetime>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    return static_cast<T*>(Lifetime == lifetime::temporary ? blk_alloc(bytes) : mem_alloc(bytes));
  }
  void deallocate(T* block, std::size_t n) noexcept {
    Lifetime == lifetime::temporary ? blk_free(block) : mem_free(block, n * sizeof(T));
  }
  bool operator==(const counted_allocator&) const = default;
};

// The working memory of a command. Never keep one from one statement to the next.
template <class T>
using scratch = std::vector<T, counted_allocator<T, lifetime::temporary>>;

// A table that the engine keeps between statements; it grows to any size.
template <class T>
using counted_table = std::vector<T, counted_allocator<T, lifetime::lasting>>;

// Gives a table the room that pushing entries onto it one by one, until it holds n, would have.
template <class T>
void tbl_grow_as_pushed(counted_table<T>& table, std::size_t n) {
  std::size_t capacity = table.capacity();
  if (n <= capacity) return;
  while (capacity < n) capacity = capacity == 0 ? 1 : 2 * capacity;
  table.reserve(capacity);
}

// A base for records that `new` takes from counted memory.
struct counted_record {
  static void* operator new(std::size_t bytes) { return mem_alloc(bytes); }
  static void operator delete(void* block, std::size_t bytes) { mem_free(block, bytes); }
};

}  // namespace durvomat
