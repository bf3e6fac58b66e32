// freqplot: a frequency table whose bars are made of digits, like a stem-and-leaf display.
#include <array>
#include <cmath>
#include <numeric>

#include "graphics/character_plot.h"
#include "graphics/commands.h"
#include "graphics/counted_columns.h"
#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "runtime/table_printer.h"

namespace durvomat {
namespace {

constexpr int tenths = 10;
constexpr int percent_width = 7;

struct freqplot_options {
  counted_columns chosen;
  int height, width;
  bool cumulative, collapse;
  std::optional<std::string> symbol;
};

freqplot_options read_options(const array_handle& data) {
  freqplot_options options;
  options.chosen.columns = arg_columns("columns", data);
  options.height = arg_int("height", 5, max_plot_size, cmd_page_lines - 5);
  options.cumulative = arg_switch("percent");
  options.width = arg_int("width", 11, 1000, cmd_page_width - 18);
  options.collapse = arg_switch("collapse", true);
  arg_count_limits(options.chosen);
  options.symbol = arg_text("symbol");
  arg_title_and_by(options.chosen, data);
  arg_end();
  return options;
}

// ---- The bins. Each holds the edge that is nearer to zero, and is named after it.

struct bin {
  // The bins are in ascending order of this edge, which the binary search in count_number needs.
  double lower_edge;  // with the precision of a cell, like the numbers compared with it
  double label;
  std::array<int, tenths> counts{};  // of the digit that follows the label

