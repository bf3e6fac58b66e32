/*
 * Wraps a stdio stream in a class that raises an error when an operation fails, and adds file
 * naming, backups and line reading. Both ways of writing put an existing regular file aside as a
 * backup: fio_open does so before it opens the new one, fio_replace only after a complete draft
 * has been written and closed. fio_read_line joins lines that end in '~', and fio_read_blocks
 * either fills its buffer or raises an error.
 */
#include "store/file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "errors/error.h"
#include "platform/files.h"
#include "store/parse.h"

namespace durvomat {
namespace {

constexpr std::size_t chunk_bytes = 512;  // error 57 names the chunk in which a file ends

void check(bool succeeded, std::string_view what) {
  if (!succeeded) err_raise(error_code::system, what);
}

[[noreturn]] void cannot_open(std::string_view name, file_mode mode) {
  // The cause must be read before another call changes errno. It goes out as a warning ahead of
  // the error that names the file.
  if (const int cause = errno) err_raise(warning_code::general, err_system_text(cause));
  err_raise(
      mode == file_mode::read ? error_code::cannot_open_input : error_code::cannot_open_output,
      name);
}

// Gives a regular file its backup name, in place of an older backup. False when that fails.
bool fio_backup(std::string_view name, const std::string& path) {
  // With no regular file there, nothing needs saving, and that counts as success.
  if (sys_file_kind(path) != file_kind::regular) return true;
  const std::string backup = sys_path(fio_backup_name(name));
  // A name such as x.bak is its own backup, so it is simply overwritten.
  return backup == path || sys_rename(path, backup);
}

// Removes a file when it goes out of scope, unless the path has been cleared.
struct removal {
  ~removal() {
    if (!path.empty()) sys_remove(path);
  }
  std::string path;
};

// Removes the line end and the blanks before it from what was read after `start`.
void trim_line_end(std::string& line, std::size_t start) {
  // `start` protects the parts of a joined line that were read earlier. At most one line feed and
  // one carriage return go, then all blanks: "abc \r\n" becomes "abc".
  const auto drop_if = [&](auto unwanted) {
    const bool dropped = line.size() > start && unwanted(line.back());
    if (dropped) line.pop_back();
    return dropped;
  };
  drop_if([](char c) { return c == '\n'; });
  drop_if([](char c) { return c == '\r'; });
  while (drop_if(is_blank)) continue;
}

// Skips the rest of an over-long line, with the lines that continue it. `tail` is what was read.
void skip_line(std::FILE* stream, std::string tail, continuation continued) {
  // An endless device has no line end to find.
  constexpr std::size_t most_skipped = std::size_t{64} << 20;
  for (std::size_t skipped = 0;
       skipped < most_skipped && !std::feof(stream) && !std::ferror(stream);
       skipped += tail.size()) {
    if (tail.ends_with('\n')) {
      trim_line_end(tail, 0);
      if (continued == continuation::off || !tail.ends_with('~')) return;
    }
    // The end of the tail is kept because a '~' may arrive in one read and its line end in the
    // next.
    tail.erase(0, tail.size() - std::min(tail.size(), chunk_bytes));
    sys_read_line(stream, tail, 128 * chunk_bytes);
  }
}

}  // namespace

file::file(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}

void file::write(std::string_view bytes) { write(std::as_bytes(std::span(bytes))); }

void file::write(std::span<const std::byte> bytes) {
  check(sys_write(stream(), bytes), "Write error");
}

void file::flush() { check(sys_flush(stream()), "Write error"); }

// The stream is released first, so that it is not closed a second time when the error is raised.
// Buffered bytes may fail to be written only now.
void file::close() { check(sys_close(stream_.release()), "Write error"); }

void file::seek(std::int64_t offset) {
  check(std::fflush(stream()) == 0, "Write error");  // which the seek would else take the blame for
  check(std::fseek(stream(), offset, SEEK_SET) == 0, "Seek error");
}

std::int64_t file::position() const {
  const std::int64_t offset = std::ftell(stream());
  check(offset >= 0, "Seek error");
  return offset;
}

std::int64_t file::size() {
  const std::int64_t here = position();
  check(std::fseek(stream(), 0, SEEK_END) == 0, "Seek error");
  const std::int64_t end = position();
  seek(here);
  return end;
}

// A count below the buffer size means the end of the file, since a read error is raised instead.
std::size_t file::read_some(std::span<std::byte> buffer) {
  if (buffer.empty()) return 0;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream());
  check(!std::ferror(stream()), "Read error");
  return got;
}

