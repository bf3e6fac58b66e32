/*
 * Turns typed names into paths and moves bytes through C streams and through temporary files known
 * by a descriptor. sys_path resolves a name against the directories on disk; the other routines
 * take their path as it stands. Stream writes, flushes and closes and temporary-file writes share
 * one countdown in sys_faults, so a test can pick which of them fails. A planned failure sets
 * errno, as a real one would.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/ascii.h"
#include "platform/faults.h"

namespace durvomat {
namespace {

// Each call uses up one count while the counter is positive: from 3, two calls pass and the third
// fails. The counter then rests at 0, so later calls pass.
bool fails_by_plan() {
  if (sys_faults.failing_write <= 0 || --sys_faults.failing_write > 0) return false;
  errno = ENOSPC;
  return true;
}

// lstat does not follow links, so a link whose target is gone still counts as an entry.
bool exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// `directory` is empty or ends in "/".
std::string entry_ignoring_case(const std::string& directory, const std::string& name) {
  if (name.empty() || exists(directory + name)) return name;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      opendir(directory.empty() ? "." : directory.c_str()), closedir);
  if (!listing) return name;
  std::string match;
  while (const dirent* entry = readdir(listing.get())) {
    if (!equal_ignoring_case(entry->d_name, name)) continue;
    // A second match makes the choice ambiguous, so the name stays as typed.
    if (!match.empty()) return name;
    match = entry->d_name;
  }
  return match.empty() ? name : match;
}

}  // namespace

std::string sys_path(std::string_view name) {
  std::string typed(name);
  std::ranges::replace(typed, '\\', '/');
  // The directory names "." and ".." must keep their dots.
  if (typed.size() > 1 && typed.back() == '.' && !typed.ends_with("..")) typed.pop_back();
  if (sys_faults.confined) std::ranges::replace(typed, '/', '_');
  if (exists(typed)) return typed;

  // Each component is looked up in the path resolved so far, so DATA/Run.txt can become
  // data/run.TXT. A component without a match is kept as typed, which lets a new file be named.
  std::string path;
  for (std::size_t start = 0;;) {
    const std::size_t end = typed.find('/', start);
    path += entry_ignoring_case(path, typed.substr(start, end - start));
    if (end == std::string::npos) return path;
    path += '/';
    start = end + 1;
  }
}

file_kind sys_file_kind(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return file_kind::absent;
  if (S_ISREG(status.st_mode)) return file_kind::regular;
  return S_ISDIR(status.st_mode) ? file_kind::directory : file_kind::special;
}

// Mode "e" keeps the file from the programs that the host starts; "x" creates exclusively.
std::FILE* sys_open_for_reading(const std::string& path) {
  // fopen can open a directory for reading and let only the reads fail, so the check comes first.
  if (sys_file_kind(path) == file_kind::directory) {
    errno = EISDIR;
    return nullptr;
  }
  return std::fopen(path.c_str(), "rbe");
}

std::FILE* sys_open_for_writing(const std::string& path) { return std::fopen(path.c_str(), "wbe"); }

std::FILE* sys_open_for_appending(const std::string& path) {
  return std::fopen(path.c_str(), "abe");
}

std::FILE* sys_create_beside(const std::string& neighbour, std::string& path) {
  constexpr int attempts = 100;
  // Without a slash, rfind gives npos and adding 1 wraps to 0: the directory part is empty and the
  // file goes to the current directory.
  const std::string stem =
      neighbour.substr(0, neighbour.rfind('/') + 1) + ".nu" + std::to_string(getpid()) + '-';
  for (int attempt = 0; attempt < attempts; ++attempt) {
    path = stem + std::to_string(attempt);
    if (std::FILE* stream = std::fopen(path.c_str(), "wbxe")) return stream;
    // Only a name already taken is worth another attempt.
    if (errno != EEXIST) break;
  }
  return nullptr;
}

bool sys_write(std::FILE* stream, std::span<const std::byte> bytes) {
  // An empty write returns before the plan is asked, so it uses up no count.
  if (bytes.empty()) return true;
  return !fails_by_plan() && std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool sys_flush(std::FILE* stream) { return !fails_by_plan() && std::fflush(stream) == 0; }

// fclose runs first, so a planned failure still releases the stream.
bool sys_close(std::FILE* stream) { return std::fclose(stream) == 0 && !fails_by_plan(); }

void sys_read_line(std::FILE* stream, std::string& line, std::size_t limit) {
  // A line cut off at the limit continues with the next call. At the end of the input, a last line
  // without a line feed keeps what was read.
  while (line.size() < limit) {
    const int c = getc_unlocked(stream);
    if (c == EOF) return;
    line += static_cast<char>(c);
    if (c == '\n') return;
  }
}

bool sys_rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void sys_remove(const std::string& path) noexcept { unlink(path.c_str()); }

bool sys_change_directory(const std::string& path) {
  if (!sys_faults.confined) return chdir(path.c_str()) == 0;
  errno = EACCES;
  return false;
}

temporary_file sys_create_temporary(std::string name_template) {
  const int descriptor = mkostemp(name_template.data(), O_CLOEXEC);
  if (descriptor < 0) return no_temporary_file;
  unlink(name_template.c_str());
  return descriptor;
}

bool sys_write_at(temporary_file file, std::int64_t offset, std::span<const std::byte> bytes) {
  if (fails_by_plan()) return false;
  // With room for 100 bytes, 20 bytes at offset 90 would end at 110, so they are refused before
  // any is written.
  if (const std::int64_t room = sys_faults.temporary_file_room;
      room > 0 && offset + std::ssize(bytes) > room) {
    errno = ENOSPC;
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = pwrite(file, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(written);
    offset += written;
  }
  return true;
}

std::int64_t sys_read_at(temporary_file file, std::int64_t offset, std::span<std::byte> bytes) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t got = pread(file, &bytes[total], bytes.size() - total, offset + total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

bool sys_truncate_temporary(temporary_file file, std::int64_t size) {
  return ftruncate(file, size) == 0;
}

void sys_close_temporary(temporary_file file) { close(file); }

}  // namespace durvomat
