// histogram: upright bars in characters, with a density trace; or the binned counts as an array.
#include <cfloat>
#include <cmath>
#include <numeric>

#include "graphics/character_plot.h"
#include "graphics/commands.h"
#include "graphics/counted_columns.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int tick_interval = 10;
constexpr int level_width = 6;     // of the numbers on the left
constexpr double flat_margin = 1;  // around a range of one value

struct histogram_options {
  counted_columns chosen;
  int width, height;
  bool cumulative, traced;
  double smoothing;
  bool return_data;
  int bins;
};

histogram_options read_options(const array_handle& data) {
  histogram_options options;
  options.chosen.columns = arg_columns("columns", data);
  options.width = arg_int("width", 11, max_plot_size, cmd_page_width - 10);
  options.height = arg_int("height", 5, max_plot_size, cmd_page_lines - 5);
  const int form = arg_int("percent", 0, 3, 0);
  options.cumulative = form % 2 == 1;
  options.traced = form >= 2;
  options.smoothing = arg_real("eps", 0.1);
  arg_count_limits(options.chosen);
  arg_title_and_by(options.chosen, data);
  options.return_data = arg_switch("data");
  options.bins = options.return_data ? arg_int("bins", 2, max_plot_size, 30) : 0;
  arg_end();
  return options;
}

// ---- The figures.

// With t = largest * eps^2 - 0.053: 0.594 / (t - 1), rounded, within 1..most; and the most where t
// is below 0.03 or the quotient has no value.
int smoothing_passes(double largest_count, double eps, int most) {
  const double t = largest_count * eps * eps - 0.053;
  if (t < 0.03 || t == 1) return most;
  return static_cast<int>(std::min<double>(most, std::max(1.0, 0.594 / (t - 1) + 0.5)));
}

// Running means of three, taken in place from the left. Each end is averaged with its one
// neighbour, and counts `end_weight` times in that.
scratch<double> density_trace(scratch<double> s, double eps, int most_passes, double end_weight) {
  const std::size_t last = s.size() - 1;
  const auto end_mean = [&](double end, double neighbour) {
    return val_stored((end_weight * end + neighbour) / (end_weight + 1));
  };
  for (int passes = smoothing_passes(std::ranges::max(s), eps, most_passes); passes > 0; --passes) {
    err_check_interrupt();
    s[0] = end_mean(s[0], s[1]);
    for (std::size_t i = 1; i < last; ++i) s[i] = val_stored((s[i - 1] + s[i] + s[i + 1]) / 3);
    s[last] = end_mean(s[last], s[last - 1]);
  }
  return s;
}

void make_cumulative_percentages(std::span<double> counts, const counted_sample& sample) {
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  for (double& sum : counts) sum = sum * 100 / static_cast<double>(sample.numbers.size());
}

// ---- The picture.

// One bar for each position from `first` on, over the range of the sample.
struct bar_chart {
  nice_scale scale;
  int first;
  scratch<double> bars;
  scratch<double> trace;  // empty when none is drawn

  int last() const { return first + static_cast<int>(bars.size()) - 1; }
};

bar_chart bar_chart_of(const counted_sample& sample, const histogram_options& options) {
  const nice_scale scale =
      gr_nice_scale(sample.range.low, sample.range.high, options.width, tick_interval);
  const int first = gr_cell(scale, sample.range.low), last = gr_cell(scale, sample.range.high);
  bar_chart chart{scale, first, scratch<double>(last - first + 1), {}};
  for (const double x : sample.numbers) ++chart.bars[gr_cell(scale, x) - first];

  if (options.traced) {
    chart.trace = density_trace(chart.bars, options.smoothing, (last - first) / 3, 2);
  }
  if (options.cumulative) {
    make_cumulative_percentages(chart.bars, sample);
    make_cumulative_percentages(chart.trace, sample);
    if (options.traced) chart.trace.back() = 100;  // smoothing does not keep the total
  }
  return chart;
}

// The heights that one line of the picture stands for.
struct band {
  double floor, ceiling;

  bool holds(double height) const { return height > floor && height <= ceiling; }
};

struct vertical_scale {
  int lines, top;

  // Line 1 is the lowest.
  band band_of(int line) const {
    return {static_cast<double>(top) * (line - 1) / lines, static_cast<double>(top) * line / lines};
  }
};

vertical_scale vertical_scale_of(const bar_chart& chart, const histogram_options& options) {
  if (options.cumulative) return {options.height, 100};
  const int largest = static_cast<int>(std::ranges::max(chart.bars));
  if (largest < options.height) return {largest, largest};
  const int step = largest / options.height + 1, lines = largest / step + 1;
  return {lines, lines * step};
}

char bar_glyph(const bar_chart& chart, int i, band line) {
  const double bar = chart.bars[i];
  if (!chart.trace.empty() && !line.holds(bar) && line.holds(chart.trace[i])) return glyph::level;
  if (bar <= line.floor) return glyph::blank;
  return bar > (line.floor + line.ceiling) / 2 ? glyph::full_block : glyph::half_block;
}

void print_bars(const bar_chart& chart, vertical_scale heights) {
  for (int line = heights.lines; line >= 1; --line) {
    err_check_interrupt();
    const band b = heights.band_of(line);
    std::string cells(chart.scale.width, glyph::blank);
    for (int i = 0; i < std::ssize(chart.bars); ++i) {
      cells[chart.first + i] = bar_glyph(chart, i, b);
    }
    out_int(static_cast<int>(b.ceiling), level_width);
    out_putline(std::string{' ', glyph::right_tee, ' '} + cells);
  }
}

