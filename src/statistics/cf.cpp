// cf: autocorrelation, partial autocorrelation and cross-correlation functions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/arguments.h"
#include "runtime/settings.h"
#include "statistics/autocorrelation.h"
#include "statistics/commands.h"
#include "statistics/correlogram.h"

namespace durvomat {
namespace {

constexpr int usual_lags = 70;
constexpr int usual_cross_lags = 30;  // on either side
constexpr int least_plot_size = 5, greatest_plot_size = 10000;

enum class function_kind { acf = 0, pacf = 1, acf_and_pacf = 2, ccf = 3 };

struct cf_options {
  std::vector<int> columns;
  function_kind wanted;
  int first_lag, last_lag;
  bool return_data;
  bool small_sample_factor;
  correlogram_style style;

  int lags() const { return last_lag - first_lag + 1; }
};

// A bound that is absent, outside -1 to 1 or above the other drops the whole range without an
// error.
std::optional<value_range> read_plot_range() {
  const std::optional<double> low = arg_real("yminimum"), high = arg_real("ymaximum");
  if (!low || !high || *low < -1 || *high > 1 || *low > *high) return std::nullopt;
  return value_range{*low, *high};
}

// A last lag of 0 asks for the usual number.
void settle_lags(cf_options& options, int rows) {
  if (options.wanted == function_kind::ccf) {
    if (options.first_lag > 1) err_raise(error_code::qualifier_value, "minlag");
    if (options.last_lag == 0) options.last_lag = std::min(usual_cross_lags, rows - 1);
    // The lags are symmetric about 0: by default 50 rows give -30 to 30, and 20 rows give -19 to
    // 19.
    options.first_lag = -options.last_lag;
    return;
  }
  // The partial autocorrelations are built up from lag 1, so a later first lag is overruled.
  if (options.wanted != function_kind::acf) options.first_lag = 1;
  if (options.last_lag == 0) {
    // Counts the usual number from the first lag: with 100 rows, a first lag of 5 leads to a last
    // lag of 74.
    options.last_lag = options.first_lag + std::min(usual_lags, rows - 1) - 1;
  }
  // A first lag of 5 with a last lag of 3 would give -1 lags; later code sizes its arrays by this
  // count.
  if (options.lags() < 1) err_raise(error_code::qualifier_value, "minlag");
}

cf_options read_options(const array_handle& data) {
  cf_options options{
      .columns = arg_columns("column", data),
      .wanted = arg_enum("partial", function_kind::ccf),
      .first_lag = arg_int("minlag", 1, data.rows - 1, 1),
      .last_lag = arg_int("maxlag", 0, data.rows - 1, 0),
      .return_data = arg_switch("data"),
      .small_sample_factor = arg_switch("f"),
      .style = {.height = arg_int("height", least_plot_size, greatest_plot_size, cmd_page_lines),
                .width = arg_int("width", least_plot_size, greatest_plot_size,
                                 std::max(cmd_settings.line_width, 1)),
                .range = read_plot_range(),
                .title = arg_text("title")},
  };
  arg_end();
  // Comes after the reading because the meaning of both lags depends on the function wanted.
  settle_lags(options, data.rows);
  return options;
}

// r_k / sqrt(1 - k / (n - 1)), which has no value from lag n - 1 on.
void apply_small_sample_factor(std::span<value> r, int first_lag, int n) {
  for (int lag = first_lag; value & x : r) {
    // With n = 10 and lag 5 the root is sqrt(4/9) = 2/3, so 0.4 becomes 0.6. At lag 9 the divisor
    // would be 0.
    x = lag < n - 1 ? x / std::sqrt(1 - lag / (n - 1.0)) : val_missing_value;
    ++lag;
  }
}

// Takes the functions as they are computed: plots them, or keeps them as columns of the result.
class function_output {
 public:
  function_output(const array_handle& data, const cf_options& options)
      : options_(options), labels_(arr_column_labels(data)), last_shown_(options.last_lag) {}

  std::string label(int column) const { return arr_label_text(labels_, column, "Col "); }

  // Holds for all later plots.
  void show_lags_below(int n) { last_shown_ = std::min(last_shown_, n - 1); }

  // For returned data the values are kept even when not worth plotting, so a constant series still
  // has its column. Each call must then pass lags() values, since result() finds the number of
  // columns by division.
  void add(const std::string& heading, std::span<const value> values, bool worth_plotting,
           std::optional<double> limit = std::nullopt) {
    if (options_.return_data) {
      cells_.insert(cells_.end(), values.begin(), values.end());
    } else if (worth_plotting) {
      cf_correlogram({heading, values, options_.first_lag, last_shown_, limit}, options_.style);
    }
  }

  array_ptr result() const {
    if (!options_.return_data) return nullptr;
    const int lags = options_.lags();
    // Two series with both acf and pacf at 10 lags leave 40 cells, hence 4 columns: acf and pacf
    // of the first, then of the second.
    return arr_from_values(lags, static_cast<int>(cells_.size() / lags), cells_);
  }

 private:
  // A reference, so the options must outlive this object.
  const cf_options& options_;
  scratch<value> labels_;
  // Limits the plots only; returned columns run to the last lag asked for.
  int last_shown_;
  scratch<value> cells_;
};

void add_autocorrelations(const array_handle& data, int column, const cf_options& options,
                          function_output& output) {
  const centred_series x(arr_column(data, column));
  if (x.n < 2) err_raise(error_code::insufficient_rows);
  // The correlations of a constant series are all 0; skipping the factor keeps them so, where it
  // would turn the late ones into missing values.
  const bool varies = x.ss > 0;
  scratch<value> r = cf_autocorrelations(x, options.first_lag, options.lags());
  // Done before the partial autocorrelations are derived, so they too rest on the adjusted values
  // and are missing from lag n - 1 on.
  if (options.small_sample_factor && varies) apply_small_sample_factor(r, options.first_lag, x.n);

  // For 100 numbers the limit is 0.2.
  const double two_standard_errors = 2 / std::sqrt(x.n);  // of white noise
  // Here n counts the numbers, not the rows: 30 numbers in 50 rows end the plot at lag 29 at the
  // latest.
  output.show_lags_below(x.n);
  if (options.wanted != function_kind::pacf) {
    output.add("acf   " + output.label(column), r, varies, two_standard_errors);
  }
  if (options.wanted != function_kind::acf) {
    output.add("pacf   " + output.label(column), cf_partial_autocorrelations(r), varies,
               two_standard_errors);
  }
}

// Pairs the first column with each later one. Each series is centred on the mean of its own
// numbers, whatever is missing in the other, and the plots get no limit.
void add_cross_correlations(const array_handle& data, const cf_options& options,
                            function_output& output) {
  const int reference = options.columns.front();
  const centred_series x(arr_column(data, reference));
  for (const int column : std::span(options.columns).subspan(1)) {
    const centred_series y(arr_column(data, column));
    output.add("ccf   " + output.label(reference) + " vs " + output.label(column),
               cf_cross_correlations(x, y, options.first_lag, options.lags()),
               x.ss > 0 && y.ss > 0);
  }
}

}  // namespace

array_ptr cf_cmd(const array_handle& data) {
  // Must precede the options, whose lags may run up to the number of rows less 1: a single row
  // would leave no valid lag.
  require_two_rows(data);
  const cf_options options = read_options(data);
  function_output output(data, options);
  if (options.wanted == function_kind::ccf) {
    add_cross_correlations(data, options, output);
  } else {
    for (const int column : options.columns) add_autocorrelations(data, column, options, output);
  }
  return output.result();
}

}  // namespace durvomat
