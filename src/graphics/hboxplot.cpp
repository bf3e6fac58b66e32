// hboxplot: for each column a box of its quartiles, or a bar about its mean, on one level axis.
#include "graphics/box_statistics.h"
#include "graphics/commands.h"
#include "graphics/frame.h"
#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// Draws the chosen columns as rows on one horizontal scale. Each column is first reduced to its
// moments, and the common range is taken from these before the layout, so that the pages share one
// scale. The layout sets the scale and the edges on which the row drawing depends. A page then
// takes as many samples as fit and returns their number, and the next goes on from there.
// Quartiles need the numbers themselves, so a box reads its column again, while bars and bands
// work from the moments.
constexpr int marker_size = 3;
constexpr int band_pattern = 1, band_mean_colour = 2;

struct hboxplot_options {
  std::vector<int> columns;
  bool mean, confident;
  double factor;
  axis_bound minimum, maximum;
  frame_options frame;
};

hboxplot_options read_options(const array_handle& data) {
  hboxplot_options options;
  options.columns = arg_columns("columns", data);
  options.mean = arg_switch("mean");
  options.confident = arg_switch("confident");
  options.factor = arg_real("factor", 1);
  options.minimum = arg_bound("minimum");
  options.maximum = arg_bound("maximum");
  arg_headings(options.frame);
  options.frame.font = arg_font();
  options.frame.view = arg_view();
  options.frame.backcolour = arg_backcolour();
  arg_end();
  return options;
}

// ---- The samples.

struct sample {
  int column;
  moments_record moments;

  // A single number has no spread. A column with fewer than two becomes a gap, which keeps its
  // place among the rows but has no say in the axis.
  bool is_drawn() const { return moments.n > 1; }

  // The absolute value keeps low at or below high when the factor is negative: with mean 10, sd 2
  // and a factor of -1.5 the reach is 3 and the range 7 to 13.
  value_range about_mean(double deviations) const {
    const double reach = std::abs(deviations) * moments.sd();
    return {moments.mean - reach, moments.mean + reach};
  }
};

scratch<sample> summarise(const array_handle& data, std::span<const int> columns) {
  scratch<sample> samples;
  for (const int j : columns) samples.push_back({j, sta_vec_moments(arr_column(data, j))});
  return samples;
}

value_range axis_range(std::span<const sample> samples, const hboxplot_options& options) {
  value_range range;
  for (const sample& s : samples) {
    if (!s.is_drawn()) continue;
    // The choice follows mean alone: with confident but not mean the extremes set the range,
    // because a box is then drawn under the band.
    const auto [low, high] =
        options.mean ? s.about_mean(options.factor) : value_range{s.moments.min, s.moments.max};
    // Too wide a bar is cut at the range of the ordinary numbers.
    range.include(val_stored(std::max(low, val_date_base)));
    range.include(val_stored(std::min(high, val_code_base)));
  }
  return gr_bounded(range, options.minimum, options.maximum);
}

// ---- One row of the chart. All of it is cut at the ends of the axis.

struct chart_row {
  plot_frame& frame;
  const chart_scale& scale;
  int y;  // of its centre line

  // The part on the axis of a box that reaches `half_height` up and down.
  std::optional<rectangle> visible(value_range values, int half_height = 0) const {
    // The ends are held to the axis in device units. On an axis from 100 to 500 a range at 520 to
    // 600 gives left 520 and right 500, so there is nothing to draw. A reversed range fails the
    // same test.
    const int left = std::max(scale.x_at(values.low), scale.left);
    const int right = std::min(scale.x_at(values.high), scale.right());
    if (values.empty() || left > right) return std::nullopt;
    return rectangle{left, y - half_height, right, y + half_height};
  }

  void level_line(value_range values) const {
    if (const auto part = visible(values)) frame.device.line({part->left, y}, {part->right, y});
  }

  void leftward_line(value_range values) const {
    if (const auto part = visible(values)) frame.device.line({part->right, y}, {part->left, y});
  }

  void upright_line(double v, int half_height) const {
    const int x = scale.x_at(v);
    frame.device.line({x, y - half_height}, {x, y + half_height});
  }

  void marker(double v, int symbol, int colour) const {
    frame.device.marker({scale.x_at(v), y}, symbol, colour, marker_size);
  }

  // Strict on both sides and in device units: a value that falls on the very end of the axis gets
  // no mark.
  bool is_between_ends(double v) const {
    return scale.x_at(v) > scale.left && scale.x_at(v) < scale.right();
  }
};

void draw_box(const chart_row& row, scratch<double> sorted, double factor) {
  // Taken from all the numbers, before the erasure below, so that bounds on the axis cut the box
  // without moving the quartiles.
  const quartiles box = gr_quartiles(sorted);
  const int half_height = row.frame.th / 2;
  if (row.scale.covers(box.median)) row.upright_line(box.median, half_height);
  if (const auto part = row.visible({box.lower, box.upper}, half_height)) {
    row.frame.device.box(*part);
  }

  // A number off the axis is neither an outlier nor the end of a whisker.
  std::erase_if(sorted, [&](double v) { return !row.scale.covers(v); });
  const auto [low_outliers, inside, high_outliers] = gr_split_at_fences(sorted, box, factor);
  for (const double v : low_outliers) row.marker(v, symbol::circle, plain_colour);
  for (auto v = high_outliers.rbegin(); v != high_outliers.rend(); ++v) {
    row.marker(*v, symbol::circle, plain_colour);
  }
  if (inside.empty()) return;
  // When the axis begins inside the box, the first number left can exceed the lower quartile, say
  // 22 against 15. The range is then reversed and no whisker appears.
  row.leftward_line({inside.front(), box.lower});
  row.level_line({box.upper, inside.back()});
}

