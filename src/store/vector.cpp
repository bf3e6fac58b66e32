/*
 * Creates, shares out, copies and pages the columns, which one table lists by slot. vec_read and
 * vec_write work directly on a block where they can; otherwise they go through vec_read_bytes and
 * vec_write_bytes, which check the request and then use the blocks or the paging file.
 * vec_pick_victim chooses a resident vector and vec_page_out moves it. Its extent is kept until
 * the vector is released, so one that has come back and was not changed can leave again without
 * being written.
 */
#include "store/vector.h"

#include <cstring>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/module_state.h"
#include "store/paging.h"

namespace durvomat {
namespace {

struct vector_directory {
  counted_table<vector_record*> live;
};

counted_table<vector_record*>& live_vectors() { return module_state<vector_directory>().live; }

std::size_t storage_bytes(const vector_record& v) {
  return std::size_t(v.length) * vec_elem_size(v.type);
}

std::size_t full_block_bytes(const vector_record& v) {
  return std::size_t{vec_block_length} * vec_elem_size(v.type);
}

// Rounds up: 4000 elements take one block, 4001 take two. The length must be at least 1, which
// vec_new ensures.
int block_count(const vector_record& v) { return (v.length - 1) / vec_block_length + 1; }

// The last block holds only the rest: 9000 floats are 36000 bytes, in blocks of 16000, 16000 and
// 4000.
std::size_t block_bytes(const vector_record& v, int block) {
  return std::min(full_block_bytes(v), storage_bytes(v) - block * full_block_bytes(v));
}

bool has_extent(const vector_record& v) { return v.disk_offset >= 0; }

bool has_own_block(const vector_record& v) { return v.blocks[0] == v.own_block; }

// The own block is part of the record and goes with it. Other pointers are nulled as they are
// given back, so a paged-out vector keeps no stale address.
void free_blocks(const vector_record& v) noexcept {
  if (has_own_block(v)) return;
  for (int b = 0; b < block_count(v); ++b) {
    mem_free(std::exchange(v.blocks[b], nullptr), block_bytes(v, b));
  }
}

void mem_free_vector(const vector_record* v) noexcept {
  if (has_extent(*v)) pag_release(v->disk_offset, storage_bytes(*v));
  free_blocks(*v);
  delete v;
}

[[noreturn]] void misuse(std::string_view what, const vector_record& v) {
  err_raise(error_code::internal, std::string(what) + " (row:" + std::to_string(v.length) +
                                      " type:" + std::to_string(int(v.type)) + ')');
}

void vec_check_index(const vector_record& v, std::int64_t i) {
  if (i >= 1 && i <= v.length) return;
  err_raise(error_code::internal, "Access violation type(" + std::to_string(int(v.type)) +
                                      ") vec[" + std::to_string(v.length) + "] - " +
                                      std::to_string(i));
}

// Checks a run of n > 0 elements.
void check_run(const vector_record& v, element_type type, int first, std::size_t n) {
  vec_check_index(v, first);
  // Added in 64 bits, so that a run far past the end is caught and does not wrap round to a valid
  // index.
  vec_check_index(v, first + std::int64_t(n) - 1);
  if (v.type != type) err_raise(error_code::internal, "Wrong data type");
}

// Whether the elements are in memory. A paged-out vector of one block comes back when there is
// room.
bool make_resident(const vector_record& v) {
  if (!v.paged_out) return true;
  const std::size_t bytes = storage_bytes(v);
  // A longer vector stays in the paging file once it is there, and its runs are read and written
  // in place.
  if (v.length > vec_block_length || !mem_can_alloc(bytes)) return false;
  // paged_out is cleared only after the read: until then vec_pick_victim passes over this vector,
  // and after a failure the extent still counts as its contents.
  v.blocks[0] = static_cast<std::byte*>(mem_alloc(bytes));
  try {
    pag_read(v.disk_offset, {v.blocks[0], bytes});
  } catch (...) {
    free_blocks(v);
    throw;
  }
  v.paged_out = false;
  return true;
}

// Calls move(piece of a block, bytes before that piece) over `bytes` bytes of a resident vector.
void each_piece(const vector_record& v, std::size_t start, std::size_t bytes, auto move) {
  const std::size_t block = full_block_bytes(v);
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t within = (start + done) % block;
    const std::size_t size = std::min(bytes - done, block - within);
    move(std::span(v.blocks[(start + done) / block] + within, size), done);
    done += size;
  }
}

}  // namespace

std::span<vector_record* const> vec_table() { return live_vectors(); }

