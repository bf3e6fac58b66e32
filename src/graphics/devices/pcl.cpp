// PCL, for laser printers. The unit is the point; the file holds decipoints, hence the 0 behind
// most numbers. The language has no lines: a solid level or upright one is a thin rectangle, and
// any other is set dot by dot. A colour number picks the dash.
//
// A signed position would be taken as a relative move, so nothing is written left of the sheet or
// above it.
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/devices/drivers.h"

namespace durvomat {
namespace {

constexpr page_layout landscape_layout{{36, 36, 720, 540}, 8, 6, {2, 3}};
constexpr page_layout portrait_layout{{72, 72, 504, 720}, 8, 6, {2, 3}};
constexpr int sheet_length = 792, sheet_breadth = 612;

// Which of 16 successive dots are set, from the high bit on.
constexpr std::uint16_t dash_masks[] = {0xffff, 0xffff, 0xcccc, 0x6f6f, 0x2f2f, 0x1f1f,
                                        0xbfbf, 0xaeae, 0x2828, 0x0cff, 0xcece, 0x8888};
constexpr int patterns = 12, hatch_patterns = 7;  // the others are shades
constexpr int smallest_bold_size = 13;

// One coordinate of a dotted line.
struct stepping {
  int start, distance;

  // It moves on only when it is more than a whole unit behind i / steps of the distance.
  int after(int i, int steps) const {
    if (distance == 0 || i == 0) return start;
    const int moved = static_cast<int>((std::int64_t{i} * std::abs(distance) - 1) / steps);
    return distance > 0 ? start + moved : start - moved;
  }

  // Of the coordinate that moves at every step: before the first of these steps and after the last
  // it is not between 0 and the limit.
  std::pair<int, int> unit_steps_within(int limit) const {
    return distance > 0 ? std::pair{-start, limit - start + 1}
                        : std::pair{start - limit, start + 1};
  }
};

class pcl_driver final : public plotter {
 public:
  pcl_driver(file plot_file, orientation page)
      : plotter(std::move(plot_file),
                page == orientation::landscape ? landscape_layout : portrait_layout),
        landscape_(page == orientation::landscape) {
    write("\033E");
    send_orientation();
    write("\033(s5t0s1P");
  }

  void new_page() override {
    write('\f');
    send_orientation();
  }

  void set_text_size(int points) override {
    plotter::set_text_size(points);
    print("\033(s{}V", points);
  }

  int text_height() const override { return text_size(); }

 private:
  int width_of_characters(int count) const override { return count * text_size() * 5 / 8; }

  void draw_text(point at, std::string_view text, int) override {
    if (!move_cursor({at.x, at.y + text_size() * 3 / 4})) return;
    print(text_size() < smallest_bold_size ? "{}" : "\033(s3B{}\033(s0B",
          with_controls_blanked(text));
  }

  void draw_line(point from, point to, int colour) override {
    const int dash = std::max(base_colour(colour), 0) % std::ssize(dash_masks);
    if (dash != 0 || (from.x != to.x && from.y != to.y)) {
      return dotted_line(from, to, dash_masks[dash]);
    }
    const rectangle rule = without_negative_part(spanned_by(from, to));
    if (!move_to_corner(rule)) return;
    if (from.x == to.x) {
      print("\033*c100g7h{}0v0P", rule.height());
    } else {
      print("\033*c100g{}0h7v0P", rule.width());
    }
  }

  void draw_box(rectangle r, int) override {
    line({r.left, r.top}, {r.right, r.top});
    line({r.right, r.top}, {r.right, r.bottom});
    line({r.left, r.bottom}, {r.right, r.bottom});
    line({r.left, r.top}, {r.left, r.bottom});
  }

  void draw_filled_box(rectangle edges, int pattern) override {
    const rectangle r = without_negative_part(edges);
    if (!move_to_corner(r)) return;
    const int k = pattern < 0 ? 0 : (pattern % patterns + 1) % patterns;
    if (k < hatch_patterns) {
      print("\033*c{}g{}0h{}0v3P", k, r.width(), r.height());
    } else {
      const int percent = 10 + 20 * (k - hatch_patterns);
      print("\033*c{}g{}0h{}0v2P", percent, r.width(), r.height());
    }
  }

