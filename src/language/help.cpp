/*
 * Lets the user browse the topics of a help file on the console. hlp_help opens the file,
 * read_index checks its layout and loads the table of topics, and hlp_pager then shows the list or
 * one topic and asks for a name, until the answer is empty. The checks must come first, because
 * show_topic sizes its buffer and seeks by the offsets in that table without testing them again.
 */
#include "language/help.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "language/dialogue.h"
#include "language/session.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/system.h"
#include "runtime/output.h"

namespace durvomat {
namespace {

// The file holds the mark, the number of topics twice, a record for each topic and one that gives
// the end of the last text, and then the texts, whose lines end in zero bytes.
constexpr char format_mark = '6';
// One byte for the mark and two for each of the two counts.
constexpr int header_bytes = 5;

// Filled from the raw bytes of the file, so the order and size of the fields are part of the
// format. A text runs from its own record's offset to that of the next record.
struct topic_record {
  char name[24];
  std::int32_t offset;
  std::int32_t unused;
};
static_assert(sizeof(topic_record) == 32);

void require(bool sound) {
  if (!sound) err_raise(error_code::invalid_help_file);
}

file open_help_file() {
  const std::string name = "nurel.cfg";
  const std::string installed = sys_module_directory() + "/../share/durvomat/" + name;
  // A file in the current directory wins over the installed one; when neither exists, the plain
  // name is the one opened.
  return fio_open(!fio_exists(name) && fio_exists(installed) ? installed : name, file_mode::read);
}

scratch<topic_record> read_index(file& help) {
  const std::int64_t size = help.size();
  require(size >= header_bytes && fio_read<char>(help) == format_mark);
  const int count = fio_read<std::int16_t>(help);
  require(count >= 1 && count == fio_read<std::int16_t>(help));
  // With 2 topics this asks for 5 + 3 * 32 = 101 bytes, since the closing record counts too.
  require(size >= header_bytes + (count + 1) * std::int64_t{sizeof(topic_record)});

  scratch<topic_record> index(count + 1);
  fio_read_blocks(help, std::as_writable_bytes(std::span(index)), sizeof(topic_record));
  // Ascending offsets within the file keep every text's length from being negative or running past
  // the end.
  require(std::ranges::is_sorted(index, {}, &topic_record::offset) && index.front().offset >= 0 &&
          index.back().offset <= size);
  // Names are later read as C strings, so each needs a zero byte inside its 24. The closing
  // record's name is not used and goes unchecked.
  for (int i = 0; i < count; ++i) require(std::ranges::count(index[i].name, '\0') > 0);
  return index;
}

// Either text may be the start of the other, so both "fi" and "fields" find "field". An empty name
// is refused because it would match whatever is typed.
bool hlp_match_topic(std::string_view typed, std::string_view name) {
  if (name.starts_with('%')) name.remove_prefix(1);
  return !name.empty() && (name.starts_with(typed) || typed.starts_with(name));
}

void show_list(std::span<const topic_record> topics) {
  constexpr int name_width = 13, names_per_line = 6;
  for (int shown = 1; const topic_record& topic : topics) {  // the first line is one short
    con_write(field_text(topic.name, name_width, justify::left));
    if (++shown % names_per_line == 0) con_write("\n");
  }
}

// The key, in lower case; the end of the input counts as "q".
char ask_for_more() {
  constexpr std::string_view prompt = "Press <RETURN>, <SPACE> or Q";
  con_write(std::string(prompt) + '\r');
  con_flush();
  const int key = con_read_key().value_or('q');
  con_write(std::string(prompt.size(), ' ') + '\r');
  return to_lower(static_cast<char>(key));
}

void show_topic(file& help, const topic_record& topic, std::int32_t end) {
  const std::string name = topic.name, indent(20, ' ');
  con_write(indent + name + '\n' + indent + std::string(name.size(), '-') + '\n');
  scratch<char> bytes(end - topic.offset);
  help.seek(topic.offset);
  fio_read_blocks(help, std::as_writable_bytes(std::span(bytes)));

  int lines_shown = 2;
  for (std::string_view text(bytes.data(), bytes.size()); !text.empty();) {
    // The line keeps its zero byte. Without one, it is the whole remainder, and the test of its
    // last character below ends the topic.
    const std::string_view line = text.substr(0, std::min(text.find('\0'), text.size() - 1) + 1);
    text.remove_prefix(line.size());
    con_write(line);
    if (line.back() != '\0') return;
    con_write("\n");
    if (++lines_shown < cmd_session().screen_lines - 1) continue;
    const char key = ask_for_more();
    if (key == 'q') return;
    // Space allows nearly a full screen before the next prompt; another key gives back one line,
    // so the prompt returns after the next one.
    lines_shown = key == ' ' ? 1 : lines_shown - 1;
  }
}

void hlp_pager(file& help, std::span<const topic_record> index) {
  const std::span topics = index.first(index.size() - 1);
  con_write("\n");
  for (auto topic = topics.end();;) {
    // The end position stands for "no topic": it brings up the list at the start and again after a
    // name that matches nothing. Reading one record past the topic is valid even for the last, as
    // the closing record follows it.
    topic == topics.end() ? show_list(topics) : show_topic(help, *topic, (&*topic)[1].offset);
    const std::string typed = cmd_ask("\nEnter name or <RET> > ").value_or("");
    con_write("\n");
    if (typed.empty()) return;
    topic = std::ranges::find_if(
        topics, [&](const topic_record& t) { return hlp_match_topic(typed, t.name); });
  }
}

}  // namespace

void hlp_help() {
  file help = open_help_file();
  hlp_pager(help, read_index(help));
}

}  // namespace durvomat
