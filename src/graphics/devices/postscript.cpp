// PostScript (language level 1) and its encapsulated form. The unit is the point. Lines and texts
// are black: a colour number picks the dash of a line and the grey of a filling.
#include <cmath>
#include <optional>
#include <utility>

#include "graphics/devices/drivers.h"

namespace durvomat {
namespace {

constexpr page_layout landscape_layout{{0, 0, 684, 504}, 6, 4, {1, 2}};
constexpr page_layout portrait_layout{{0, 0, 432, 648}, 6, 4, {1, 2}};

// `el` and `rt` take x, y, an angle and two scale factors, and draw in that frame the unit circle
// and the square from (1, 0) to (2, 1).
constexpr std::string_view prolog = R"(save
/elisd 7 dict def
elisd /mtrx matrix put
/el { elisd begin
/yrad exch def /xrad exch def
/ori exch def /y exch def /x exch def
/sam mtrx currentmatrix def x y translate ori rotate xrad yrad scale
0 0 1 0 360 arc sam setmatrix end } def
/rectd 7 dict def
rectd /mtrx matrix put
/rt { rectd begin
/yrad exch def /xrad exch def
/ori exch def /y exch def /x exch def
/sam mtrx currentmatrix def x y translate ori rotate xrad yrad scale
1 1 moveto 0 -1 rl 1 0 rl 0 1 rl -1 0 rl sam setmatrix end } def
/ml { moveto lineto stroke } def
/ef { el fill } def
/es { el stroke } def
/rf { rt fill } def
/rs { rt stroke } def
/cf { 0 360 arc fill } def
/cs { 0 360 arc stroke } def
/rl { rlineto } def
/sg { setgray } def
/mt { moveto show } def
/sd { setdash } def
/np { newpath } def
%%EndProlog
)";

constexpr std::string_view dashes[] = {"",  "2",       "3 1 3", "5 2", "2 2 4 2", "3 2 3 4",
                                       "3", "3 3 2 3", "2 3",   "3 2", "4 2 2",   "1 4"};
constexpr std::string_view thin_lines = "0.3 setlinewidth\n";
constexpr int white = 9;  // the first colour that is
constexpr int smallest_bold_size = 13;
constexpr char end_of_job = '\x04';

enum class document { printed, encapsulated };

// Writes for a stack machine, so operands go first and the operator last. The members that end in
// _sent_ mirror the dash, grey and font that the interpreter holds, so changes to these have to go
// through use_black_pen, use_grey or push_text. The line width has no such mirror: whoever changes
// it writes thin_lines afterwards.
class postscript_driver final : public plotter {
 public:
  postscript_driver(file plot_file, orientation page, document kind)
      : plotter(std::move(plot_file),
                page == orientation::landscape ? landscape_layout : portrait_layout),
        page_(page),
        kind_(kind) {
    write("%!PS-Adobe-1.0");
    if (kind == document::encapsulated) {
      // The box is the drawing area after the translation in start_page, widened by 18 points on
      // each side: in landscape x runs from 72 to 72 + 684 = 756, which gives 54 and 774.
      print(" EPSF-1.0\n%%BoundingBox: {}",
            page == orientation::landscape ? "54 0 774 540" : "54 90 522 774");
    }
    write('\n');
    write(prolog);
    start_page();
  }

  void begin_plot() override { forget_pen(); }

  void new_page() override {
    // showpage resets the matrix, line width, dash and grey, so start_page has to set them up
    // again; the font survives.
    write("showpage\n");
    has_several_pages_ = true;
    start_page();
  }

  int text_height() const override { return text_size(); }

 private:
  int width_of_characters(int count) const override { return count * text_size() * 27 / 50; }

  void draw_text(point at, std::string_view text, int) override {
    // push_text leaves the string on the operand stack, where mt finds it under the coordinates:
    // moveto takes x and y, and show takes the string.
    push_text(text);
    print("{} {} mt\n", at.x, baseline(at));
  }

  void draw_centred_text(point at, std::string_view text, int) override {
    push_text(text);
    // The interpreter's own stringwidth is used instead of the estimate: dup keeps the string,
    // half the width comes off x, then y and mt follow. It measures in the current font, which
    // push_text has set by then.
    print(" dup stringwidth pop\n2 div {} exch sub\n{} mt\n", at.x, baseline(at));
  }

  void draw_line(point from, point to, int colour) override {
    use_black_pen(colour);
    // ml runs moveto before lineto, and moveto takes the topmost pair, so the start of the line
    // goes last.
    print("{} {} {} {} ml\n", to.x, upward(to.y), from.x, upward(from.y));
  }

  void draw_box(rectangle edges, int) override {
    write("0.7 setlinewidth\n");
    use_black_pen();
    trace(edges);
    write("stroke\n");
    write(thin_lines);
  }

