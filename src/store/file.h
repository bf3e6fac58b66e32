// Files as the engine uses them: default extensions, backups, and numbered errors for every
// failure. Names are as the user typed them; see sys_path for how they reach the system.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/limits.h"

namespace durvomat {

static_assert(std::endian::native == std::endian::little,
              "binary files hold numbers as memory does");

// An open file. Its destructor closes it without a word, which is right after a failure; a writer
// that has succeeded calls close(), since that is when a full disk may show.
class file {
 public:
  file(std::FILE* stream, std::string name);

  const std::string& name() const { return name_; }
  std::FILE* stream() const { return stream_.get(); }

  // These raise error 40 when the system fails.
  void write(std::string_view bytes);
  void write(std::span<const std::byte> bytes);
  void flush();
  void close();
  void seek(std::int64_t offset);
  std::int64_t position() const;
  std::int64_t size();

  // Fills as much of the buffer as the file has left, and returns how much that is.
  std::size_t read_some(std::span<std::byte> buffer);

 private:
  struct closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
  };

  std::unique_ptr<std::FILE, closer> stream_;
  std::string name_;
};

// The name, with the extension unless it ends in one (or in "."). Error 10 when that is longer than
// `longest`.
std::string fio_with_ext(std::string_view whole_name, std::string_view extension,
                         int longest = max_file_name_length);

// The same for the token's first word.
std::string fio_default_ext(std::string_view token, std::string_view extension,
                            int longest = max_file_name_length);

// Whether the file can be opened for reading.
bool fio_exists(std::string_view name);

enum class file_mode { read, write };

// For writing, an existing file first becomes its backup. A failure is warning 300 with the
// system's text, then error 28 (reading) or 29 (writing).
file fio_open(std::string_view name, file_mode mode);

// Writes a whole file, or nothing: `write` fills a temporary file, and only when that is safely
// closed does an existing file become its backup and the new one take the name.
void fio_replace(std::string_view name, const std::function<void(file&)>& write);

// x.dat becomes x.bkd, x.nam x.bkn, x.out x.bko, x.vud x.bkv; any other extension .bak.
std::string fio_backup_name(std::string_view name);

// At the start of a line, this byte ends a text file.
inline constexpr char end_of_text_file = 0x1A;

// Whether a line that ends in "~" goes on with the next.
enum class continuation { off, on };

// The next line without its line end and trailing blanks; nothing at the end of the file, which a
// line starting with byte 0x1A also marks. A line that with its end would fill a buffer of `size`
// bytes is skipped, and is error 16.
std::optional<std::string> fio_read_line(std::FILE* stream, std::size_t size,
                                         continuation continued = continuation::off);

// Reads whole items of `item_size` bytes; error 57 when the file ends first.
void fio_read_blocks(file& from, std::span<std::byte> buffer, std::size_t item_size = 1);

template <class T>
T fio_read(file& from) {
  T item{};
  fio_read_blocks(from, std::as_writable_bytes(std::span(&item, 1)), sizeof item);
  return item;
}

template <class T>
void fio_write(file& to, T item) {
  to.write(std::as_bytes(std::span(&item, 1)));
}

}  // namespace durvomat
