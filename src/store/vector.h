// A vector is one column: up to 32700 elements of one type, numbered from 1, held in blocks of 4000
// or, when memory is short, in the paging file. Arrays share vectors by link count, and a vector
// with more than one link cannot be written.
//
// The checked accessors are for scattered access. An inner loop takes a copy (vec_values), works on
// plain memory and stores the result (vec_from_values), or goes block by block (vec_each_block).
// Misuse (a bad index, the wrong type, reading before any write, writing a shared vector) is
// error 21.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "store/limits.h"
#include "store/memory.h"
#include "store/value.h"

namespace durvomat {

enum class element_type : std::uint8_t {
  byte = 1,
  integer = 2,
  real = 4,  // a float; vec_new makes it real8 in double-precision mode
  real8 = 8,
  word = 16,
};

constexpr int vec_elem_size(element_type type) {
  return type == element_type::byte ? 1 : type == element_type::real8 ? 8 : 4;
}

template <class T>
inline constexpr element_type element_type_of = std::is_same_v<T, float>    ? element_type::real
                                                : std::is_same_v<T, double> ? element_type::real8
                                                : std::is_same_v<T, int>    ? element_type::integer
                                                : sizeof(T) == 1            ? element_type::byte
                                                                            : element_type::word;

inline constexpr int vec_block_length = 4000;

struct vector_record : counted_record {
  int length = 0;
  element_type type = element_type::real;
  value name = val_missing_value;  // the column's label, when it is a string code

  // The store's own book-keeping, which also changes under a reader's hands.
  int slot = 0;
  mutable int links = 1;
  bool initialised = false;  // written at least once
  mutable bool paged_out = false;
  mutable bool dirty = false;             // the blocks are newer than the extent
  mutable std::int64_t disk_offset = -1;  // of its extent in the paging file, once it has one
  mutable std::array<std::byte*, (max_rows - 1) / vec_block_length + 1> blocks{};
  alignas(double) std::byte own_block[sizeof(double)] = {};  // spares a scalar an allocation
};

// Drops one link; the last one releases the vector.
void vec_free(const vector_record* v) noexcept;

struct vector_releaser {
  void operator()(const vector_record* v) const noexcept { vec_free(v); }
};

// One link to a vector.
using vector_ptr = std::unique_ptr<vector_record, vector_releaser>;

// n zeroed elements, to be written before they are read; none when n < 1.
vector_ptr vec_new(int n, element_type type = element_type::real);

// Error 39, for more than max_rows elements.
[[noreturn]] void vec_too_long();

// One more link to the same vector.
inline vector_ptr vec_share(const vector_record& v) {
  ++v.links;
  return vector_ptr(const_cast<vector_record*>(&v));
}

// A private copy, label included.
vector_ptr vec_clone(const vector_record& v);

// ---- Runs of elements; these work wherever the vector is.

void vec_read_bytes(const vector_record& v, element_type type, int first, std::span<std::byte> to);
void vec_write_bytes(vector_record& v, element_type type, int first,
                     std::span<const std::byte> from);

// The elements of a real vector from `first` on, as many as the span holds.
void vec_read(const vector_record& v, int first, std::span<value> to);
void vec_write(vector_record& v, int first, std::span<const value> from);

scratch<value> vec_values(const vector_record& v);
vector_ptr vec_from_values(std::span<const value> values, value name = val_missing_value);

void vec_fill(vector_record& v, value x);

// Copies n elements between vectors of one type; the ranges may overlap. A destination without a
// label takes the source's.
void vec_copy_range(vector_record& to, int to_first, const vector_record& from, int from_first,
                    int n);

inline void vec_copy(vector_record& to, const vector_record& from, int n) {
  vec_copy_range(to, 1, from, 1, n);
}

// A new vector of n elements that starts with the elements of v.
vector_ptr vec_resize(const vector_record& v, int n);

// Calls visit(std::span<value> cells, int first) for one run of a real vector after another. The
// cells are a copy, so the visitor may change them, pass them to vec_write, and allocate.
void vec_each_block(const vector_record& v, auto visit) {
  std::array<value, vec_block_length> buffer;
  for (int first = 1; first <= v.length; first += vec_block_length) {
    const std::span cells(buffer.data(), std::min(vec_block_length, v.length - first + 1));
    vec_read(v, first, cells);
    visit(cells, first);
  }
}

// A new real vector of f(x) for every element x, with the same label.
vector_ptr vec_map(const vector_record& v, auto f) {
  vector_ptr result = vec_new(v.length);
  result->name = v.name;
  vec_each_block(v, [&](std::span<value> cells, int first) {
    for (value& x : cells) x = f(x);
    vec_write(*result, first, cells);
  });
  return result;
}

// ---- The blocks themselves. T is std::uint8_t, int, std::uint32_t, float or double.

template <class T>
std::span<T> vec_rest_of_block(const vector_record& v, int first) {
  const unsigned k = static_cast<unsigned>(first) - 1, length = v.length;
  if (v.type != element_type_of<std::remove_const_t<T>> || k >= length || v.paged_out) return {};
  const unsigned within = k % vec_block_length;
  return {reinterpret_cast<T*>(v.blocks[k / vec_block_length]) + within,
          std::min(vec_block_length - within, length - k)};
}

// The elements from `first` to the end of their block, valid until the next counted allocation.
// Empty when they cannot be had just so (the vector is paged out, say, or of another type); the
// routines above then do the work, or say what is wrong.
template <class T>
std::span<const T> vec_block_to_read(const vector_record& v, int first) {
  return v.initialised ? vec_rest_of_block<const T>(v, first) : std::span<const T>();
}

template <class T>
std::span<T> vec_block_to_write(vector_record& v, int first) {
  const std::span<T> block = v.links == 1 ? vec_rest_of_block<T>(v, first) : std::span<T>();
  if (!block.empty()) v.initialised = v.dirty = true;
  return block;
}

// ---- Single elements.

template <class T>
T vec_get(const vector_record& v, int i) {
  if (const std::span block = vec_block_to_read<T>(v, i); !block.empty()) return block.front();
  T x{};
  vec_read_bytes(v, element_type_of<T>, i, std::as_writable_bytes(std::span(&x, 1)));
  return x;
}

template <class T>
void vec_put(vector_record& v, int i, T x) {
  if (const std::span block = vec_block_to_write<T>(v, i); !block.empty()) {
    block.front() = x;
  } else {
    vec_write_bytes(v, element_type_of<T>, i, std::as_bytes(std::span(&x, 1)));
  }
}

inline value vec_get_real(const vector_record& v, int i) {
  return v.type == element_type::real8 ? vec_get<double>(v, i) : vec_get<float>(v, i);
}

inline void vec_put_real(vector_record& v, int i, value x) {
  v.type == element_type::real8 ? vec_put(v, i, x) : vec_put(v, i, static_cast<float>(x));
}

// ---- For the rest of the store.

// Every live vector, by slot.
std::span<vector_record* const> vec_table();

// Grows the table as listing that many vectors would; the limit is the caller's business.
void vec_expect(std::size_t vectors);

// The resident vector to move out for a request: one of just that size, else the smallest larger
// one, else the smallest; null when none would free a block.
const vector_record* vec_pick_victim(std::size_t bytes);

// Moves a resident vector to the paging file. If that fails it stays as it was.
void vec_page_out(const vector_record& v);

}  // namespace durvomat