// The ticks as far as the bars need them, with the mean and one standard deviation each way.
void print_scale(const bar_chart& chart, const counted_sample& sample) {
  const nice_scale& scale = chart.scale;
  const int steps = (chart.last() + scale.interval - 1) / scale.interval;
  const int end = steps * scale.interval;
  std::string ticks = gr_ruler(scale, glyph::down_tee).substr(0, end + 1);

  const moments_record moments = sta_vec_moments(sample.numbers);
  const double sd = moments.n < 2 ? 0 : moments.sd();
  const auto position = [&](double v) { return std::clamp(gr_position(scale, v, 0.05), 0, end); };
  if (const int low = position(moments.mean - sd); low > chart.first) ticks[low] = 's';
  if (const int high = position(moments.mean + sd); high < chart.last()) ticks[high] = 's';
  ticks[position(moments.mean)] = 'm';
  out_int(0, level_width);
  out_putline("   " + ticks);

  constexpr int first_width = 9;
  const std::string numbers =
      gr_scale_numbers(scale, {.width = first_width}, {.width = scale.interval});
  out_putline(' ' + numbers.substr(0, first_width + end));
}

void print_histogram(const counted_sample& sample, const histogram_options& options,
                     std::span<const value> labels) {
  if (sample.numbers.empty()) return;
  const bar_chart chart = bar_chart_of(sample, options);
  out_putline();
  if (options.traced) out_puts("Density Trace of ");
  out_puts(options.cumulative ? "Cumulative Frequency on " : "Counts on ");
  out_putline(arr_label_text(labels, sample.column));
  print_bars(chart, vertical_scale_of(chart, options));
  print_scale(chart, sample);
  const int used = static_cast<int>(sample.numbers.size());
  out_omitted_summary(sample.outside, sample.missing, used + sample.outside + sample.missing);
}

// ---- The array.

int rows_returned(const histogram_options& options) {
  return options.traced ? options.bins : options.bins + 1;
}

// The edges of the bins; for a trace, their centres.
scratch<value> bin_positions(value_range range, const histogram_options& options) {
  scratch<value> x(rows_returned(options), val_missing_value);
  if (range.empty()) return x;
  for (int i = 0; i < std::ssize(x); ++i) {
    const double bins_below = options.traced ? i + 0.5 : i;
    x[i] = val_number_or_missing(range.low + (range.high - range.low) * bins_below / options.bins);
  }
  if (!options.traced) x.back() = val_number_or_missing(range.high);
  return x;
}

// A bin holds its lower edge, and the last one both. A number that is meant to be on an edge, like
// 4.2 between 4 and 6.4, misses it by the rounding of those three cells: the lead makes up for
// that.
scratch<double> bin_counts(const counted_sample& sample, int bins) {
  constexpr double most_lead = 0.01;  // of a bin
  const auto [low, high] = sample.range;
  const double rounding = val_settings.double_precision ? 4 * DBL_EPSILON : FLT_EPSILON;
  const double lead = std::min(rounding * std::max(-low, high) * bins / (high - low), most_lead);
  scratch<double> counts(bins);
  for (const double x : sample.numbers) {
    ++counts[std::min(static_cast<int>((x - low) * bins / (high - low) + lead), bins - 1)];
  }
  return counts;
}

// A count stands beside the upper edge of its bin.
scratch<value> bin_heights(const counted_sample& sample, const histogram_options& options) {
  if (sample.numbers.empty()) {
    const bool is_known = !sample.range.empty() && !options.traced;
    return scratch<value>(rows_returned(options), is_known ? 0 : val_missing_value);
  }
  scratch<double> heights = bin_counts(sample, options.bins);
  if (options.traced) {
    heights = density_trace(std::move(heights), options.smoothing, options.bins / 3, 1);
  }
  if (options.cumulative) make_cumulative_percentages(heights, sample);
  if (!options.traced) heights.insert(heights.begin(), 0);
  return heights;
}

array_ptr binned_columns(const row_group& group, const histogram_options& options) {
  const int entries = static_cast<int>(options.chosen.columns.size());
  const value heights_label = chs_code_of_text(options.traced ? "Density" : "Counts");
  array_ptr result = arr_alloc(rows_returned(options), 2 * entries);
  for (int entry = 0; entry < entries; ++entry) {
    const counted_sample sample = gr_counted_sample(group, options.chosen, entry, flat_margin);
    const value label = vec_arr(group.data, sample.column).name;
    arr_set_col(*result, 2 * entry + 1,
                vec_from_values(bin_positions(sample.range, options), label));
    arr_set_col(*result, 2 * entry + 2,
                vec_from_values(bin_heights(sample, options), heights_label));
  }
  return result;
}

}  // namespace

array_ptr histogram_cmd(const array_handle& data) {
  const histogram_options options = read_options(data);
  const scratch<value> labels = arr_column_labels(data);
  return gr_for_each_counted_group(data, options.chosen, [&](const row_group& group) -> array_ptr {
    if (options.return_data) return binned_columns(group, options);
    for (int entry = 0; entry < std::ssize(options.chosen.columns); ++entry) {
      print_histogram(gr_counted_sample(group, options.chosen, entry, flat_margin), options,
                      labels);
    }
    return nullptr;
  });
}

}  // namespace durvomat
