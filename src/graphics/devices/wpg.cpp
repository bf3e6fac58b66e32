// WPG version 1, a binary format: a header, then records of a type byte, a length byte and a body
// whose words are signed 16-bit numbers, low byte first. The unit is 1/1200 inch. A colour number
// picks a palette entry; there are no pages.
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

#include "graphics/devices/drivers.h"

namespace durvomat {
namespace {

using namespace std::string_view_literals;

constexpr page_layout landscape_layout{{120, 120, 11400, 8400}, 120, 80, {2, 4}};
constexpr page_layout portrait_layout{{120, 120, 7200, 10800}, 120, 80, {2, 4}};

// The signature; the offset of the first record; product, file type and version; no encryption.
constexpr std::string_view file_header = "\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0"sv;

enum class record {
  fill_attributes = 0x01,
  line_attributes = 0x02,
  line = 0x05,
  rectangle = 0x07,
  ellipse = 0x09,
  text = 0x0C,
  text_attributes = 0x0D,
  start = 0x0F,
  end = 0x10,
};

enum class fill_style { hollow = 0, solid = 1 };
enum class alignment { left = 0, centre = 1 };

constexpr int format_version = 1, solid_line = 1, line_width = 1, typeface = 4432;
constexpr int default_text_size = 12;
constexpr std::size_t longest_text = 248;  // a length byte of 255 would announce a longer field

// Two fields of one byte, as the word that they make.
constexpr int bytes(int first, int second) { return (first & 0xFF) | (second & 0xFF) << 8; }

constexpr int palette_index(int colour) { return base_colour(colour) + 1; }

// Attributes and shapes are separate records, and attributes apply to the shapes after them. The
// members that end in _sent_ hold the last attributes written, so that an equal set is not
// repeated; new code that writes attribute records has to keep them up to date.
class wpg_driver final : public plotter {
 public:
  wpg_driver(file plot_file, orientation page)
      : plotter(std::move(plot_file),
                page == orientation::landscape ? landscape_layout : portrait_layout) {
    write(file_header);
    // The page size counts the margin before the area a second time, after it: in landscape 11400
    // + 120 = 11520 by 8400 + 120 = 8520.
    write_record(record::start, {bytes(format_version, 0), area().right + area().left,
                                 area().bottom + area().top});
  }

  // The attributes that were sent stay in force: the picture goes on from the last command.
  void begin_plot() override { set_text_size(default_text_size); }

  int text_height() const override { return text_size() * 24; }

 private:
  int width_of_characters(int count) const override { return count * text_size() * 11; }

  void draw_text(point at, std::string_view text, int colour) override {
    write_text(at, text, colour, alignment::left);
  }

  void draw_centred_text(point at, std::string_view text, int colour) override {
    write_text(at, text, colour, alignment::centre);
  }

  void draw_line(point from, point to, int colour) override {
    use_line_colour(colour);
    write_record(record::line, {from.x, upward(from.y), to.x, upward(to.y)});
  }

  void draw_box(rectangle edges, int colour) override {
    paint_box(edges, fill_style::hollow, colour);
  }

  void draw_filled_box(rectangle edges, int pattern) override {
    paint_box(edges, fill_style::solid, pattern);
  }

  // Ellipses and rectangles keep the outline colour of the last line.
  static constexpr int marker_unit = 10;

  // Undoes the scaling in draw_marker: a radius of 57 gives size 5, drawn as a circle of radius
  // 50, and a radius under 10 gives 0.
  int marker_size(int radius) const override { return radius / marker_unit; }

  void draw_marker(point centre, int shape, int colour, int size) override {
    // Emptied so that use_fill writes its record for this marker even when style and colour are
    // unchanged.
    fill_sent_.reset();
    use_fill(is_filled(colour) ? fill_style::solid : fill_style::hollow, colour);
    // The fractions of u below are in whole units: size 3 gives u = 30, and u + u / 4 is 37.
    // Diamonds and chevrons are made of lines, so they take the colour along and do not use the
    // fill.
    const int u = marker_unit * size;
    switch (shape) {  // clang-format off
      case symbol::diamond: return diamond(centre, 2 * u, u + u / 4, colour);
      case symbol::turned_diamond: return diamond(centre, u + u / 4, 2 * u, colour);
      case symbol::ellipse: return write_ellipse(centre, u + u / 2, u + u / 8);
      case symbol::turned_ellipse: return write_ellipse(centre, u + u / 8, u + u / 2);
      case symbol::square: return write_bar(centre, u, u);
      case symbol::tall_bar: return write_bar(centre, u / 2, u + u / 2);
      case symbol::wide_bar: return write_bar(centre, u + u / 2, u / 2);
      case symbol::right_chevron: return chevron(centre, 2 * u, colour);
      case symbol::left_chevron: return chevron(centre, -2 * u, colour);
      default: return write_ellipse(centre, u, u);
    }  // clang-format on
  }