  int total() const { return std::accumulate(counts.begin(), counts.end(), 0); }
};

struct bin_table {
  double width;
  scratch<bin> bins;
};

// The width is the least power of ten with which `height` - 1 bins span the range.
bin_table empty_bins(value_range range, int height) {
  constexpr double least_exponent = -300;
  const double extent = range.high - range.low;
  // The range must not be flat; filled_bins deals with that case beforehand. For 0 to 87 and a
  // height of 20, 87 / 19 is about 4.6, so the exponent is 1 and the width 10. The lower limit
  // keeps the power below finite, where 10 to the 320th would overflow a double.
  const double exponent = std::max(std::ceil(std::log10(extent / (height - 1))), least_exponent);
  // Negative exponents are kept as a positive power to divide by: 3 / 10 is the double nearest to
  // 0.3, whereas 3 * 0.1 gives 0.30000000000000004.
  const double power = std::pow(10.0, std::abs(exponent));
  // Every edge comes from its own multiple, so that 0 is exactly 0 and 0.3 is what the user typed.
  const auto widths = [&](double n) { return exponent < 0 ? n / power : n * power; };

  bin_table table{widths(1), {}};
  // The loop finds how many whole widths fit in the range: 8 for an extent of 87 and a width of
  // 10.
  int spanning = height - 1;
  while (widths(spanning) > extent) --spanning;
  // A range that starts and ends inside bins can touch two more than the whole widths in it; the
  // third is a spare.
  int count = spanning + 3;
  double first = std::floor(range.low / table.width);
  // The division may round up to the next whole number, which would leave the lowest number below
  // the first edge.
  if (widths(first) > range.low) --first;
  // A negative number on an edge belongs to the bin below it. With a width of 10, a lowest number
  // of -20 goes in the bin from -30 to -20, so one more bin is put in front.
  if (range.low < 0 && val_stored(widths(first)) == range.low) {
    --first;
    ++count;
  }
  for (int i = 0; i < count; ++i) {
    // A bin from -30 to -20 is labelled -20, and one from 20 to 30 is labelled 20. Negating the
    // absolute value leaves a negative edge as it was, but turns the 0 above the last negative bin
    // into minus zero.
    const double lower = val_stored(widths(first + i)), upper = val_stored(widths(first + i + 1));
    table.bins.push_back({lower, lower < 0 ? -std::abs(upper) : lower});  // "-0" just below zero
  }
  return table;
}

void count_number(bin_table& table, double x) {
  // The two searches differ only for a number on an edge: -20 finds the bin that starts at -30,
  // and 20 the bin that starts at 20.
  const auto above = x < 0 ? std::ranges::lower_bound(table.bins, x, {}, &bin::lower_edge)
                           : std::ranges::upper_bound(table.bins, x, {}, &bin::lower_edge);
  // A number not above the first edge has no bin before it and is put in the first one.
  bin& home = above == table.bins.begin() ? *above : above[-1];

  // The slack makes up for single precision, but must stay small beside a tenth.
  const double tenth = table.width / tenths, slack = std::min(val_tolerance_eps(), tenth / 100);
  // Whether x lies in the lowest n tenths of the bin. An end shared by two tenths goes to the one
  // nearer to zero below 0, and to the upper one otherwise.
  const auto is_within = [&](int n) {
    const double end = home.lower_edge + n * tenth;
    return x < 0 ? x <= end + slack : x < end - slack;
  };
  int from_below = 1;
  while (from_below < tenths && !is_within(from_below)) ++from_below;
  // Digits count away from zero, so they run backwards in negative bins. With a width of 10, 47 is
  // in the 8th tenth from 40 and gets digit 7; -47 is in the 3rd tenth from -50 and also gets 10 -
  // 3 = 7.
  ++home.counts[x < 0 ? tenths - from_below : from_below - 1];
}

scratch<bin> filled_bins(const counted_sample& sample, int height) {
  // A single distinct value has no extent to divide into bins. All its numbers go under digit 0 of
  // one bin, and its label loses any minus sign on zero, which would mean the bin just below zero.
  if (const double only = sample.range.low; only == sample.range.high) {
    return {bin{only, without_negative_zero(only), {static_cast<int>(sample.numbers.size())}}};
  }
  bin_table table = empty_bins(sample.range, height);
  for (const double x : sample.numbers) count_number(table, x);
  // A member of a local variable is not moved implicitly on return, so without the move the bins
  // would be copied.
  return std::move(table.bins);
}

// ---- The table.

struct table_layout {
  int count_width, label_width, label_decimals;
  int unit;  // the numbers that one character of a bar stands for
};

table_layout layout_of(std::span<const bin> bins, int used, int bar_width) {
  constexpr int narrowest = 4;
  scratch<value> edges;
  double largest = 0;
  for (const bin& b : bins) {
    edges.push_back(val_number_or_missing(b.lower_edge));
    largest = std::max<double>(largest, b.total());
  }
  const column_layout measured = out_measure_column(edges);
  // Adding 0.95 before truncating rounds up, except for a very small excess: with bars of 60, a
  // largest bin of 120 gives a unit of 2 and one of 130 gives 3.
  return {.count_width = std::max(static_cast<int>(std::to_string(used).size()), narrowest),
          .label_width = std::max(measured.width + 1, narrowest),
          .label_decimals = measured.decimals,
          .unit = std::max(static_cast<int>(largest / bar_width + 0.95), 1)};
}

void print_heading(const table_layout& layout, bool cumulative, std::span<const value> labels,
                   int column) {
  if (layout.unit > 1) {
    out_putline("Each character represents on average " + std::to_string(layout.unit) +
                " data points.");
  }
  out_putline(arr_label_text(labels, column, "\nColumn "));
  out_field(cumulative ? "CuFq" : "Freq", layout.count_width, justify::right);
  out_puts(cumulative ? "   Cu %" : "   %   ");
  out_field("Bin", layout.label_width, justify::right);
  out_putline();
}

// What a digit has left over, short of a unit, passes to the next digit.
std::string bar_of(const bin& b, int unit, const std::optional<std::string>& symbol) {
  std::string bar;
  int pending = 0;
  for (int digit = 0; digit < tenths; ++digit) {
    // With a unit of 2 and counts of 3 and 4 for digits 0 and 1, the bar is "011": one number
    // passes from 0 to 1, and the one left at the end is not shown.
    pending += b.counts[digit];
    bar.append(pending / unit, symbol ? (*symbol)[0] : static_cast<char>('0' + digit));
    pending %= unit;
  }
  return bar;
}

void print_label(double label, const table_layout& layout) {
  // Minus zero equals 0 in a comparison, so only its sign bit tells the two bins around zero
  // apart.
  const bool is_minus_zero = label == 0 && std::signbit(label);
  out_double(val_number_or_missing(label),
             {.width = layout.label_width, .decimals = is_minus_zero ? 0 : layout.label_decimals});
}

void print_gap(const table_layout& layout) {
  for (const int width : {layout.count_width, percent_width, layout.label_width}) {
    out_field(":", width, justify::right);
  }
  out_putline(std::string{' ', glyph::upright});
}

void print_bins(std::span<const bin> bins, int used, const table_layout& layout,
                const freqplot_options& options) {
  const auto is_filled = [](const bin& b) { return b.total() > 0; };
  int so_far = 0;
  for (auto b = std::ranges::find_if(bins, is_filled); b != bins.end(); ++b) {
    err_check_interrupt();
    if (options.collapse) {
      // The search starts at the present bin, so a filled one finds itself. One empty bin on its
      // own is printed as a row; two or more become a single gap line. Empty bins after the last
      // filled one are left out.
      const auto next_filled = std::find_if(b, bins.end(), is_filled);
      if (next_filled == bins.end()) break;
      if (next_filled - b >= 2) {
        print_gap(layout);
        b = next_filled;
      }
    }
    // Bins skipped by a gap hold nothing, so the running count stays right across it.
    so_far += b->total();
    const int count = options.cumulative ? so_far : b->total();
    out_int(count, layout.count_width);
    out_double(100.0 * count / used, {.width = percent_width, .max_length = 4, .decimals = 2});
    print_label(b->label, layout);
    out_putline(std::string{' ', glyph::upright} + bar_of(*b, layout.unit, options.symbol));
  }
}

void print_table(const counted_sample& sample, const freqplot_options& options,
                 std::span<const value> labels) {
  const int used = static_cast<int>(sample.numbers.size());
  const scratch<bin> bins = filled_bins(sample, options.height);
  const table_layout layout = layout_of(bins, used, options.width);
  print_heading(layout, options.cumulative, labels, sample.column);
  print_bins(bins, used, layout, options);
  // The last cumulative row already shows the full count and 100 percent, so a total would repeat
  // it.
  if (options.cumulative) return;
  out_int(used, layout.count_width);
  out_int(100, percent_width);
  out_putline();
}

}  // namespace

array_ptr freqplot_cmd(const array_handle& data) {
  const freqplot_options options = read_options(data);
  const scratch<value> labels = arr_column_labels(data);
  return gr_for_each_counted_group(data, options.chosen, [&](const row_group& group) -> array_ptr {
    for (int entry = 0; entry < std::ssize(options.chosen.columns); ++entry) {
      const counted_sample sample = gr_counted_sample(group, options.chosen, entry);
      if (sample.range.empty()) continue;
      // The percentages divide by the count of numbers, so a table needs at least one. Without
      // any, what was omitted is still reported.
      if (!sample.numbers.empty()) print_table(sample, options, labels);
      out_omitted_summary(sample.outside, sample.missing, data.rows);
    }
    return nullptr;
  });
}

}  // namespace durvomat
