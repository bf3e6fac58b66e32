/*
 * Converts between values and character positions on a scale, and builds the lines of numbers and
 * ticks that go with it. gr_position and gr_cell lead from a value to a position, gr_value_at
 * leads back. gr_scale_numbers takes its values from gr_value_at and has gr_axis_number fit each
 * into its field.
 */
#include "graphics/character_plot.h"

#include <charconv>
#include <cmath>

#include "store/strings.h"

namespace durvomat {
namespace {

// The number that the text of a field says.
double reading_of(std::string_view field) {
  field.remove_prefix(field.find_first_not_of(' '));
  double number = 0;
  std::from_chars(field.data(), field.data() + field.size(), number);
  return number;
}

}  // namespace

character_canvas::character_canvas(int width, int height, char background)
    : width_(width), height_(height) {
  constexpr int max_cells = 16383;
  // Dividing avoids the overflow that width * height could run into. A width of 114 allows 143
  // lines; the width must not be 0.
  if (height > max_cells / width) gr_too_big();
  cells_.assign(width * height, background);
}

int gr_position(const nice_scale& scale, double v, double lead) {
  constexpr double far_off = 1e6;
  // The clamp comes before the cast, as converting a double beyond the range of int is undefined.
  return static_cast<int>(std::clamp((v - scale.min) * scale.scale + lead, -far_off, far_off));
}

int gr_cell(const nice_scale& scale, double v) {
  constexpr double lead = 0.01;  // lifts a value that single precision has put just below a cell
  return std::clamp(gr_position(scale, v, lead), 0, scale.width - 1);
}

double gr_value_at(const nice_scale& scale, int position) {
  const double unit = (scale.max - scale.min) / (scale.width - 1);
  const double v = scale.min + position * unit;
  return std::abs(v) < 1e-6 * unit ? 0 : v;  // what rounding has left of 0 could print as "-0"
}

std::string gr_axis_number(double v, const number_format& format) {
  const auto fits = [&](const std::string& text) { return std::ssize(text) <= format.width; };
  const std::string compact = val_trim_exponent(format_exponent(v));
  if (val_is_number(v)) {
    constexpr double small = 1e-3;  // below this, the exponent form is the shorter one
    const std::string text = field_value(v, format);
    const double shown = reading_of(text);
    // Only automatic decimals count as cut; a fixed number of them is taken as wanted. A value cut
    // to 0 is refused even when the exponent form does not fit, and the field then stays blank.
    const bool is_cut = format.decimals == automatic_decimals && shown != reading_of(compact);
    const bool misleads = is_cut && (shown == 0 || (std::abs(v) < small && fits(compact)));
    if (fits(text) && !misleads) return text;
  }
  return field_text(fits(compact) ? compact : "", format.width, format.side);
}

std::string gr_scale_numbers(const nice_scale& scale, const number_format& first,
                             const number_format& others) {
  std::string line = gr_axis_number(gr_value_at(scale, 0), first);
  // A scale 41 wide with fields of 20 gets numbers at positions 0, 20 and 40.
  for (int position = others.width; position < scale.width; position += others.width) {
    line += gr_axis_number(gr_value_at(scale, position), others);
  }
  return line;
}

std::string gr_ruler(const nice_scale& scale, char tick, char filler) {
  std::string line(scale.width, filler);
  for (int position = 0; position < scale.width; position += scale.interval) line[position] = tick;
  return line;
}

char gr_symbol_or(std::span<const value> symbols, int k, char otherwise) {
  const std::string text = k < std::ssize(symbols) ? chs_text_of_code(symbols[k]) : "";
  return text.empty() ? otherwise : text.front();
}

}  // namespace durvomat
