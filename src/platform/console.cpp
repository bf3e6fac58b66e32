#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>

namespace durvomat {
namespace {

constexpr std::u16string_view code_page_437_high =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
static_assert(code_page_437_high.size() == 128);

constexpr char prompt_byte = 16;
constexpr char16_t prompt_glyph = u'►';

bool is_high(char c) { return (c & 0x80) != 0; }

// Of a run of high bytes: every lead byte is followed by as many continuation bytes as it
// announces.
bool is_utf8(std::string_view run) {
  const auto leading_ones = [](char c) { return std::countl_one(static_cast<unsigned char>(c)); };
  while (!run.empty()) {
    const std::size_t length = leading_ones(run.front());
    const bool overlong = static_cast<unsigned char>(run.front()) < 0xC2;
    if (overlong || length > 4 || length > run.size()) return false;
    for (const char c : run.substr(1, length - 1)) {
      if (leading_ones(c) != 1) return false;
    }
    run.remove_prefix(length);
  }
  return true;
}

void append_utf8(std::string& text, char16_t glyph) {
  if (glyph >= 0x800) {
    text += char(0xE0 | glyph >> 12);
    text += char(0x80 | (glyph >> 6 & 0x3F));
  } else {
    text += char(0xC0 | glyph >> 6);
  }
  text += char(0x80 | (glyph & 0x3F));
}

// While it lives, the terminal hands over single keys and does not echo them.
class key_mode {
 public:
  key_mode() { tcgetattr(STDIN_FILENO, &saved_); }
  key_mode(const key_mode&) = delete;
  ~key_mode() { tcsetattr(STDIN_FILENO, TCSANOW, &saved_); }

  int wait_for_byte() { return read(1, 0); }

  // EOF unless a byte comes within a tenth of a second, as the rest of an escape sequence does.
  int following_byte() {
    const int byte = read(0, 1);
    std::clearerr(stdin);
    return byte;
  }

 private:
  int read(cc_t least_bytes, cc_t tenths) {
    termios mode = saved_;
    mode.c_lflag &= ~tcflag_t{ICANON | ECHO};
    mode.c_cc[VMIN] = least_bytes;
    mode.c_cc[VTIME] = tenths;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    return std::getchar();
  }

  termios saved_{};
};

constexpr int escape = 27, backspace = 8, rubout = 127;

struct special_key {
  std::string_view sequence;  // what follows the escape character
  int code;
};

constexpr special_key special_keys[] = {
    {"OP", 10},        {"OQ", 23},        {"OR", 14},   {"OS", 15},   {"[15~", 2},   // F1 to F5
    {"[17~", 21},      {"[18~", 12},      {"[19~", 16}, {"[20~", 11}, {"[21~", 17},  // F6 to F10
    {"[H", 1},         {"[1~", 1},        {"[F", 6},    {"[4~", 6},                  // Home, End
    {"[A", 5},         {"[B", 24},        {"[D", 19},   {"[C", 4},                   // the arrows
    {"[5~", 18},       {"[6~", 3},        {"[2~", 22},  {"[3~", 7},  // PgUp, PgDn, Ins, Del
    {"[1;5D", 0x7300}, {"[1;5C", 0x7400},                            // Ctrl-Left, Ctrl-Right
};

std::string read_escape_sequence(key_mode& keys) {
  std::string sequence;
  for (int byte; (byte = keys.following_byte()) != EOF;) {
    sequence += static_cast<char>(byte);
    if (sequence.size() > 1 && byte >= '@') break;
  }
  return sequence;
}

int read_terminal_key() {
  for (key_mode keys;;) {
    const int byte = keys.wait_for_byte();
    if (byte != escape) return byte;
    const std::string sequence = read_escape_sequence(keys);
    if (sequence.empty()) return escape;
    const auto key = std::ranges::find(special_keys, sequence, &special_key::sequence);
    if (key != std::end(special_keys)) return key->code;
  }
}

}  // namespace

std::string con_glyphs(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const std::string_view run(bytes.begin(), std::ranges::find_if_not(bytes, is_high));
    if (!run.empty() && is_utf8(run)) {
      text += run;
    } else if (!run.empty()) {
      for (const char c : run) append_utf8(text, code_page_437_high[c & 0x7F]);
    } else if (bytes.front() == prompt_byte) {
      append_utf8(text, prompt_glyph);
    } else {
      text += bytes.front();
    }
    bytes.remove_prefix(std::max<std::size_t>(run.size(), 1));
  }
  return text;
}

void con_write(std::string_view bytes) {
  const auto put = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
  if (bytes.empty()) return;
  const bool has_glyphs =
      std::ranges::any_of(bytes, [](char c) { return is_high(c) || c == prompt_byte; });
  if (has_glyphs && con_is_terminal(stdout)) {
    put(con_glyphs(bytes));
  } else {
    put(bytes);
  }
}

void con_flush() { std::fflush(stdout); }

bool con_is_terminal(std::FILE* stream) { return stream && isatty(fileno(stream)); }

std::optional<int> con_read_key() {
  const int key = con_is_terminal(stdin) ? read_terminal_key() : std::getchar();
  if (key == EOF) return std::nullopt;
  return key == rubout ? backspace : key;
}

void con_message_box(std::string_view title, std::string_view text) {
  for (const std::string_view piece : {title, {": "}, text, {"\n"}}) con_write(piece);
  con_flush();
}

}  // namespace durvomat
