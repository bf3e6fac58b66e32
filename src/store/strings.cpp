#include "store/strings.h"

#include <cstdint>
#include <optional>
#include <span>

#include "errors/error.h"
#include "platform/module_state.h"
#include "store/format.h"
#include "store/memory.h"
#include "store/paging.h"
#include "store/search.h"

namespace durvomat {
namespace {

// An entry of the index file: where a text of the paged table lies in the paging file.
struct text_extent {
  std::int64_t offset;
  std::int64_t length;
};

struct string_table {
  counted_table<std::span<char>> texts;           // by index - 1; empty while the table is paged
  counted_table<int> sorted;                      // the indices, in the byte order of their texts
  temporary_file index_file = no_temporary_file;  // while the table is paged
  bool paged = false;
  bool growing = false;  // `texts` is being moved to a larger block, and must not be paged now

  int count() const { return static_cast<int>(sorted.size()); }
};

string_table& table() { return module_state<string_table>(); }

std::int64_t index_file_offset(int index) {
  return std::int64_t{sizeof(text_extent)} * (index - 1);
}

text_extent extent_of(int index) {
  text_extent extent{};
  pag_read_file(table().index_file, index_file_offset(index),
                std::as_writable_bytes(std::span(&extent, 1)));
  return extent;
}

void store_on_disk(int index, std::span<const char> text) {
  const text_extent extent{pag_store(std::as_bytes(text)), std::ssize(text)};
  try {
    pag_write_file(table().index_file, index_file_offset(index),
                   std::as_bytes(std::span(&extent, 1)));
  } catch (...) {
    pag_release(extent.offset, extent.length);
    throw;
  }
}

// Gives the extents of texts `count` down to 1 back to the paging file. One whose entry cannot be
// read is merely never used again.
void release_on_disk(int count) noexcept {
  for (int index = count; index > 0; --index) {
    text_extent extent{};
    const std::span entry = std::as_writable_bytes(std::span(&extent, 1));
    if (sys_read_at(table().index_file, index_file_offset(index), entry) == std::ssize(entry)) {
      pag_release(extent.offset, extent.length);
    }
  }
}

// The text lies in the table, valid until the next counted allocation, or else in `buffer`.
std::string_view chs_text_of_index(int index, std::string& buffer) {
  if (!table().paged) return {table().texts[index - 1].data(), table().texts[index - 1].size()};
  const text_extent extent = extent_of(index);
  buffer.resize(extent.length);
  pag_read(extent.offset, std::as_writable_bytes(std::span(buffer)));
  return buffer;
}

std::optional<int> chs_index_of_code(value code) {
  const double index = (code - val_code_base) / val_code_step + 0.5;
  if (!(index >= 1 && index < table().count() + 1)) return std::nullopt;
  return static_cast<int>(index);
}

std::string_view text_of_code(value code, std::string& buffer) {
  const std::optional<int> index = chs_index_of_code(code);
  return index ? chs_text_of_index(*index, buffer) : std::string_view();
}

void free_resident_texts() {
  for (const std::span<char> text : table().texts) mem_free(text.data(), text.size());
  table().texts = decltype(string_table::texts)();
}

// Makes room for one more text in both lists, so that entering it cannot fail half way.
void grow() {
  string_table& t = table();
  const std::size_t room = std::min(2 * t.count() + 48, max_texts);
  if (t.sorted.size() == t.sorted.capacity()) t.sorted.reserve(room);
  if (t.paged || t.texts.size() < t.texts.capacity()) return;
  struct growth {
    growth() { table().growing = true; }
    ~growth() { table().growing = false; }
  } const under_way;
  t.texts.reserve(room);
}

void chs_store_text(int index, std::string_view text) {
  string_table& t = table();
  if (!t.paged) {
    char* copy = static_cast<char*>(mem_alloc(text.size()));
    if (!t.paged) {  // that very allocation may have paged the table
      t.texts.emplace_back(copy, text.copy(copy, text.size()));
      return;
    }
    mem_free(copy, text.size());
  }
  store_on_disk(index, text);
}

int chs_lookup_or_insert(std::string_view text) {
  string_table& t = table();
  std::string buffer;
  const search_result search = srt_bsearch(t.count(), [&](int position) {
    return chs_text_of_index(t.sorted[position - 1], buffer).compare(text);
  });
  if (search.found) return t.sorted[search.position - 1];

  if (t.count() == max_texts) err_raise(error_code::out_of_range, "too many character strings");
  grow();
  const int index = t.count() + 1;
  chs_store_text(index, text);
  t.sorted.insert(t.sorted.begin() + search.position, index);
  return index;
}

std::string_view trimmed(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

value chs_code_of_text(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (chs_settings.trim) text = trimmed(text);
  if (text.empty()) return val_missing_value;
  return chs_code_of_index(chs_lookup_or_insert(text.substr(0, max_text_length)));
}

value chs_label_with_number(std::string_view prefix, value v) {
  return chs_code_of_text(std::string(prefix) + val_format(v));
}

std::string chs_text_of_code(value code) {
  std::string buffer;
  return std::string(text_of_code(code, buffer));
}

int chs_compare_codes(value a, value b) {
  if (a == b) return 0;
  std::string buffer_a, buffer_b;
  return text_of_code(a, buffer_a).compare(text_of_code(b, buffer_b));
}

// An empty table needs no memory, so a paged one comes back: new texts need no disk, which may be
// full, and the table can move out again when memory next runs short.
void chs_clear_all() {
  string_table& t = table();
  const int count = t.count();
  t.sorted.clear();
  free_resident_texts();
  if (!t.paged) return;
  release_on_disk(count);
  chs_close_index_file();
  t.paged = false;
}

bool chs_page_out() {
  string_table& t = table();
  if (t.paged || t.growing || t.texts.empty()) return false;
  if (t.index_file == no_temporary_file) t.index_file = pag_create_file();
  // Nothing is freed until everything is written, so a full disk loses no text; and then the texts
  // written so far give their room back.
  int stored = 0;
  try {
    for (; stored < t.count(); ++stored) store_on_disk(stored + 1, t.texts[stored]);
  } catch (...) {
    release_on_disk(stored);
    chs_close_index_file();
    throw;
  }
  free_resident_texts();
  t.paged = true;
  return true;
}

void chs_close_index_file() {
  if (table().index_file != no_temporary_file) sys_close_temporary(table().index_file);
  table().index_file = no_temporary_file;
}

}  // namespace durvomat