std::string fio_with_ext(std::string_view whole_name, std::string_view extension, int longest) {
  std::string name(whole_name);
  const std::size_t dot = name.rfind('.');
  // The last dot starts an extension only when is_name_char accepts everything after it; otherwise
  // the default is appended, and it counts towards `longest`.
  if (dot == name.npos || skip_while(name, dot + 1, is_name_char) != name.size()) name += extension;
  if (std::ssize(name) > longest) err_raise(error_code::file_name_too_long);
  return name;
}

std::string fio_default_ext(std::string_view token, std::string_view extension, int longest) {
  return fio_with_ext(first_word(token), extension, longest);
}

bool fio_exists(std::string_view name) {
  // A file that cannot be opened for reading counts as absent.
  return file(sys_open_for_reading(sys_path(name)), {}).stream() != nullptr;
}

std::string fio_backup_name(std::string_view name) {
  // Separators are searched along with the dot, so that a dot in a directory name is not taken for
  // an extension: a.b/c gives a.b/c.bak.
  const std::size_t dot = name.find_last_of("./\\");
  if (char_at(name, dot) != '.') return std::string(name) + ".bak";
  const char kind = char_at(name, dot + 1);
  // x.dat gets x.bkd and x.out gets x.bko, so they do not displace each other's backup; x.txt gets
  // x.bak.
  const bool has_own_backup = std::string_view("dnov").find(kind) != name.npos;
  return std::string(name.substr(0, dot)) + (has_own_backup ? std::string(".bk") + kind : ".bak");
}

file fio_open(std::string_view name, file_mode mode) {
  const std::string path = sys_path(name);
  std::FILE* stream = nullptr;
  if (mode == file_mode::read) {
    stream = sys_open_for_reading(path);
  } else if (fio_backup(name, path)) {
    // Reached only if the backup succeeded, so a file that could not be put aside is not
    // overwritten.
    stream = sys_open_for_writing(path);
  }
  if (!stream) cannot_open(name, mode);
  return {stream, std::string(name)};
}

void fio_replace(std::string_view name, const std::function<void(file&)>& write) {
  const std::string path = sys_path(name);
  const file_kind kind = sys_file_kind(path);
  if (kind == file_kind::special || kind == file_kind::directory) {  // nothing to put aside
    file target = fio_open(name, file_mode::write);
    write(target);
    return target.close();
  }

  std::string draft_path;
  file draft(sys_create_beside(path, draft_path), std::string(name));
  if (!draft.stream()) cannot_open(name, file_mode::write);
  // From here on, an error raised by `write` or by closing removes the draft and leaves the old
  // file under its name.
  removal unfinished{std::move(draft_path)};
  write(draft);
  // Closing comes before the renames because it can still report a write error.
  draft.close();
  if (!fio_backup(name, path) || !sys_rename(unfinished.path, path)) {
    cannot_open(name, file_mode::write);
  }
  unfinished.path.clear();
}

std::optional<std::string> fio_read_line(std::FILE* stream, std::size_t size,
                                         continuation continued) {
  std::string line;
  for (bool first = true;; first = false) {
    const std::size_t start = line.size();
    sys_read_line(stream, line, size - 1);
    if (std::ferror(stream)) {
      // Otherwise the flag would make the next call on this stream fail as well.
      std::clearerr(stream);
      err_raise(error_code::system, "Read error");
    }
    if (char_at(line, start) == end_of_text_file) {
      std::ungetc(end_of_text_file, stream);  // so that every later read ends here too
      line.resize(start);
    }
    // A '~' on the last line has nothing to join, and the text before it is returned.
    if (line.size() == start) return first ? std::nullopt : std::optional(line);
    // The limit covers the joined line with its line end: a size of 82 admits 80 bytes.
    if (line.size() >= size - 1) {
      skip_line(stream, std::move(line), continued);
      err_raise(error_code::line_too_long);
    }
    line.resize(val_find_char(line, start, '\0'));
    trim_line_end(line, start);
    // The size test keeps back() off an empty line and off an earlier part: "ab~~" followed by a
    // blank line gives "ab~".
    if (continued == continuation::off || line.size() == start || line.back() != '~') return line;
    line.pop_back();
  }
}

void fio_read_blocks(file& from, std::span<std::byte> buffer, std::size_t item_size) {
  const std::size_t got = from.read_some(buffer);
  if (got == buffer.size()) return;
  // A chunk is as many whole items as fit in 512 bytes, but at least one. With items of 8 bytes
  // and 1300 of 2048 bytes read, the last 276 belong to a broken chunk, so 128 items are reported
  // missing from the offset where that chunk starts.
  const std::size_t chunk = std::max<std::size_t>(1, chunk_bytes / item_size) * item_size;
  err_raise(error_code::unexpected_end, item_size, (buffer.size() - got + got % chunk) / item_size,
            from.position() - std::int64_t(got % chunk));
}

}  // namespace durvomat
