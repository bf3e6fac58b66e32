/*
 * Collects printed text in the channel's unfinished_line and passes on what is ready, first to the
 * copies that are on and then to the results file. The functions for fields and lines build their
 * text and end in out_puts, so output keeps the order of the calls. out_empty_results starts the
 * file afresh and closes it, and the next delivery reopens it for appending. Console text bypasses
 * the buffer and the copies.
 */
#include "runtime/output.h"

#include <algorithm>
#include <utility>

#include "errors/error.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/module_state.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

// A line without end is passed on in pieces of this length.
constexpr std::size_t longest_unfinished_line = 511;

// `open` decides whether old contents are cut or kept. The stream is checked before the file
// enters the channel; the returned reference holds only until results_file is closed or replaced.
file& open_results(std::FILE* (*open)(const std::string&)) {
  const std::string name = "results.out";
  file results(open(name), name);
  if (!results.stream()) err_raise(error_code::cannot_open_output, name);
  return out_channel().results_file.emplace(std::move(results));
}

void deliver(std::string_view lines) {
  results_channel& channel = out_channel();
  if (channel.output_copy) channel.output_copy->write(lines);
  if (channel.screen_copy) con_write(lines);
  file& results =
      channel.results_file ? *channel.results_file : open_results(sys_open_for_appending);
  results.write(lines);
  results.flush();  // the host may read it at any time
}

// Multiplying by 100.0 first keeps the division out of integers. 3 of 40 is 7.5, padded on the
// right to four characters: "3 [7.5 %]".
std::string share_of(int count, int total) {
  const number_format percentage{.width = 4, .max_length = 4, .side = justify::left};
  return std::to_string(count) + " [" +
         field_value(val_number_or_missing(100.0 * count / total), percentage) + "%]";
}

}  // namespace

results_channel& out_channel() { return module_state<results_channel>(); }

void out_empty_results() {
  // Closed at once: ext4 takes a file that is truncated, written and closed for the replacement of
  // a document, and sends it to the disk, which would cost every call milliseconds.
  open_results(sys_open_for_writing);
  out_close(out_channel().results_file);
}

void out_close(std::optional<file>& open_file) {
  // The optional is emptied before close() runs, so a failure there cannot leave a half-closed
  // file in the channel.
  if (open_file) std::exchange(open_file, std::nullopt)->close();
}

void out_puts(std::string_view text, out_device device) {
  if (device == out_console) return con_write(text);
  std::string& buffer = out_channel().unfinished_line;
  buffer += text;
  const std::size_t line_start = buffer.rfind('\n') + 1;
  // Everything up to the last line break is ready, plus whole pieces of the unfinished rest. With
  // no break at all, rfind gives npos and line_start wraps to 0: of 1200 characters, 1200 % 511 =
  // 178 stay and 1022 go out.
  const std::size_t ready = buffer.size() - (buffer.size() - line_start) % longest_unfinished_line;
  if (ready == 0) return;
  deliver(std::string_view(buffer).substr(0, ready));
  buffer.erase(0, ready);
}

void out_putc(char c, out_device device) { out_puts({&c, 1}, device); }

void out_putline(std::string_view text, out_device device) {
  out_puts(text, device);
  out_putc('\n', device);
}

void out_repeat(char c, int n, out_device device) {
  constexpr int most_at_once = 1 << 16;
  // Long runs go out in pieces, so that they can be interrupted and need little memory: 100000 is
  // printed as 65536 and then 34464. A count of 0 or less prints nothing.
  for (; n > 0; n -= most_at_once) {
    err_check_interrupt();
    out_puts(std::string(std::min(n, most_at_once), c), device);
  }
}

void out_spaces(int n, out_device device) { out_repeat(' ', n, device); }

std::string field_text(std::string_view text, int width, justify side) {
  if (width < 1) return std::string(text);
  // Cutting keeps the start of the text, whichever side it is justified to.
  text = text.substr(0, width);
  return (side == justify::left ? pad_right : pad_left)(std::string(text), width, ' ');
}

std::string field_value(value v, const number_format& format) {
  const std::string text = val_format(v, format.decimals, format.max_length);
  int width = format.width;
  if (width > 0 && width < std::ssize(text) && val_is_number(v)) {
    // Finds the part of a number that must survive: up to the point, or the whole text if it has
    // an exponent or no point. "1234.5" in a field of 3 widens it to 4 and prints as "1234".
    const std::size_t point = text.find('e') == text.npos ? text.find('.') : text.npos;
    width = std::max(width, static_cast<int>(std::min(point, text.size())));
  }
  return field_text(text, width, format.side);
}

void out_field(std::string_view text, int width, justify side) {
  out_puts(field_text(text, width, side));
}

void out_int(std::int64_t n, int width, justify side) {
  const std::string digits = std::to_string(n);
  // The field is at least as wide as the digits, since field_text would otherwise cut them.
  out_field(digits, std::max(width, static_cast<int>(digits.size())), side);
}

void out_double(value v, const number_format& format) { out_puts(field_value(v, format)); }

void out_title(std::string_view title) {
  out_putline();
  out_putline(title);
}

void out_iter_trace(std::span<const double> coefficients, double log_likelihood) {
  if (!cmd_settings.trace) return;
  std::string line = "Likelihood " + val_format(val_number_or_missing(log_likelihood)) + "Coeff ";
  for (const double b : coefficients) {
    line += val_format(val_stored(val_number_or_missing(b))) + ' ';
  }
  out_putline(line);
}

void out_omitted_summary(int data, int missing, int total) {
  std::string line;
  if (data > 0) line += share_of(data, total) + " data";
  if (data > 0 && missing > 0) line += " values and ";
  if (missing > 0) line += share_of(missing, total) + " missing";
  if (!line.empty()) out_putline(line + " values omitted.");
}

}  // namespace durvomat
