// HP-GL, for pen plotters. The unit is a tenth of a point. A colour number picks a pen and a line
// type; nothing is filled, and there are no pages.
#include <optional>
#include <utility>

#include "graphics/devices/drivers.h"

namespace durvomat {
namespace {

constexpr page_layout landscape_layout{{0, 0, 6840, 5040}, 120, 80, {1, 2}};
constexpr page_layout portrait_layout{{0, 0, 4320, 6480}, 120, 80, {1, 2}};

constexpr int pens = 7, line_types = 7;
constexpr char end_of_label = '\x03';

// In centimetres: a character's width and height for each point of text size, and a device unit.
constexpr double character_width = 0.016, character_height = 0.022, unit = 0.0035;

class hpgl_driver final : public plotter {
 public:
  hpgl_driver(file plot_file, orientation page)
      : plotter(std::move(plot_file),
                page == orientation::landscape ? landscape_layout : portrait_layout) {
    write("IN;\x1B.@;0:\x1B.N;19:\x1B.I512;;17:SP1;LT;\n");
    write(page == orientation::landscape ? "IP1103,1121,10603,8121;"
                                         : "RO90;IW;IP1000,1000,7000,10000;");
    print("SC0,{},0,{};\n", area().right, area().bottom);
  }

  void begin_plot() override {
    size_sent_.reset();
    colour_sent_.reset();
  }

  void set_text_size(int points) override {
    plotter::set_text_size(points);
    if (std::exchange(size_sent_, points) == points) return;
    send_text_size();
    write('\n');
  }

  int text_height() const override { return text_size() * 70 / 8; }

 private:
  int width_of_characters(int count) const override { return count * text_size() * 20 / 3; }

  void draw_text(point at, std::string_view text, int colour) override {
    move_pen({at.x, at.y + text_size() * 30 / 4}, colour);
    print("LB{}{};\n", with_controls_blanked(text), end_of_label);
  }

  void draw_line(point from, point to, int colour) override {
    move_pen(from, colour);
    print("PD{},{};PU;\n", to.x, upward(to.y));
  }

  void draw_box(rectangle r, int colour) override {
    move_pen({r.left, r.top}, colour);
    const int top = upward(r.top), bottom = upward(r.bottom);
    print("PD{},{},{},{},{},{},{},{};PU;\n", r.left, bottom, r.right, bottom, r.right, top, r.left,
          top);
  }

  // Pattern -1 would select pen 0, which is to put the pen away.
  void draw_filled_box(rectangle edges, int pattern) override {
    draw_box(edges, std::max(pattern, plain_colour));
  }

  // Every marker ends in the letter o; for most symbols that letter is all there is.
  void draw_marker(point centre, int shape, int colour, int size) override {
    if (size < 1) return;
    if (size == 1) return line(centre, centre, colour);
    move_pen(centre, colour);
    const int large = size + 34, small = size + 17;
    switch (shape) {  // clang-format off
      case symbol::diamond: diamond(centre, large, small, colour); break;
      case symbol::turned_diamond: diamond(centre, small, large, colour); break;
      case symbol::right_chevron: chevron(centre, large, colour); break;
      case symbol::left_chevron: chevron(centre, -large, colour); break;
      default: print("SI{},{};", large * unit, large * unit);
    }  // clang-format on
    if (shape == symbol::ellipse || shape == symbol::turned_ellipse) write("DR1,1;");
    print("LBo{};", end_of_label);
    send_text_size();
    write("DR;\n");
  }

  void write_trailer() override { write("SP;"); }

  void send_text_size() {
    print("SI{},{};", text_size() * character_width, text_size() * character_height);
  }

  void move_pen(point to, int colour) {
    if (std::exchange(colour_sent_, colour) != colour) select_pen(colour);
    print("PA{},{};", to.x, upward(to.y));
  }

  void select_pen(int colour) {
    print("SP{};LT", colour % pens + 1);
    const int line_type = colour > 5 ? (colour / 6 + colour % pens) % line_types : 0;
    if (line_type != 0) write(line_type);
    write(';');
  }

  std::optional<int> size_sent_, colour_sent_;
};

}  // namespace

std::unique_ptr<plotter> open_hpgl(file plot_file, orientation page) {
  return std::make_unique<hpgl_driver>(std::move(plot_file), page);
}

}  // namespace durvomat