  void draw_filled_box(rectangle r, int pattern) override {
    // Hatches are solid black lines and the rest are greys; 1, the numbers from 11 on and the
    // negative ones fall to the default.
    switch (pattern) {  // clang-format off
      case 0: break;
      case 2: hatch_falling(r); hatch_rising_from_right(r); break;
      case 3: hatch_upright(r, 2); break;
      case 4: hatch_rising(r); break;
      case 5: hatch_level(r); hatch_upright(r, 2); break;
      case 6: hatch_falling(r); break;
      case 7: shade(r, 4); break;
      case 8: hatch_upright(r, 4); hatch_level(r); break;
      case 9: hatch_level(r); break;
      case 10: shade(r, 8); break;
      default: shade(r, pattern < 0 ? white : pattern);
    }  // clang-format on
  }

  void draw_polygon(std::span<const point> vertices, int colour) override {
    use_grey(colour);
    print("np {} {} moveto ", vertices[0].x, upward(vertices[0].y));
    for (const point p : vertices.subspan(1)) print("{} {} lineto ", p.x, upward(p.y));
    write("fill\n");
  }

  void draw_marker(point centre, int shape, int colour, int size) override {
    if (size < 1) return;
    if (size == 1) return line(centre, {centre.x + 1, centre.y + 1});
    use_black_pen();
    const double narrow = 0.2 * size + 1, wide = 1.2 * size + 1;
    const double side = 0.8 * size + 2, thickness = 0.25 * size + 2, length = 1.25 * size + 2;
    switch (shape) {  // clang-format off
      case symbol::diamond: return diamond_marker(centre, narrow, wide, colour);
      case symbol::turned_diamond: return diamond_marker(centre, wide, narrow, colour);
      case symbol::ellipse: return ellipse_marker(centre, 45, narrow, wide, colour);
      case symbol::turned_ellipse: return ellipse_marker(centre, 135, narrow, wide, colour);
      case symbol::square: return upright_marker(centre, side, side, colour);
      case symbol::tall_bar: return upright_marker(centre, thickness, length, colour);
      case symbol::wide_bar: return lying_marker(centre, thickness, length, colour);
      case symbol::right_chevron: return chevron_marker(centre, 0.7 * size + 2);
      case symbol::left_chevron: return chevron_marker(centre, -(0.7 * size + 2));
      default:
        paint(colour, "cs", "cf", "np {} {} {} {}\n", centre.x, upward(centre.y), 0.5 * size + 0.5);
    }  // clang-format on
  }

  void write_trailer() override {
    // A reader shows the page of a one-page figure unasked, but would drop the last of several.
    if (kind_ == document::encapsulated && has_several_pages_) write("showpage\n");
    // Undoes the save that opens the prolog. Marks already on the page outlast it, so the printed
    // form can still call showpage afterwards.
    write("restore\n%%Trailer\n");
    if (kind_ == document::printed) print("showpage\n{}", end_of_job);
  }

  // ---- The graphics state, which is sent only when it changes.

  void start_page() {
    if (page_ == orientation::portrait) {
      write("72 108 translate\n");
    } else {
      // Printed landscape is turned on the sheet: from (36, 756), plot x runs down to 756 - 684 =
      // 72 and plot y runs right to 36 + 504 = 540.
      write(kind_ == document::printed ? "36 756 translate 270 rotate\n" : "72 18 translate\n");
    }
    write(thin_lines);
    forget_pen();
  }

  void forget_pen() {
    dash_sent_.reset();
    grey_sent_.reset();
  }

  void use_black_pen(int dash = 0) {
    // An empty optional differs from any number, so the first use after forget_pen sends the dash.
    // Dash 2 gives "[3 1 3] 0 sd"; a number outside the table gives a solid line.
    if (dash != dash_sent_) {
      dash_sent_ = dash >= 0 && dash < std::ssize(dashes) ? dash : 0;
      print("[{}] 0 sd\n", dashes[*dash_sent_]);
    }
    use_grey(plain_colour);
  }

  void use_grey(int colour) {
    const int grey = std::clamp(base_colour(colour), 0, white);
    // Grey 0 gives log10(1) = 0, which is black, grey 4 gives 0.69897, and grey 9 gives 1, which
    // is white. The steps get finer towards white.
    if (std::exchange(grey_sent_, grey) != grey) print("{} sg\n", std::log10(grey + 1.0));
  }

  // ---- Text.

  int baseline(point at) const { return upward(at.y) - text_size() * 3 / 4; }

  void push_text(std::string_view text) {
    if (std::exchange(font_size_sent_, text_size()) != text_size()) {
      print("/{} findfont {} scalefont setfont\n",
            text_size() < smallest_bold_size ? "Helvetica" : "Helvetica-Bold", text_size());
    }
    use_black_pen();
    write('(');
    for (const char c : text) {
      if (is_control(c)) {
        // The escape has its full three octal digits, so that a digit that follows in the text is
        // not taken as part of it: a newline, 10, becomes \012.
        print("\\{}{}{}", c >> 6, (c >> 3) & 7, c & 7);
        continue;
      }
      if (c == '(' || c == ')' || c == '\\') write('\\');
      write(c);
    }
    write(')');
  }

  // ---- Fillings.

