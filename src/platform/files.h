// Files and directories. A routine that fails says so by its result and leaves the cause in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace durvomat {

// The system's path for a name as the user typed it: "\" separates like "/", a final "." is
// dropped, and a component that does not exist stands for the one entry of its directory that
// differs from it only in case.
std::string sys_path(std::string_view name);

enum class file_kind { absent, regular, directory, special };
file_kind sys_file_kind(const std::string& path);

// Null on failure; a directory does not open.
std::FILE* sys_open_for_reading(const std::string& path);
std::FILE* sys_open_for_writing(const std::string& path);
std::FILE* sys_open_for_appending(const std::string& path);

// Creates, exclusively, a file of a new name in the directory of `neighbour`, and sets `path`.
std::FILE* sys_create_beside(const std::string& neighbour, std::string& path);

bool sys_write(std::FILE* stream, std::span<const std::byte> bytes);
bool sys_flush(std::FILE* stream);
bool sys_close(std::FILE* stream);  // the stream is gone even when it fails

// Appends the bytes up to and including the next line feed, but stops when `line` holds `limit`.
void sys_read_line(std::FILE* stream, std::string& line, std::size_t limit);

bool sys_rename(const std::string& from, const std::string& to);
void sys_remove(const std::string& path) noexcept;
bool sys_change_directory(const std::string& path);

// A nameless temporary file for random access; it vanishes when it is closed or the process ends.
using temporary_file = int;
inline constexpr temporary_file no_temporary_file = -1;

// `name_template` ends in six X, which become a unique suffix.
temporary_file sys_create_temporary(std::string name_template);
bool sys_write_at(temporary_file file, std::int64_t offset, std::span<const std::byte> bytes);
// The number of bytes read, fewer at the end of the file; negative on failure.
std::int64_t sys_read_at(temporary_file file, std::int64_t offset, std::span<std::byte> bytes);
// Cuts the file to its first `size` bytes, which gives the rest of its room back to the disk.
bool sys_truncate_temporary(temporary_file file, std::int64_t size);
void sys_close_temporary(temporary_file file);

}  // namespace durvomat
