#include "store/paging.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/module_state.h"
#include "store/limits.h"

namespace durvomat {
namespace {

struct page_extent {
  std::int64_t offset;
  std::int64_t length;

  std::int64_t end() const { return offset + length; }
};

// The file is cut back when its end has come down by this much, or to nothing: not after every
// text of a table that is emptied, which would be a call of the system for each.
constexpr std::int64_t cutting_step = std::int64_t{64} << 10;

struct paging_file {
  temporary_file handle = no_temporary_file;
  std::int64_t end = 0;   // the bytes handed out
  std::int64_t size = 0;  // at most; past the end until the file is cut back
  // Sorted by offset; no two touch, and none reaches the end. Not counted: it changes while an
  // allocation is being refused.
  std::vector<page_extent> free_list;
};

paging_file& pag_file() { return module_state<paging_file>(); }

void check_address(std::int64_t offset, std::int64_t bytes) {
  if (offset < 0 || offset > pag_file().end - bytes) {
    err_raise(error_code::general, "Invalid paging address");
  }
}

// Free space that reaches the end is no longer handed out: the end comes down to its start, and
// the file gives those bytes back to the disk. So a stretch that was reserved but never written, as
// by a write that failed on a full disk, is never cut from a free stretch; and a file whose every
// extent is free again is as empty as a new one.
void give_back_end(std::int64_t new_end) noexcept {
  paging_file& file = pag_file();
  if (!file.free_list.empty() && file.free_list.back().end() == new_end) {
    new_end = file.free_list.back().offset;
    file.free_list.pop_back();
  }
  file.end = new_end;
  const std::int64_t past_end = file.size - new_end;
  if (past_end > 0 && (new_end == 0 || past_end >= cutting_step) &&
      sys_truncate_temporary(file.handle, new_end)) {
    file.size = new_end;
  }
}

}  // namespace

temporary_file pag_create_file() {
  const char* directory = std::getenv("NUTMP");
  std::string path = directory ? sys_path(directory) : "";
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += "nuXXXXXX";
  const temporary_file file =
      path.size() > max_file_name_length ? no_temporary_file : sys_create_temporary(path);
  if (file == no_temporary_file) {
    err_raise(error_code::general, "Could not creat temporary file for paging");
  }
  return file;
}

void pag_read_file(temporary_file file, std::int64_t offset, std::span<std::byte> bytes) {
  const std::int64_t got = sys_read_at(file, offset, bytes);
  if (got < 0) err_raise(error_code::system, "Read error");
  if (got < std::ssize(bytes)) err_raise(error_code::unexpected_end, 1, bytes.size(), offset);
}

void pag_write_file(temporary_file file, std::int64_t offset, std::span<const std::byte> bytes) {
  if (!sys_write_at(file, offset, bytes)) err_raise(error_code::system, "Write error");
}

std::int64_t pag_reserve(std::int64_t bytes) {
  paging_file& file = pag_file();
  if (file.handle == no_temporary_file) file.handle = pag_create_file();

  const auto fit = std::ranges::find_if(
      file.free_list, [&](const page_extent& extent) { return extent.length >= bytes; });
  if (fit == file.free_list.end()) {
    file.size = std::max(file.size, file.end += bytes);
    return file.end - bytes;
  }
  fit->length -= bytes;
  const std::int64_t offset = fit->end();
  if (fit->length == 0) file.free_list.erase(fit);
  return offset;
}

void pag_release(std::int64_t offset, std::int64_t bytes) noexcept {
  if (offset + bytes == pag_file().end) return give_back_end(offset);
  std::vector<page_extent>& list = pag_file().free_list;
  auto released = std::ranges::lower_bound(list, offset, {}, &page_extent::offset);
  try {
    released = list.insert(released, {offset, bytes});
  } catch (const std::bad_alloc&) {
    return;  // the stretch is merely never used again
  }
  const auto merge_with_next = [&](auto extent) {
    if (extent + 1 == list.end() || extent->end() != extent[1].offset) return;
    extent->length += extent[1].length;
    list.erase(extent + 1);
  };
  merge_with_next(released);
  if (released != list.begin()) merge_with_next(released - 1);
}

std::int64_t pag_store(std::span<const std::byte> bytes) {
  const std::int64_t offset = pag_reserve(std::ssize(bytes));
  try {
    pag_write(offset, bytes);
  } catch (...) {
    pag_release(offset, std::ssize(bytes));
    throw;
  }
  return offset;
}

void pag_read(std::int64_t offset, std::span<std::byte> bytes) {
  check_address(offset, std::ssize(bytes));
  pag_read_file(pag_file().handle, offset, bytes);
}

void pag_write(std::int64_t offset, std::span<const std::byte> bytes) {
  check_address(offset, std::ssize(bytes));
  pag_write_file(pag_file().handle, offset, bytes);
}

void pag_close() {
  if (pag_file().handle != no_temporary_file) sys_close_temporary(pag_file().handle);
  pag_file() = {};
}

}  // namespace durvomat