  void write_trailer() override { write_record(record::end, {}); }

  void write_record(record type, std::initializer_list<int> words, std::string_view text = {}) {
    write(static_cast<char>(type));
    // Callers must keep the body within what one byte can count. The largest is a full text: 3
    // words and 248 characters, 254 bytes in all.
    write(static_cast<char>(2 * words.size() + text.size()));
    for (const int word : words) {
      // 300 goes out as 2C 01 and -2 as FE FF. Only the low 16 bits are written, so a value has to
      // lie in the signed 16-bit range.
      write(static_cast<char>(word));
      write(static_cast<char>(word >> 8));
    }
    write(text);
  }

  void use_line_colour(int colour) {
    const int index = palette_index(colour);
    // exchange stores the new index and hands back the old one. The optional starts empty and then
    // equals no index, so the first colour is sent.
    if (std::exchange(line_colour_sent_, index) == index) return;
    write_record(record::line_attributes, {bytes(solid_line, index), line_width});
  }

  void use_fill(fill_style style, int colour) {
    // Style and colour share one word, so a change of either sends the record: solid with index 3
    // is 1 + 3 * 256 = 769.
    const int attributes = bytes(static_cast<int>(style), palette_index(colour));
    if (std::exchange(fill_sent_, attributes) == attributes) return;
    write_record(record::fill_attributes, {attributes});
  }

  void write_text(point at, std::string_view text, int colour, alignment side) {
    const std::tuple attributes{palette_index(colour), text_size(), side};
    if (std::exchange(text_attributes_sent_, attributes) != attributes) {
      write_record(record::text_attributes,
                   {width_of_characters(1), text_height(), 0, 0, 0, 0, 0, typeface,
                    bytes(0, static_cast<int>(side)), bytes(0, palette_index(colour)), 0});
    }
    text = text.substr(0, longest_text);
    // The position is the top of the line and y runs upwards, so the height comes off: y 1000 in
    // landscape at size 12 gives 8400 - 1000 - 288 = 7112.
    write_record(record::text, {static_cast<int>(text.size()), at.x, upward(at.y) - text_height()},
                 text);
  }

  void paint_box(rectangle edges, fill_style style, int colour) {
    // Both attribute records have to precede the rectangle that they apply to; the outline gets
    // the colour of the filling.
    use_fill(style, colour);
    use_line_colour(colour);
    write_rectangle(edges);
  }

  void write_rectangle(rectangle r) {
    // The rectangle is placed by its lower left corner, hence the bottom edge here.
    write_record(record::rectangle, {r.left, upward(r.bottom), r.width(), r.height()});
  }

  void write_bar(point centre, int half_width, int half_height) {
    // This path does not pass through the public box and its saturation, so each edge goes through
    // device_units.
    write_rectangle(
        spanned_by({device_units(centre.x - half_width), device_units(centre.y - half_height)},
                   {device_units(centre.x + half_width), device_units(centre.y + half_height)}));
  }

  void write_ellipse(point centre, int x_radius, int y_radius) {
    constexpr int rotation = 0, first_angle = 0, last_angle = 360, flags = 0;
    write_record(record::ellipse,
                 {centre.x, upward(centre.y), device_units(x_radius), device_units(y_radius),
                  rotation, first_angle, last_angle, flags});
  }

  std::optional<int> line_colour_sent_, fill_sent_;
  std::optional<std::tuple<int, int, alignment>> text_attributes_sent_;
};

}  // namespace

// The file moves into the driver, which has only buffered the header and the start record when
// this returns.
std::unique_ptr<plotter> open_wpg(file plot_file, orientation page) {
  return std::make_unique<wpg_driver>(std::move(plot_file), page);
}

}  // namespace durvomat