void vec_expect(std::size_t vectors) { tbl_grow_as_pushed(live_vectors(), vectors); }

void vec_too_long() {
  err_raise(error_code::out_of_range, "at most " + std::to_string(max_rows) + " elements");
}

vector_ptr vec_new(int n, element_type type) {
  if (n < 1) return nullptr;
  if (n > max_rows) vec_too_long();
  counted_table<vector_record*>& live = live_vectors();
  if (live.size() == max_vectors) err_raise(error_code::out_of_range, "too many vectors");

  // Listed last, so that a half-built vector is never picked for paging.
  std::unique_ptr<vector_record, decltype(&mem_free_vector)> v(new vector_record, mem_free_vector);
  // Length and type come first because every block size follows from them, also in the deleter,
  // which gives back the blocks obtained so far if a later step throws.
  v->length = n;
  v->type =
      type == element_type::real && val_settings.double_precision ? element_type::real8 : type;
  if (storage_bytes(*v) <= sizeof v->own_block) v->blocks[0] = v->own_block;
  for (int b = 0; b < block_count(*v) && !has_own_block(*v); ++b) {
    v->blocks[b] = static_cast<std::byte*>(mem_alloc(block_bytes(*v, b)));
    std::memset(v->blocks[b], 0, block_bytes(*v, b));
  }
  v->slot = static_cast<int>(live.size());
  live.push_back(v.get());
  return vector_ptr(v.release());
}

void vec_free(const vector_record* v) noexcept {
  if (--v->links > 0) return;
  counted_table<vector_record*>& live = live_vectors();
  // The last vector takes over the freed slot, so removal needs no search and leaves no gap. When
  // v is itself the last, these lines change nothing before the pop. Slots are therefore not
  // stable.
  live.back()->slot = v->slot;
  live[v->slot] = live.back();
  live.pop_back();
  mem_free_vector(v);
}

vector_ptr vec_clone(const vector_record& v) { return vec_resize(v, v.length); }

// Elements past the end of v keep the zeros of vec_new, and n < 1 gives null. A source that was
// never written is an error, raised by vec_read_bytes.
vector_ptr vec_resize(const vector_record& v, int n) {
  vector_ptr resized = vec_new(n, v.type);
  if (resized) vec_copy(*resized, v, std::min(n, v.length));
  return resized;
}

void vec_read_bytes(const vector_record& v, element_type type, int first, std::span<std::byte> to) {
  if (to.empty()) return;
  check_run(v, type, first, to.size() / vec_elem_size(type));
  if (!v.initialised) misuse("Try to read uninitialized vector", v);

  const std::size_t start = std::size_t(first - 1) * vec_elem_size(type);
  if (!make_resident(v)) return pag_read(v.disk_offset + start, to);
  each_piece(v, start, to.size(), [&](std::span<std::byte> piece, std::size_t done) {
    std::memcpy(&to[done], piece.data(), piece.size());
  });
}

void vec_write_bytes(vector_record& v, element_type type, int first,
                     std::span<const std::byte> from) {
  if (from.empty()) return;
  check_run(v, type, first, from.size() / vec_elem_size(type));
  if (v.links > 1) misuse("Try written to a protected vector", v);
  v.initialised = true;

  const std::size_t start = std::size_t(first - 1) * vec_elem_size(type);
  // A write to the file leaves dirty alone: there are no blocks that could be newer than the
  // extent.
  if (!make_resident(v)) return pag_write(v.disk_offset + start, from);
  v.dirty = true;
  each_piece(v, start, from.size(), [&](std::span<std::byte> piece, std::size_t done) {
    std::memcpy(piece.data(), &from[done], piece.size());
  });
}

void vec_read(const vector_record& v, int first, std::span<value> to) {
  if (v.type == element_type::real8) {
    return vec_read_bytes(v, v.type, first, std::as_writable_bytes(to));
  }
  std::array<float, vec_block_length> buffer;
  while (!to.empty()) {
    // Asked for anew on each round, since vec_read_bytes may allocate or bring the vector back. An
    // empty run also covers a bad index or a wrong type, and vec_read_bytes then raises the error.
    std::span<const float> run = vec_block_to_read<float>(v, first);
    if (run.empty()) {
      const std::span fetched = std::span(buffer).first(std::min(buffer.size(), to.size()));
      vec_read_bytes(v, element_type::real, first, std::as_writable_bytes(fetched));
      run = fetched;
    }
    const std::size_t n = std::min(run.size(), to.size());
    std::copy_n(run.begin(), n, to.begin());
    to = to.subspan(n);
    first += static_cast<int>(n);
  }
}

