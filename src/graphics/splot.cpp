// splot: survival curves in characters, with the numbers at risk.
#include <cmath>

#include "graphics/character_plot.h"
#include "graphics/commands.h"
#include "graphics/survival_curves.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "store/selection.h"

namespace durvomat {
namespace {

constexpr int max_step = 32766;
constexpr int tick_interval = 10;
constexpr int margin = 5;  // left of the frame

// Set once by read_options and constant from then on. The width and height are what was asked for.
// The scales may settle on other sizes, and the canvas follows the scales.
struct splot_options {
  survival_columns columns;
  int step;  // 0 for automatic
  int width, height;
  std::optional<double> last_time;
  std::vector<value> symbols;
  std::optional<std::string> title;
  bool log_minus_log;
};

splot_options read_options(const array_handle& data) {
  splot_options options;
  options.columns = arg_survival_columns(data);
  // Read ahead of the height, whose default depends on it: with a step given it is a quarter of
  // the width, so 72 columns give 18 lines.
  options.step = arg_int("step", 1, max_step, 0);
  options.width = arg_int("width", 20, max_plot_size, cmd_page_width - 9);
  options.height = arg_int("height", 5, max_plot_size,
                           options.step > 0 ? options.width / 4 : cmd_page_lines - 4);
  options.last_time = arg_real("max");
  options.symbols = arg_value_list("symbol", any_count);
  options.title = arg_text("title");
  options.log_minus_log = arg_switch("loglog");
  arg_end();
  if (data.cols < 3) err_raise(error_code::insufficient_columns, "at least 3 column required");
  return options;
}

// ---- The axes.

nice_scale time_scale(const array_handle& data, const splot_options& options) {
  double last = 0;
  // The whole column counts, including rows that gr_survival_curves leaves out later. Starting
  // from 0 keeps negative times from moving the end.
  for (const double time : arr_numbers(data, options.columns.time)) last = std::max(last, time);
  last = options.last_time.value_or(last);
  // An axis from 0 needs a positive end, whether it came from the command or from the data.
  if (last <= 0) err_raise(error_code::qualifier_value, "max");
  if (options.step == 0) return gr_nice_scale(0, last, options.width, tick_interval);

  // The least multiple of the step with which the axis ends beyond the data in so many steps.
  const double most_steps = options.width / tick_interval + 1;
  // With a width of 72 there may be 8 steps. For a step of 5 and data up to 100, 100 / 40 rounds
  // down to 2, so the step becomes 3 * 5 = 15.
  const double step = options.step * (std::floor(last / (options.step * most_steps)) + 1);
  // The added step takes the axis past the data even when they end on a tick. In the same example
  // it makes 7 steps of 10 characters, up to 105.
  const int steps = static_cast<int>(last / step) + 1, interval = options.width / steps;
  return {0, steps * step, steps * interval + 1, interval, interval / step};
}

nice_scale probability_scale(const array_handle& data, const splot_options& options) {
  value_range range{0, 0.9999};  // short of 1, which a sum of steps may just miss
  if (options.log_minus_log) {
    // Emptied, so that only the transformed data set the range. A probability of 0 or 1 has no
    // such value and is passed over; if nothing else is there, no scale can be made.
    range = {};
    for (const double p : arr_numbers(data, options.columns.probability)) {
      if (const value y = gr_log_minus_log(p); val_is_number(y)) range.include(y);
    }
    if (range.empty()) err_raise(error_code::insufficient_rows);
  }
  // A height of 20 gives 21 lines and asks for a tick every 4 lines.
  const int odd_height = options.height / 2 * 2 + 1, even_interval = (odd_height / 5 + 1) / 2 * 2;
  return gr_nice_scale(range.low, range.high, odd_height, even_interval);
}

// ---- The curves.

struct survival_picture {
  // Must stay declared ahead of the canvas, whose initializer reads both widths.
  nice_scale times, probabilities;
  character_canvas canvas{times.width, probabilities.width};
};

// What a cell shows when a stroke is drawn over another. The stroke of a level run is a blank.
char joined(char held, char stroke) {
  using namespace glyph;
  const auto holds = [&](auto... one_of) { return ((held == one_of) || ...); };
  // A level run leaves a blank cell blank, so it shows only where it passes over another stroke,
  // as a cross on an upright.
  if (held == blank) return stroke;
  switch (stroke) {
    case upright:
      if (holds(up_tee, cross, down_tee)) return cross;
      if (holds(right_tee, top_right)) return right_tee;
      // The last answer also takes what the tests do not name, such as the symbol at another
      // curve's turn.
      return holds(upright) ? upright : left_tee;
    case blank:
      if (holds(upright, cross, right_tee, left_tee)) return cross;
      return holds(down_tee, top_right) ? down_tee : up_tee;
    case top_right:
      if (holds(right_tee, upright)) return right_tee;
      return holds(down_tee, top_right) ? held : cross;
    // A group's symbol comes here too, unless it is one of the characters above. It survives only
    // in a blank cell; over another stroke a joining glyph replaces it.
    default:  // the turn at the foot of a drop
      if (holds(left_tee, upright)) return left_tee;
      if (holds(top_right, down_tee, cross, right_tee)) return cross;
      return holds(up_tee) ? up_tee : bottom_left;
  }
}

// Draws steps from the top left corner. The pen's own cell stays open until the next point tells
// which way the curve leaves it.
class step_pen {
 public:
  step_pen(character_canvas& canvas, char turn)
      : canvas_(canvas), turn_(turn), height_(canvas.height()) {}

