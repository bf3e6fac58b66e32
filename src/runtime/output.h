// The results channel and the primitives that all printing goes through.
//
// The channel collects characters into lines. A finished line goes to the `output` file and the
// screen, when those copies are on, and to "results.out" in the current directory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/file.h"
#include "store/format.h"

namespace durvomat {

// Where text goes: the results channel unless another device is named.
enum class out_device { results, console };
inline constexpr out_device out_results = out_device::results;
inline constexpr out_device out_console = out_device::console;

void out_puts(std::string_view text, out_device device = out_results);
void out_putc(char c, out_device device = out_results);
void out_putline(std::string_view text = {}, out_device device = out_results);
void out_repeat(char c, int n, out_device device = out_results);
void out_spaces(int n, out_device device = out_results);

// ---- Fields. Each has a form that returns the text and one that prints it on the results channel.

enum class justify { left, right };

// The text padded or cut to the width; whole when the width is below 1.
std::string field_text(std::string_view text, int width, justify side);

struct number_format {
  int width = 0;       // of the field; 0 for the text alone
  int max_length = 0;  // to which decimals are cut; 0 for no limit
  int decimals = automatic_decimals;
  justify side = justify::right;
};

// Any value in a field. Decimals, strings and dates are cut to it; a number's integer part and
// exponent form never are, and widen it instead.
std::string field_value(value v, const number_format& format = {});

void out_field(std::string_view text, int width, justify side);
void out_int(std::int64_t n, int width = 0, justify side = justify::right);
void out_double(value v, const number_format& format = {});

// ---- Lines that several commands print.

// An empty line and the title.
void out_title(std::string_view title);

// Under the `trace` setting, one step of an iterative fit.
void out_iter_trace(std::span<const double> coefficients, double log_likelihood);

// "3 [7.5 %] data values omitted." and the like; nothing when both counts are 0.
void out_omitted_summary(int data, int missing, int total);

// The drawing characters (code page 437) of tables and character plots.
inline constexpr std::string_view out_box_chars =
    "\xBE\xCE\xCD\xC2\xB8\xCA\xBA\xDB\xDB\xDD\xDD\x20\xDC\xC0\xC0\xB4"
    "\xDA\xC5\xD9\xBF\xC3\xBF\xD1\xC4\xC4\xCF\xC1\xB3\xC3\xB9\xCB";

namespace glyph {
inline constexpr char blank = out_box_chars[11];
inline constexpr char level = out_box_chars[23];           // ─
inline constexpr char upright = out_box_chars[27];         // │
inline constexpr char cross = out_box_chars[17];           // ┼
inline constexpr char top_left = out_box_chars[16];        // ┌
inline constexpr char top_right = out_box_chars[21];       // ┐
inline constexpr char bottom_left = out_box_chars[13];     // └
inline constexpr char bottom_right = out_box_chars[18];    // ┘
inline constexpr char left_tee = out_box_chars[20];        // ├
inline constexpr char right_tee = out_box_chars[15];       // ┤
inline constexpr char down_tee = out_box_chars[3];         // ┬
inline constexpr char up_tee = out_box_chars[26];          // ┴
inline constexpr char full_block = out_box_chars[7];       // █
inline constexpr char half_block = out_box_chars[12];      // ▄
inline constexpr char left_half_block = out_box_chars[9];  // ▌
}  // namespace glyph

// ---- The channel's life; for the language.

struct results_channel {
  std::string unfinished_line;
  std::optional<file> results_file;  // open from the first line of a call to the call's end
  std::optional<file> output_copy;
  bool screen_copy = false;
};

results_channel& out_channel();

// Empties "results.out"; error 29 when it cannot be opened.
void out_empty_results();

// Closes the file, if one is open, and reports a failure as error 40. It is gone in either case.
void out_close(std::optional<file>& open_file);

}  // namespace durvomat
