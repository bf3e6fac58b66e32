// boxplot: box plots in characters, one for each column, along a common scale.
#include "graphics/box_statistics.h"
#include "graphics/character_plot.h"
#include "graphics/commands.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr int max_width = 114;
constexpr int label_width = 10;

struct boxplot_options {
  std::vector<int> columns;
  int width;
  std::optional<double> minimum, maximum;
  int tick_interval;
  bool strip, pool;
  std::optional<std::string> title;
};

boxplot_options read_options(const array_handle& data) {
  boxplot_options options{
      .columns = arg_columns("columns", data),
      .width = arg_int("width", 11, max_width, cmd_page_width - 17),
      .minimum = arg_real("minimum"),
      .maximum = arg_real("maximum"),
      .tick_interval = arg_int("dx", 5, max_width, 10),
      .strip = arg_switch("strip"),
      .pool = arg_switch("pool"),
      .title = arg_text("title"),
  };
  arg_end();
  return options;
}

// ---- The figures.

struct sample {
  // Ascending and never empty: samples_of raises an error for a column without numbers, so front()
  // and back() can be taken without a test.
  scratch<double> sorted;
  quartiles box;
};

scratch<sample> samples_of(const array_handle& data, std::span<const int> columns) {
  scratch<sample> samples;
  for (const int j : columns) {
    scratch<double> sorted = vec_sorted_numbers(vec_arr(data, j));
    if (sorted.empty()) err_raise(error_code::all_missing);
    // The quartiles must be taken before the next line moves the numbers away.
    const quartiles box = gr_quartiles(sorted);
    samples.push_back({std::move(sorted), box});
  }
  return samples;
}

// Gives every box, around its own median, the quartiles of all numbers less their medians.
void pool_spreads(std::span<sample> samples) {
  scratch<double> residuals;
  for (const sample& s : samples) {
    for (const double x : s.sorted) residuals.push_back(x - s.box.median);
  }
  // The residuals arrive sample by sample, but gr_quartiles needs them ascending.
  vec_sort_real(residuals);
  const quartiles pooled = gr_quartiles(residuals);
  for (sample& s : samples) {
    // Pooled quartiles of -2 and 3 give a median of 10 the box from 8 to 13.
    s.box.lower = val_stored(s.box.median + pooled.lower);
    s.box.upper = val_stored(s.box.median + pooled.upper);
  }
}

nice_scale scale_of(std::span<const sample> samples, const boxplot_options& options) {
  constexpr double flat_margin = 5;
  value_range data;
  for (const sample& s : samples) {
    data.include(s.sorted.front());
    data.include(s.sorted.back());
  }
  const double high = options.maximum.value_or(data.high);
  // A given limit replaces that end of the data, and the low end is kept from exceeding the high
  // one: data from 3 to 9 with a maximum of 1 give 1 to 1, which the margin of 5 widens to -4 to
  // 6.
  const double low = std::min(options.minimum.value_or(data.low), high);
  const value_range range = gr_widen_if_flat({low, high}, flat_margin);
  return gr_nice_scale(range.low, range.high, options.width, options.tick_interval);
}

// ---- The picture.

// The lead keeps a number that is exactly on a position from being rounded off it.
int position_of(const nice_scale& scale, double v) { return gr_position(scale, v, 1e-9); }

enum box_line { top_line, middle_line, bottom_line, box_lines };

// The canvas itself keeps the count: the mark found at a position is looked up in the list and
// replaced by its successor. Three numbers in one position turn the blank into O, 2 and then 3;
// ten show # and eleven or more $. Any character not in the list would become a blank, since npos
// + 1 is 0, so this must run before anything else is put on the middle line.
void draw_outliers(character_canvas& canvas, const nice_scale& scale, const fenced_sample& parts) {
  constexpr std::string_view marks = " O23456789#$";  // by count; the last for any more
  for (const std::span<const double> outliers : {parts.low_outliers, parts.high_outliers}) {
    for (const double x : outliers) {
      const int column = position_of(scale, x);
      const std::size_t count = marks.find(canvas.get(column, middle_line)) + 1;
      canvas.put(column, middle_line, marks[std::min(count, marks.size() - 1)]);
    }
  }
}