void vec_write(vector_record& v, int first, std::span<const value> from) {
  if (v.type == element_type::real8) return vec_write_bytes(v, v.type, first, std::as_bytes(from));
  std::array<float, vec_block_length> buffer;
  while (!from.empty()) {
    const std::span<float> block = vec_block_to_write<float>(v, first);
    std::span<float> run = block.empty() ? std::span<float>(buffer) : block;
    run = run.first(std::min(run.size(), from.size()));
    std::copy_n(from.begin(), run.size(), run.begin());
    // The buffer stands in for a block that cannot be written directly; this call stores it or
    // reports the misuse, such as a shared vector.
    if (block.empty()) vec_write_bytes(v, element_type::real, first, std::as_bytes(run));
    from = from.subspan(run.size());
    first += static_cast<int>(run.size());
  }
}

scratch<value> vec_values(const vector_record& v) {
  scratch<value> values(v.length);
  vec_read(v, 1, values);
  return values;
}

vector_ptr vec_from_values(std::span<const value> values, value name) {
  // Capped at one over the limit, so that a huge size cannot change in the conversion to int and
  // vec_new still rejects it.
  vector_ptr v = vec_new(static_cast<int>(std::min<std::size_t>(values.size(), max_rows + 1)));
  if (!v) return v;
  v->name = name;
  vec_write(*v, 1, values);
  return v;
}

void vec_fill(vector_record& v, value x) {
  std::array<value, vec_block_length> run;
  std::fill_n(run.begin(), std::min(v.length, vec_block_length), x);
  for (int first = 1; first <= v.length; first += vec_block_length) {
    vec_write(v, first, std::span(run).first(std::min(vec_block_length, v.length - first + 1)));
  }
}

void vec_copy_range(vector_record& to, int to_first, const vector_record& from, int from_first,
                    int n) {
  if (n <= 0) return;
  if (to.type != from.type) err_raise(error_code::internal, "copy between different data type");

  // A move towards the end of the same vector starts with the last run.
  const bool backward = &to == &from && to_first > from_first;
  // Each run passes through this buffer, large enough for any element type, because making one
  // vector resident may invalidate the other's blocks. It also makes overlap within a run
  // harmless.
  std::array<std::byte, vec_block_length * sizeof(double)> buffer;
  for (int done = 0; done < n; done += vec_block_length) {
    const int count = std::min(vec_block_length, n - done);
    // Moving 9000 elements backward takes runs at 5000, 1000 and 0, the short one last, so no
    // source element is overwritten before it is read.
    const int skip = backward ? n - done - count : done;
    const std::span run(buffer.data(), count * vec_elem_size(from.type));
    vec_read_bytes(from, from.type, from_first + skip, run);
    vec_write_bytes(to, to.type, to_first + skip, run);
  }
  if (!val_is_string(to.name)) to.name = from.name;
}

const vector_record* vec_pick_victim(std::size_t bytes) {
  const auto preference = [&](const vector_record* v) {
    // False sorts before true, so vectors that are large enough come first, then the smaller size.
    // For 16000 bytes, 20000 wins over 8000 and 40000; with only 4000 and 8000 to choose from,
    // 4000 wins.
    return std::pair(storage_bytes(*v) < bytes, storage_bytes(*v));
  };
  const vector_record* victim = nullptr;
  for (const vector_record* v : live_vectors()) {
    if (v->paged_out || has_own_block(*v)) continue;
    if (!victim || preference(v) < preference(victim)) victim = v;
  }
  return victim;
}

void vec_page_out(const vector_record& v) {
  const bool first_time = !has_extent(v);
  if (first_time) v.disk_offset = pag_reserve(storage_bytes(v));
  // A new extent holds nothing yet, so the first move writes even a vector that is not dirty.
  if (first_time || v.dirty) {
    try {
      each_piece(v, 0, storage_bytes(v), [&](std::span<std::byte> piece, std::size_t done) {
        pag_write(v.disk_offset + done, piece);
      });
    } catch (...) {
      // The vector stays as it was; an extent that it did not have before, and that was never
      // written whole, goes back.
      if (first_time) pag_release(std::exchange(v.disk_offset, -1), storage_bytes(v));
      throw;
    }
  }
  // Only now, with the extent complete, may the blocks go.
  free_blocks(v);
  v.dirty = false;
  v.paged_out = true;
}

}  // namespace durvomat