  // Beyond the right edge the curve runs level. It never rises: it only counts its later drops from
  // the greater height.
  void draw_to(int column, int height) {
    if (column >= canvas_.width()) {
      column = canvas_.width() - 1;
      height = height_;
    }
    // A point that changes nothing must not reach the strokes below, which would close the pen's
    // cell too early.
    if (column == column_ && height == height_) return;
    if (column > column_) {
      stroke(is_dropping_ ? turn_ : glyph::blank);
      while (++column_ < column) stroke(glyph::blank);
      if (height < height_) stroke(glyph::top_right);
      is_dropping_ = false;
    } else {
      stroke(is_dropping_ ? glyph::upright : glyph::top_right);
    }
    if (height < height_) {
      const int foot = line_ + height_ - height;
      while (++line_ < foot) stroke(glyph::upright);
      is_dropping_ = true;
    }
    height_ = height;
  }

 private:
  void stroke(char c) { canvas_.put(column_, line_, joined(canvas_.get(column_, line_), c)); }

  character_canvas& canvas_;
  char turn_;  // where a drop turns into a run
  // The line counts down from the top and the height up from the bottom, so only differences of
  // height move the line.
  int column_ = 0, line_ = 0;
  int height_;  // in lines
  bool is_dropping_ = false;
};

int height_of(double p, const nice_scale& scale, bool log_minus_log) {
  // Adding 0.5 before the cut rounds to the nearest line, since is_drawn lets no negative p
  // through: 0.25 of 21 lines is 5.25 and gives 5.
  if (!log_minus_log) return static_cast<int>(p * scale.width + 0.5);
  // At 0 and 1 gr_log_minus_log has no number to give, so these go to the ends of the scale.
  return gr_position(scale, p >= 1 ? scale.max : p <= 0 ? scale.min : gr_log_minus_log(p), 0.5);
}

char group_symbol(const splot_options& options, int k) {
  constexpr std::string_view digits = "1234567890";
  constexpr int first_letter = digits.size(), letters = 26;
  // Groups 0 to 9 get 1 to 9 and then 0, groups 10 to 35 get a to z, and group 36 starts again at
  // a.
  const int usual = k < first_letter ? digits[k] : 'a' + (k - first_letter) % letters;
  return gr_symbol_or(options.symbols, k, static_cast<char>(usual));
}

void draw_curves(survival_picture& picture, std::span<const survival_curve> curves,
                 const splot_options& options) {
  for (int k = 0; k < std::ssize(curves); ++k) {
    err_check_interrupt();
    // A new pen for each curve starts again at the top left corner. A single curve turns with a
    // plain corner, as no key is printed for it.
    step_pen pen(picture.canvas, curves.size() > 1 ? group_symbol(options, k) : glyph::bottom_left);
    for (const survival_row& row : curves[k].rows) {
      pen.draw_to(gr_position(picture.times, row.time, 0.5),
                  height_of(row.probability, picture.probabilities, options.log_minus_log));
    }
  }
}

// The time is tested first, so a row before time 0 is dropped silently even if its probability is
// out of range.
bool is_drawn(const survival_row& row) {
  if (row.time < 0) return false;
  if (row.probability < 0 || row.probability > 1) err_raise(error_code::invalid_value, "p values");
  return true;
}

// ---- Printing.

void print_key(std::span<const survival_curve> curves, const splot_options& options) {
  for (int k = 0; k < std::ssize(curves); ++k) {
    out_putline("Group " + val_format(curves[k].group) + "  " + group_symbol(options, k));
  }
}

// Of a number below the frame, which ends just left of its tick.
number_format tick_format(const nice_scale& times, int column) {
  // The first field spans the margin and the frame's own character. With an interval of 10 the
  // next one covers the 10 characters up to the second tick.
  const int width = column == 0 ? margin + 1 : times.interval;
  return {.width = width, .max_length = width - 1};
}

void print_frame(const survival_picture& picture) {
  constexpr number_format level_format{margin, margin - 1, 1, justify::left};
  const nice_scale &x = picture.times, &y = picture.probabilities;
  const std::string indent(margin, ' '), border = gr_ruler(x, glyph::cross);
  out_putline(indent + glyph::top_left + border + glyph::top_right);
  for (int line = 0; line < picture.canvas.height(); ++line) {
    const std::string cells(picture.canvas.text(line));
    if (line % y.interval == 0) {
      const std::string level = gr_axis_number(gr_value_at(y, y.width - 1 - line), level_format);
      out_putline(level + glyph::cross + cells + glyph::cross);
    } else {
      out_putline(indent + glyph::left_tee + cells + glyph::upright);
    }
  }
  out_putline(indent + glyph::bottom_left + border + glyph::bottom_right);
  out_putline(gr_scale_numbers(x, tick_format(x, 0), tick_format(x, x.interval)));
}

void print_numbers_at_risk(std::span<const survival_curve> curves, const nice_scale& times) {
  out_putline("Number at risk");
  for (const survival_curve& curve : curves) {
    err_check_interrupt();
    for (int column = 0; column < times.width; column += times.interval) {
      // Rounded as the times are, so that a row at 0.7 counts at the tick for 0.7.
      const value n = gr_number_at_risk(curve, val_stored(gr_value_at(times, column))).number;
      const number_format format = tick_format(times, column);
      // The cell may be missing or of another class, so only a number is formatted as on the axis.
      // Both ways fill the same field, which keeps the columns under their ticks.
      out_puts(val_is_number(n) ? gr_axis_number(n, format) : field_value(n, format));
    }
    out_putline();
  }
}

}  // namespace

// The scales come first because they fix the size of the canvas; the curves are then drawn on it
// in full before the frame is printed around it.
array_ptr splot_cmd(const array_handle& data) {
  const splot_options options = read_options(data);
  if (options.title) out_putline(*options.title);
  survival_picture picture{time_scale(data, options), probability_scale(data, options)};
  const scratch<survival_curve> curves = gr_survival_curves(data, options.columns, is_drawn);
  draw_curves(picture, curves, options);

  out_putline();
  if (curves.size() > 1) print_key(curves, options);
  print_frame(picture);
  if (options.columns.at_risk != no_column) print_numbers_at_risk(curves, picture.times);
  return nullptr;
}

}  // namespace durvomat