// Later marks overwrite earlier ones: outliers, whisker ends, box, and last the median, whose star
// therefore shows even where it falls on an edge of the box.
character_canvas draw_box(const sample& s, const nice_scale& scale) {
  character_canvas canvas(scale.width, box_lines);
  const fenced_sample parts = gr_split_at_fences(s.sorted, s.box);
  draw_outliers(canvas, scale, parts);

  const int left = position_of(scale, s.box.lower), right = position_of(scale, s.box.upper);
  if (!parts.inside.empty()) {  // a pooled box may be too narrow for all of the sample
    const int lowest = position_of(scale, parts.inside.front());
    const int highest = position_of(scale, parts.inside.back());
    if (lowest < left) canvas.put(lowest, middle_line, 'X');
    if (highest > right) canvas.put(highest, middle_line, 'X');
  }
  // Position 0 gets no left corners. It also stands for quartiles less than one position below the
  // minimum, because gr_position truncates towards zero.
  if (left > 0) {
    canvas.put(left, top_line, glyph::top_left);
    canvas.put(left, bottom_line, glyph::bottom_left);
  }
  canvas.put(left, middle_line, glyph::right_tee);
  canvas.put(right, top_line, glyph::top_right);
  canvas.put(right, middle_line, glyph::left_tee);
  canvas.put(right, bottom_line, glyph::bottom_right);
  canvas.put(position_of(scale, s.box.median), middle_line, '*');
  return canvas;
}

void print_line(std::string_view label, std::string_view cells) {
  out_field(label, label_width, justify::left);
  out_putline(cells);
}

void print_box(const sample& s, std::string_view label, const nice_scale& scale, bool strip) {
  const character_canvas canvas = draw_box(s, scale);
  // The lid ends with its right corner: an edge at position 30 gives 31 characters. The length is
  // kept from going negative, since substr would take that as a huge unsigned count and return the
  // whole line.
  const int lid_length = std::max(position_of(scale, s.box.upper) + 1, 0);
  if (!strip) print_line("", canvas.text(top_line).substr(0, lid_length));
  print_line(label, canvas.text(middle_line));
  if (!strip) print_line("", canvas.text(bottom_line).substr(0, lid_length));
}

// A label keeps a blank between itself and the first position.
std::string box_label(value column_label, int entry) {
  if (val_is_missing(column_label)) return " Sam " + std::to_string(entry);
  return val_format(column_label).substr(0, label_width - 1);
}

void print_ticks(const nice_scale& scale) { print_line("", gr_ruler(scale, glyph::cross)); }

// Ticks that stand too close for a number each get one at every other.
void print_numbers(const nice_scale& scale) {
  constexpr int longest_number = 9;
  // An interval of 10 puts a number at every tick; one of 8 puts them 16 positions apart, at every
  // second tick.
  const int distance = scale.interval > longest_number ? scale.interval : 2 * scale.interval;
  // The first field ends on character 11, which is position 0 behind the ten characters of the
  // label, so the fields end at the ticks they belong to.
  out_putline(gr_scale_numbers(scale, {label_width + 1, longest_number}, {.width = distance}));
}

}  // namespace

array_ptr boxplot_cmd(const array_handle& data) {
  const boxplot_options options = read_options(data);
  if (options.title) out_putline("      " + *options.title);
  const scratch<value> labels = arr_column_labels(data);
  scratch<sample> samples = samples_of(data, options.columns);
  if (options.pool && samples.size() > 1) pool_spreads(samples);
  const nice_scale scale = scale_of(samples, options);

  out_putline();
  print_numbers(scale);
  print_ticks(scale);
  out_putline();
  for (int i = 0; i < std::ssize(samples); ++i) {
    err_check_interrupt();
    // No column is skipped in samples_of, so sample i always belongs to entry i of the columns.
    print_box(samples[i], box_label(arr_label(labels, options.columns[i]), i + 1), scale,
              options.strip);
  }
  // With 24 lines to a page, nine full boxes take 27 and get the scale again below them, in
  // mirrored order; eight take 24 and do not.
  if (std::ssize(samples) * (options.strip ? 1 : box_lines) > cmd_page_lines) {
    out_putline();
    print_ticks(scale);
    print_numbers(scale);
  }
  return nullptr;
}

}  // namespace durvomat