void draw_mean_bar(const chart_row& row, const sample& s, double factor) {
  const value_range bar = s.about_mean(factor);
  // An end has its stroke only strictly inside the axis, so a bar that the axis cuts shows no
  // stroke at the cut.
  for (const double end : {bar.low, bar.high}) {
    if (row.is_between_ends(end)) row.upright_line(end, row.frame.ch);
  }
  if (row.is_between_ends(s.moments.mean)) {
    row.marker(s.moments.mean, symbol::circle, first_filled_colour);
  }
  row.level_line(bar);
}

// The band reaches prb_z_95 standard errors to either side of the mean: with 25 numbers and an sd
// of 10, one standard error is 10 / 5 = 2.
void draw_confidence_band(const chart_row& row, const sample& s) {
  if (const auto band = row.visible(s.about_mean(prb_z_95 / std::sqrt(s.moments.n)), 1)) {
    row.frame.device.fill_box(*band, band_pattern);
  }
  if (row.is_between_ends(s.moments.mean)) {
    row.marker(s.moments.mean, symbol::tall_bar, band_mean_colour);
  }
}

// ---- The pages.

struct box_chart {
  const array_handle& data;
  const hboxplot_options& options;
  plot_frame& frame;
  scratch<value> labels;
  chart_scale scale{};

  std::string label_of(int column) const { return arr_label_text(labels, column); }
  int first_row_y() const { return frame.edges.top + 2 * frame.ch; }
  bool has_room_at(int y) const { return y < frame.edges.bottom - 3 * frame.th; }
  // With th of 16 a drawn row takes 16 + 8 * 2 = 32 and a gap 24. draw_page uses it both to count
  // rows and to place them, so the two agree.
  int height_of(const sample& s) const { return frame.th + frame.th / 2 * (s.is_drawn() ? 2 : 1); }
};

void lay_out(box_chart& chart, value_range range) {
  plot_frame& frame = chart.frame;
  const rectangle& area = frame.area;
  const std::vector<int>& columns = chart.options.columns;
  const int cw = frame.cw;
  frame.reserve_headings();
  frame.reserve_x_title_and_numbers();
  const bool needs_pages = std::ssize(columns) * 2 * frame.th > frame.edges.bottom - area.top;
  if (needs_pages) frame.edges.bottom -= frame.th + frame.ch;
  // Without room for one row, draw_page would take no samples and get no further.
  if (!chart.has_room_at(chart.first_row_y())) gr_too_big();

  int widest = 0;
  for (const int j : columns) widest = std::max(widest, frame.device.text_width(chart.label_of(j)));
  // Labels get at most half the width: if the widest needs 400 in an area of 600, the axis starts
  // at 300 plus two cells, and draw_sample cuts longer names.
  const int left = area.left + std::min(widest, area.width() / 2) + 2 * cw;
  chart.scale = {left, gr_axis_scale({range, area.right - left - cw, cw})};
}

void draw_sample(const box_chart& chart, const sample& s, int y) {
  plot_frame& frame = chart.frame;
  const hboxplot_options& options = chart.options;
  const std::string label = chart.label_of(s.column);
  const bool is_named = val_is_string(arr_label(chart.labels, s.column));
  const int room = chart.scale.left - frame.area.left;
  frame.device.text({frame.area.left, y}, is_named ? frame.cut_to_width(label, room) : label);

  const chart_row row{frame, chart.scale, y + frame.th / 2};
  // Neither switch gives a box, mean a bar, and both the band alone; confident by itself lays the
  // band over the box.
  if (!options.mean) {
    draw_box(row, vec_sorted_numbers(vec_arr(chart.data, s.column)), options.factor);
  }
  if (options.mean && !options.confident) draw_mean_bar(row, s, options.factor);
  if (options.confident) draw_confidence_band(row, s);
}

// Returns how many of the samples it took.
int draw_page(const box_chart& chart, std::span<const sample> samples) {
  plot_frame& frame = chart.frame;
  const int left = chart.scale.left, right = chart.scale.right(), top = frame.edges.top;
  const int cw = frame.cw;
  std::size_t count = 0;
  int bottom = chart.first_row_y();
  // Counted before any drawing, because the background and the frame need the bottom. The test
  // looks at the top of a row: the three lines kept free hold the tallest row, of two lines, and
  // one more.
  while (count < samples.size() && chart.has_room_at(bottom)) {
    bottom += chart.height_of(samples[count++]);
  }

  frame.draw_page_headings(right - frame.area.left);
  frame.fill_background({left - cw / 2, top, right + cw / 2, bottom - frame.ch});
  int y = chart.first_row_y();
  for (const sample& s : samples.first(count)) {
    if (s.is_drawn()) draw_sample(chart, s, y);
    y += chart.height_of(s);
  }
  frame.device.box({left - cw, top, right + cw, bottom});
  frame.draw_x_axis(chart.scale.axis, {left, bottom});
  return static_cast<int>(count);
}

}  // namespace

array_ptr hboxplot_cmd(const array_handle& data) {
  const hboxplot_options options = read_options(data);
  const scratch<sample> samples = summarise(data, options.columns);
  const value_range range = axis_range(samples, options);

  plot_frame frame(options.frame);
  box_chart chart{data, options, frame, arr_column_labels(data)};
  lay_out(chart, range);
  int rows = static_cast<int>(samples.size());
  while (rows > 0 && !samples[rows - 1].is_drawn()) --rows;  // no page is begun for gaps alone
  // The span runs on past rows, so the last page may still take gaps at the end if they fit.
  frame.draw_pages(rows,
                   [&](int done) { return draw_page(chart, std::span(samples).subspan(done)); });
  return nullptr;
}

}  // namespace durvomat