  void trace(rectangle r) {
    // Goes from the top left corner down, right, up and back left. It relies on the current path
    // being empty, as stroke and fill leave it.
    print("{} {} moveto 0 {} rl {} 0 rl 0 {} rl {} 0 rl ", r.left, upward(r.top), -r.height(),
          r.width(), r.height(), -r.width());
  }

  void shade(rectangle r, int colour) {
    use_grey(colour);
    trace(r);
    write("fill\n");
  }

  // Only whole diagonals are drawn, so a box that is taller than wide gets none.
  static constexpr int diagonal_pitch = 6;

  void hatch_falling(rectangle r) {
    // At width 20 and height 10, lines start at 0 and 6 from the left; the next would end at 12 +
    // 10 = 22, past the right edge.
    for (int x = r.left; x + r.height() <= r.right; x += diagonal_pitch) {
      line({x, r.top}, {x + r.height(), r.bottom});
    }
  }

  void hatch_rising(rectangle r) {
    for (int x = r.left; x + r.height() <= r.right; x += diagonal_pitch) {
      line({x + r.height(), r.top}, {x, r.bottom});
    }
  }

  void hatch_rising_from_right(rectangle r) {
    // Starting from the right edge makes this the mirror image of hatch_falling, so the crossed
    // pattern is symmetric.
    for (int x = r.right; x - r.height() >= r.left; x -= diagonal_pitch) {
      line({x, r.top}, {x - r.height(), r.bottom});
    }
  }

  void hatch_upright(rectangle r, int indent) {
    for (int x = r.left + indent; x < r.right; x += 4) line({x, r.top}, {x, r.bottom});
  }

  void hatch_level(rectangle r) {
    for (int y = r.top + 2; y < r.bottom; y += 2) line({r.left, y}, {r.right, y});
  }

  // ---- Markers.

  // The pattern ends in an operator: first the one that strokes the shape in black, and then, for
  // a filled colour, the one that fills it.
  template <class... Values>
  void paint(int colour, std::string_view stroke, std::string_view fill, std::string_view pattern,
             const Values&... values) {
    // The black comes from use_black_pen in draw_marker, so the grey may change only after this
    // stroke. The pattern needs one "{}" more than there are values, for the operator.
    print(pattern, values..., stroke);
    use_grey(colour);
    if (is_filled(colour)) print(pattern, values..., fill);
  }

  void diamond_marker(point centre, double half_width, double half_height, int colour) {
    // Converted to whole units once, so that the four relative strokes cancel out and the outline
    // ends at the top, where it began.
    const int a = device_units(half_width), b = device_units(half_height);
    write("0.5 setlinewidth\n");
    paint(colour, "stroke", "fill", "np {} {} moveto {} {} rl {} {} rl {} {} rl {} {} rl {}\n",
          centre.x, upward(centre.y) + b, a, -b, -a, -b, -a, b, a, b);
    write(thin_lines);
  }

  void ellipse_marker(point centre, int angle, double across, double along, int colour) {
    // el puts the matrix back before es strokes, so the scale factors shape the ellipse but not
    // the width of its outline.
    paint(colour, "es", "ef", "np {} {} {} {} {} {}\n", centre.x, upward(centre.y), angle, across,
          along);
  }

  // The middle of the square of `rt` is at (1.5, 0.5), so its origin lies that far back.
  void upright_marker(point centre, double width, double height, int colour) {
    // For a side of 10 the origin goes 15 to the left of the centre; the square spans 10 to 20
    // from there, which is 5 on either side.
    paint(colour, "rs", "rf", "np {} {} 0 {} {} {}\n", centre.x - device_units(1.5 * width),
          upward(centre.y) - device_units(height / 2), width, height);
  }

  // The same, turned by a right angle.
  void lying_marker(point centre, double thickness, double length, int colour) {
    // The turn takes (x, y) to (-y, x), so the middle (1.5 * thickness, length / 2) lands at
    // (-length / 2, 1.5 * thickness), and the origin is moved back by that.
    paint(colour, "rs", "rf", "np {} {} 90 {} {} {}\n", centre.x + device_units(length / 2),
          upward(centre.y) - device_units(1.5 * thickness), thickness, length);
  }

  void chevron_marker(point tip, double reach) {
    const int x = device_units(tip.x + reach);
    line(tip, {x, device_units(tip.y - std::abs(reach))});
    line(tip, {x, device_units(tip.y + std::abs(reach))});
  }

  orientation page_;
  document kind_;
  bool has_several_pages_ = false;
  std::optional<int> dash_sent_, grey_sent_, font_size_sent_;
};

}  // namespace

// The driver takes over the file. The prolog is only in the buffer at this point, so a write error
// shows up at a later drawing operation, flush or close.
std::unique_ptr<plotter> open_postscript(file plot_file, orientation page) {
  return std::make_unique<postscript_driver>(std::move(plot_file), page, document::printed);
}

std::unique_ptr<plotter> open_epsf(file plot_file, orientation page) {
  return std::make_unique<postscript_driver>(std::move(plot_file), page, document::encapsulated);
}

}  // namespace durvomat
