// mcomp: multiple comparisons of the means of columns, after a one-way analysis of variance.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "numeric/ranks.h"
#include "numeric/studentized_range.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

enum class method { least_difference = 0, scheffe = 1, tukey = 2, newman_keuls = 3 };
enum class shown { subsets = 0, differences = 1, intervals = 2 };

constexpr std::string_view method_names[] = {"Least Significant Difference", "Scheffe's method",
                                             "Tukey's Method", "Newman-Keuls' Method"};
constexpr double default_alpha = 0.05;

struct mcomp_options {
  double alpha;
  method how;
  bool return_data;
  shown what = shown::subsets;
  std::vector<int> columns;
};

mcomp_options read_options(const array_handle& data) {
  mcomp_options options{
      .alpha = arg_real("alpha", default_alpha),
      .how = arg_enum("method", method::newman_keuls),
      .return_data = arg_switch("data"),
  };
  if (options.how != method::newman_keuls) options.what = arg_enum("table", shown::intervals);
  options.columns = arg_columns("columns", data);
  arg_end();
  if (options.alpha <= 0 || options.alpha >= 1) err_raise(error_code::qualifier_value, "alpha");
  return options;
}

struct sample {
  int column, size;
  double mean;
  double rank = 0;  // of the mean; shared by those that are equal within the tolerance
};

// The samples that have numbers, in ascending order of their means, and their pooled error.
struct comparison {
  method how;
  double alpha;
  scratch<sample> samples;
  int error_df = 0;
  double sd = 0;

  int count() const { return static_cast<int>(samples.size()); }
  double difference(int i, int j) const { return samples[i].mean - samples[j].mean; }

  // The standard error of that difference; for a studentized range, of one mean.
  double scale(int i, int j) const {
    const double share = how == method::tukey || how == method::newman_keuls ? 0.5 : 1;
    return sd * std::sqrt(share / samples[i].size + share / samples[j].size);
  }
};

comparison compare_columns(const array_handle& data, const mcomp_options& options) {
  comparison c{options.how, options.alpha};
  scratch<value> means;
  double error_ss = 0;
  for (const int j : options.columns) {
    const moments_record m = sta_vec_moments(arr_column(data, j));
    if (m.n == 0) continue;
    c.samples.push_back({j, m.n, m.mean});
    means.push_back(m.mean);
    error_ss += m.ss;
    c.error_df += m.n - 1;
  }
  if (c.count() < 2 || c.error_df < 1) err_raise(error_code::insufficient_rows);
  c.sd = std::sqrt(error_ss / c.error_df);
  // The spread has a say in the unit of the ties: the means of centred columns are mere rounding.
  means.push_back(c.sd);
  const ranking ranked = sta_rank_column(means, tie_rule::scaled);
  for (int i = 0; i < c.count(); ++i) c.samples[i].rank = ranked.ranks[i];
  std::ranges::stable_sort(c.samples, {}, &sample::rank);
  return c;
}

// Missing without any error variance.
value pair_p_value(const comparison& c, int i, int j) {
  if (c.sd == 0) return val_missing_value;
  const double t = std::abs(c.difference(i, j)) / c.scale(i, j);
  const int df = c.count() - 1;
  if (c.how == method::least_difference) return prb_t_two_sided(t, c.error_df);
  if (c.how == method::scheffe) return prb_f_upper(df, c.error_df, t * t / df);
  return prb_studrange_upper(t, c.error_df, c.count());
}

// The multiple of its scale from which a difference is significant, among that many means; missing
// when it is too large to be found.
value critical_value(const comparison& c, int means) {
  if (c.how == method::least_difference) return prb_t_quantile(c.alpha / 2, c.error_df);
  if (c.how == method::scheffe) {
    const value f = prb_f_quantile(c.alpha, means - 1, c.error_df);
    return val_is_number(f) ? std::sqrt((means - 1) * f) : val_missing_value;
  }
  return prb_studrange_upper_quantile(c.alpha, c.error_df, means);
}

// ---- Homogeneous subsets.

