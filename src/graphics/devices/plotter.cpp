/*
 * Carries out the public drawing operations on top of a driver's virtual functions. An operation
 * saturates its numbers, lets the driver append instructions to pending_, and ends in
 * finish_operation, which passes a large buffer on to the file and checks for an interrupt. Some
 * shapes are built from other public operations, so those checks also fall between their strokes.
 * The last call is close, which adds the trailer before it empties the buffer.
 */
#include "graphics/devices/plotter.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "errors/error.h"
#include "store/format.h"
#include "store/memory.h"

namespace durvomat {
namespace {

constexpr std::size_t pending_limit = 32 * 1024;

int saturated(int n) { return std::clamp(n, -max_device_units, max_device_units); }
point saturated(point p) { return {saturated(p.x), saturated(p.y)}; }

rectangle saturated(rectangle r) {
  return spanned_by(saturated(point{r.left, r.top}), saturated(point{r.right, r.bottom}));
}

}  // namespace

plotter::plotter(file plot_file, const page_layout& layout)
    : file_(std::move(plot_file)), layout_(layout) {}

int plotter::text_width(std::string_view text) const {
  return width_of_characters(static_cast<int>(text.size()));
}

void plotter::text(point at, std::string_view text, int colour) {
  if (!text.empty()) draw_text(saturated(at), text, colour);
  finish_operation();
}

void plotter::text_centred(point at, std::string_view text, int colour) {
  if (!text.empty()) draw_centred_text(saturated(at), text, colour);
  finish_operation();
}

void plotter::text_right(point at, std::string_view text, int colour) {
  this->text({at.x - text_width(text), at.y}, text, colour);
}

void plotter::line(point from, point to, int colour) {
  draw_line(saturated(from), saturated(to), colour);
  finish_operation();
}

void plotter::tick(point at, tick_kind kind, int colour) {
  const bool is_long = kind == tick_kind::long_up || kind == tick_kind::long_right;
  // The bool picks entry 0 for short and 1 for long. The quarters are multiplied in before the
  // division: a cell 4 high with one quarter gives 4 * 1 / 4 = 1, while 1 / 4 first would give 0.
  const int quarters = layout_.tick_quarters[is_long];
  if (kind == tick_kind::short_up || kind == tick_kind::long_up) {
    line(at, {at.x, at.y - char_height() * quarters / 4}, colour);
  } else {
    line(at, {at.x + char_width() * quarters / 4, at.y}, colour);
  }
}

void plotter::box(rectangle edges, int colour) {
  draw_box(saturated(edges), colour);
  finish_operation();
}

void plotter::fill_box(rectangle edges, int pattern) {
  draw_filled_box(saturated(edges), pattern);
  finish_operation();
}

void plotter::marker(point centre, int symbol, int colour, int size) {
  draw_marker(saturated(centre), symbol, colour, saturated(size));
  finish_operation();
}

void plotter::polygon(std::span<const point> vertices, int colour) {
  if (vertices.empty()) return;
  scratch<point> closed;
  closed.reserve(vertices.size() + 1);
  for (const point vertex : vertices) closed.push_back(saturated(vertex));
  // The ends are compared after saturation, so two ends that differ only beyond the limit count as
  // one. A single vertex stays a single point.
  if (closed.back() != closed.front()) closed.push_back(closed.front());
  draw_polygon(closed, colour);
  finish_operation();
}

void plotter::flush() {
  write_pending();
  file_.flush();
}

void plotter::close() {
  write_trailer();
  write_pending();
  file_.close();
}

void plotter::draw_centred_text(point at, std::string_view text, int colour) {
  this->text({at.x - text_width(text) / 2, at.y}, text, colour);
}

void plotter::draw_polygon(std::span<const point> vertices, int colour) {
  for (std::size_t i = 1; i < vertices.size(); ++i) line(vertices[i - 1], vertices[i], colour);
}

void plotter::diamond(point centre, int half_width, int half_height, int colour) {
  const auto [x, y] = centre;
  const point corners[] = {
      {x, y - half_height}, {x + half_width, y}, {x, y + half_height}, {x - half_width, y}};
  for (int i = 0; i < 4; ++i) line(corners[i], corners[(i + 1) % 4], colour);
}

void plotter::chevron(point tip, int reach, int colour) {
  line(tip, {tip.x + reach, tip.y - std::abs(reach)}, colour);
  line(tip, {tip.x + reach, tip.y + std::abs(reach)}, colour);
}

void plotter::write(int number) {
  // The longest 32-bit number, -2147483648, takes 11 characters. to_chars adds no terminator, so
  // the end that it returns sets the length.
  char digits[12];
  pending_.append(digits, std::to_chars(digits, std::end(digits), number).ptr);
}

void plotter::write(double number) { write(format_general(number)); }

std::string_view plotter::up_to_placeholder(std::string_view& pattern) {
  // The pattern needs a "{}" for each value: without one, find gives npos, before takes the whole
  // rest, and the substr below throws std::out_of_range.
  const std::string_view before = pattern.substr(0, pattern.find("{}"));
  pattern = pattern.substr(before.size() + 2);
  return before;
}

void plotter::write_pending() {
  // Taken out first, so that the trailer does not bring back what a failed write has half written.
  if (!pending_.empty()) file_.write(std::exchange(pending_, {}));
}

// Only between operations may a failure strike: the trailer must not follow half an instruction.
void plotter::finish_operation() {
  // A driver must not call line or another public operation while its own instruction is half
  // written, because this may empty the buffer or raise an error right there.
  if (pending_.size() >= pending_limit) write_pending();
  err_check_interrupt();
}

}  // namespace durvomat
