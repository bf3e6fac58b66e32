// The paging file: a nameless temporary file, made on first need, handed out in extents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"

namespace durvomat {

// The offset of a fresh extent: the end of the first free stretch that is long enough, else new
// room at the end of the file.
std::int64_t pag_reserve(std::int64_t bytes);

// Gives an extent back; free stretches that touch become one, and one that reaches the end of the
// file shortens the file instead.
void pag_release(std::int64_t offset, std::int64_t bytes) noexcept;

// Reserves an extent and writes the bytes there.
std::int64_t pag_store(std::span<const std::byte> bytes);

void pag_read(std::int64_t offset, std::span<std::byte> bytes);
void pag_write(std::int64_t offset, std::span<const std::byte> bytes);

void pag_close();

// A new temporary file in the directory that NUTMP names, else in the current one; or error 55.
temporary_file pag_create_file();

// Whole transfers to and from such a file; else error 40, or 57 at its end.
void pag_read_file(temporary_file file, std::int64_t offset, std::span<std::byte> bytes);
void pag_write_file(temporary_file file, std::int64_t offset, std::span<const std::byte> bytes);

}  // namespace durvomat