// The last sample before the first that differs from sample i.
int reach_by_pairs(const comparison& c, int i) {
  const auto alike = [&](int j) {
    if (c.sd == 0) return c.samples[i].rank == c.samples[j].rank;
    return pair_p_value(c, i, j) > c.alpha;
  };
  int last = i;
  while (last + 1 < c.count() && alike(last + 1)) ++last;
  return last;
}

// The end of the widest range from sample i that is not significant: no means inside such a range
// may be declared different. critical[d] serves a range of d + 1 means.
int reach_by_ranges(const comparison& c, int i, std::span<const value> critical) {
  const auto alike = [&](int j) {
    const value limit = critical[j - i];
    return !val_is_number(limit) || c.difference(j, i) < limit * c.scale(i, j);
  };
  int last = c.count() - 1;
  while (last > i && !alike(last)) --last;
  return last;
}

// A row for each run of alike samples that does not lie within the row before it.
void add_subsets(table& result, const comparison& c) {
  const bool by_ranges = c.how == method::newman_keuls && c.sd > 0;
  scratch<value> critical(c.count());
  for (int d = 1; by_ranges && d < c.count(); ++d) {
    err_check_interrupt();
    critical[d] = critical_value(c, d + 1);
  }

  for (int i = 0, covered = -1; covered < c.count() - 1; ++i) {
    err_check_interrupt();
    const int last = by_ranges ? reach_by_ranges(c, i, critical) : reach_by_pairs(c, i);
    if (last <= covered) continue;
    covered = last;
    const int subset = result.rows();
    result.add_row({subset});
    for (int j = i; j <= last; ++j) result.put(subset + 1, j + 2, c.samples[j].mean);
  }
}

// ---- All pairs.

// The means on the diagonal; above it the differences or their upper limits, below it the p-values
// or the lower limits.
void add_pairs(table& result, const comparison& c, shown what, std::span<const value> labels) {
  for (const sample& s : c.samples) result.add_row({label_or_number(labels, s.column)});
  const auto put = [&](int i, int j, double figure) { result.put(i + 2, j + 2, figure); };
  const value critical = critical_value(c, c.count());
  for (int i = 0; i < c.count(); ++i) {
    err_check_interrupt();
    put(i, i, c.samples[i].mean);
    for (int j = i + 1; j < c.count(); ++j) {
      if (what == shown::differences) {
        put(i, j, c.difference(i, j));
        put(j, i, pair_p_value(c, i, j));
      } else if (val_is_number(critical)) {
        put(i, j, c.difference(i, j) + critical * c.scale(i, j));
        put(j, i, c.difference(i, j) - critical * c.scale(i, j));
      }
    }
  }
}

void print_titles(const mcomp_options& options) {
  out_title(method_names[static_cast<int>(options.how)]);
  if (options.what == shown::subsets) {
    out_putline("(alpha = " + val_format(options.alpha) + ")");
  } else if (options.what == shown::differences) {
    out_putline("Prob. vs Diff. in Means (row-col)");
  } else {
    // Four decimals hide the rounding of a stored alpha.
    const double percent = std::round(1e6 * (1 - options.alpha)) / 1e4;
    out_putline(pad_left(format_general(percent), 3) + "% CI : Lower vs Upper");
  }
}

}  // namespace

array_ptr mcomp_cmd(const array_handle& data) {
  const mcomp_options options = read_options(data);
  const comparison c = compare_columns(data, options);

  std::vector<cell> headings{"Samples"};
  for (const sample& s : c.samples) headings.push_back(s.column);
  table result(headings);
  if (options.what == shown::subsets) {
    add_subsets(result, c);
  } else {
    const scratch<value> labels = options.return_data ? scratch<value>{} : arr_column_labels(data);
    add_pairs(result, c, options.what, labels);
  }
  if (options.return_data) return result.to_array();

  print_titles(options);
  result.style.line_width = cmd_settings.line_width;
  result.style.column_separators = {1};
  result.style.header_row = true;
  result.print();
  return nullptr;
}

}  // namespace durvomat