  void draw_marker(point centre, int shape, int colour, int s) override {
    if (s < 1) return;
    const bool has_cursor = move_cursor({centre.x - text_size() / 4, centre.y});
    if (s == 1) return write(has_cursor ? "." : "");
    switch (shape) {  // clang-format off
      case symbol::diamond: return diamond(centre, s / 3, s, plain_colour);
      case symbol::turned_diamond: return diamond(centre, s, s / 3, plain_colour);
      case symbol::ellipse: return ellipse(centre, 13 * s / 10 + 1, s / 5 + 1, 45, colour);
      case symbol::turned_ellipse: return ellipse(centre, 13 * s / 10 + 1, s / 5 + 1, 135, colour);
      case symbol::square: return bar(centre, 4 * s / 10 + 1, 4 * s / 10 + 1, colour);
      case symbol::tall_bar: return bar(centre, 7 * s / 25 + 1, 19 * s / 25 + 1, colour);
      case symbol::wide_bar: return bar(centre, 11 * s / 15 + 1, 3 * s / 15 + 1, colour);
      case symbol::right_chevron: return chevron(centre, s, plain_colour);
      case symbol::left_chevron: return chevron(centre, -s, plain_colour);
      default: return ellipse(centre, 7 * s / 10, 7 * s / 10, 0, colour);
    }  // clang-format on
  }

  void write_trailer() override { write("\033E"); }

  void send_orientation() { print("\033&l{}O", landscape_ ? 1 : 0); }

  // Inside out when nothing is left.
  static rectangle without_negative_part(rectangle r) {
    return {std::max(r.left, 0), std::max(r.top, 0), r.right, r.bottom};
  }

  bool move_cursor(point to) {
    if (to.x < 0 || to.y < 0) return false;
    print("\033&a{}0h{}0V", to.x, to.y);
    return true;
  }

  bool move_to_corner(rectangle r) {
    return r.width() >= 0 && r.height() >= 0 && move_cursor({r.left, r.top});
  }

  // A digital differential analyser in steps of half a point. Only the steps that can fall on the
  // sheet are taken, since a line may be 40 times as long as that.
  void dotted_line(point from, point to, std::uint16_t mask) {
    const rectangle sheet{0, 0, 2 * (landscape_ ? sheet_length : sheet_breadth),
                          2 * (landscape_ ? sheet_breadth : sheet_length)};
    const stepping across{2 * from.x, 2 * (to.x - from.x)}, down{2 * from.y, 2 * (to.y - from.y)};
    const int steps = std::max(std::abs(across.distance), std::abs(down.distance));
    const auto [first, last] = std::abs(across.distance) == steps
                                   ? across.unit_steps_within(sheet.right)
                                   : down.unit_steps_within(sheet.bottom);
    for (int i = std::max(first, 0); i <= std::min(last, steps); ++i) {
      const point dot{across.after(i, steps), down.after(i, steps)};
      if ((mask & (0x8000 >> i % 16)) != 0 && sheet.contains(dot)) {
        print("\033&a{}h{}V\033*c5h5v0P", 5 * dot.x, 5 * dot.y);
      }
    }
  }

  void bar(point centre, int half_width, int half_height, int colour) {
    const rectangle edges{centre.x - half_width, centre.y - half_height, centre.x + half_width,
                          centre.y + half_height};
    box(edges);
    if (is_filled(colour)) fill_box(edges, colour);
  }

  // Twelve chords; a filling is twelve strokes across, in the dash of the colour.
  void ellipse(point centre, int a, int b, int degrees, int colour) {
    constexpr int half_turn = 6;  // chords
    constexpr double degree = 0.017453292, chord_angle = 0.523598775;
    const double cos_t = std::cos(degrees * degree), sin_t = std::sin(degrees * degree);
    point near[half_turn + 1], far[half_turn + 1];  // opposite each other
    for (int i = 0; i <= half_turn; ++i) {
      const double cos_u = std::cos(i * chord_angle), sin_u = std::sin(i * chord_angle);
      const int dx = device_units(a * cos_t * cos_u - b * sin_t * sin_u);
      const int dy = device_units(a * sin_t * cos_u + b * cos_t * sin_u);
      near[i] = {centre.x + dx, centre.y + dy};
      far[i] = {centre.x - dx, centre.y - dy};
    }
    for (int i = 0; i < half_turn; ++i) {
      line(near[i], near[i + 1]);
      line(far[i], far[i + 1]);
    }
    if (!is_filled(colour)) return;
    for (int i = 0; i < half_turn; ++i) {
      line(near[i], far[i + 1], colour);
      line(near[i + 1], far[i], colour);
    }
  }

  bool landscape_;
};

}  // namespace

std::unique_ptr<plotter> open_pcl(file plot_file, orientation page) {
  return std::make_unique<pcl_driver>(std::move(plot_file), page);
}

}  // namespace durvomat
