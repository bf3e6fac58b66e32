// autoreg: the least-squares regression of a time series on its own earlier values.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// A lag is collinear when the lags before it leave no more than this of its sum of squares.
constexpr double least_unexplained_share = 1e-10;

struct autoreg_options {
  int column;
  std::vector<int> lags;
  bool return_data, return_residuals;
  double delta;
};

autoreg_options read_options(const array_handle& data) {
  autoreg_options options{
      .column = arg_column("column", data, 1),
      .lags = arg_int_list("lags", at_most(data.rows - 1), 1, data.rows - 1, {1}),
      .return_data = arg_switch("data"),
      .return_residuals = arg_switch("residual"),
      .delta = arg_real("delta", cmd_settings.tolerance),
  };
  arg_end();
  return options;
}

// Of the lagged values and, last, the current value, over the rows where all of them are numbers.
struct lag_moments {
  int rows;
  std::vector<moments_record> of_column;
  matrix products;  // about the means; the upper triangle
};

lag_moments gather_moments(std::span<const value> x, std::vector<int> lags) {
  lags.push_back(0);
  scratch<int> rows;
  for (int t = std::ranges::max(lags); t < std::ssize(x); ++t) {
    if (std::ranges::all_of(lags, [&](int lag) { return val_is_number(x[t - lag]); })) {
      rows.push_back(t);
    }
  }
  if (rows.empty()) err_raise(error_code::insufficient_rows);

  const int size = static_cast<int>(lags.size());
  lag_moments moments{static_cast<int>(rows.size()), {}, matrix(size, size)};
  scratch<double> column(rows.size()), z(size);
  for (const int lag : lags) {
    std::ranges::transform(rows, column.begin(), [&](int t) { return x[t - lag]; });
    moments.of_column.push_back(sta_vec_moments(column));
  }
  for (const int t : rows) {
    err_check_interrupt();
    for (int j = 0; j < size; ++j) {
      z[j] = x[t - lags[j]] - moments.of_column[j].mean;
      vec_add_scaled(moments.products.col(j).first(j + 1), z[j], std::span(z).first(j + 1));
    }
  }
  return moments;
}

// Solves R' w = b in place, for the leading part of the upper triangular R that b has room for.
void solve_transposed(const matrix& r, std::span<double> b) {
  err_check_interrupt();
  for (int i = 0; i < std::ssize(b); ++i) b[i] = (b[i] - vec_dot(b.first(i), r.col(i))) / r(i, i);
}

// Turns the products into their Cholesky factor R, whose last diagonal element is the root of the
// residual sum of squares. Stops at the first collinear lag, and returns its position.
std::optional<int> autoreg_factor(lag_moments& moments, double delta) {
  matrix& r = moments.products;
  for (int j = 0; j < r.cols(); ++j) {
    const std::span above = r.col(j).first(j);
    solve_transposed(r, above);
    const double pivot = r(j, j) - vec_dot(above, above);
    if (j == r.cols() - 1) {
      r(j, j) = pivot < std::max(delta, 0.0) ? 0 : std::sqrt(pivot);
      break;
    }
    const moments_record& column = moments.of_column[j];
    const double reach = std::min(column.max - column.mean, column.mean - column.min);
    if (pivot <= delta * std::min(reach, 1.0) || pivot <= least_unexplained_share * r(j, j)) {
      return j;
    }
    r(j, j) = std::sqrt(pivot);
  }
  return std::nullopt;
}

struct autoregression {
  std::vector<int> lags;
  lag_moments moments;  // factored
  scratch<double> slopes;
  double intercept;

  // The prediction from value_at(lag); missing unless all of those are numbers.
  value predict(auto value_at) const {
    double sum = intercept;
    for (std::size_t j = 0; j < lags.size(); ++j) {
      const value x = value_at(lags[j]);
      if (!val_is_number(x)) return val_missing_value;
      sum += slopes[j] * x;
    }
    return val_number_or_missing(sum);
  }
};

autoregression back_substitute(std::vector<int> lags, lag_moments moments) {
  const matrix& r = moments.products;
  const int k = static_cast<int>(lags.size());
  scratch<double> slopes(r.col(k).begin(), r.col(k).end() - 1);
  double intercept = moments.of_column[k].mean;
  for (int j = k - 1; j >= 0; --j) {
    slopes[j] /= r(j, j);
    vec_add_scaled(std::span(slopes).first(j), -slopes[j], r.col(j).first(j));
    intercept -= slopes[j] * moments.of_column[j].mean;
  }
  return {std::move(lags), std::move(moments), std::move(slopes), intercept};
}

// Drops collinear lags, and says so. Nothing when the values to be predicted are all the same.
std::optional<autoregression> autoreg_fit(std::span<const value> x, std::vector<int> lags,
                                          double delta) {
  while (!lags.empty()) {
    lag_moments moments = gather_moments(x, lags);
    if (moments.of_column.back().ss == 0) return std::nullopt;
    const std::optional<int> collinear = autoreg_factor(moments, delta);
    if (!collinear) return back_substitute(std::move(lags), std::move(moments));
    out_putline("Multicollinearity in lag " + std::to_string(lags[*collinear]) + ", so ignored.");
    lags.erase(lags.begin() + *collinear);
  }
  err_raise(error_code::insufficient_columns, "at least 2 columns required");
}

// Puts in front of the series the values that the model predicts when time runs backward.
void prepend_backcasts(scratch<value>& x, const autoregression& model) {
  const int longest = std::ranges::max(model.lags);
  x.insert(x.begin(), longest, val_missing_value);
  for (int t = longest - 1; t >= 0; --t) x[t] = model.predict([&](int lag) { return x[t + lag]; });
}

// c' (R' R)^-1 c: the variance of a combination of the slopes, in units of the residual variance.
double variance_factor(const matrix& r, scratch<double> c) {
  solve_transposed(r, c);
  return vec_dot(c, c);
}

table autoreg_table(const autoregression& model, bool figures_only) {
  const matrix& r = model.moments.products;
  const int k = static_cast<int>(model.lags.size());
  const int df = model.moments.rows - k - 1;
  const double rss = r(k, k) * r(k, k);
  const value s = df > 0 ? std::sqrt(rss / df) : val_missing_value;

  table result({"Lag", "Coeff", "StErr", "p-value"});
  const auto add_coefficient = [&](int lag, double estimate, double factor) {
    if (df <= 0 || rss == 0) return result.add_row({lag, estimate});
    const double error = s * std::sqrt(factor);
    result.add_row({lag, estimate, error, prb_t_two_sided(estimate / error, df)});
  };
  scratch<double> means(k);
  for (int j = 0; j < k; ++j) means[j] = model.moments.of_column[j].mean;
  add_coefficient(0, model.intercept, 1.0 / model.moments.rows + variance_factor(r, means));
  for (int j = 0; j < k; ++j) {
    scratch<double> unit(k);
    unit[j] = 1;
    add_coefficient(model.lags[j], model.slopes[j], variance_factor(r, unit));
  }
  result.add_separator();
  if (figures_only) {
    result.add_row({df, rss, s});
  } else {
    result.add_row({labelled("df:", df), labelled("RSS:", rss), labelled("s:", s)});
  }
  return result;
}

// Of the last rows of the series: those that are not backcasts.
array_ptr autoreg_residuals(std::span<const value> x, int rows, const autoregression& model) {
  matrix result(rows, 2, val_missing_value);
  for (int i = 0; i < rows; ++i) {
    const std::size_t t = x.size() - rows + i;
    const value fitted = result(i, 0) = model.predict([&](int lag) { return x[t - lag]; });
    if (val_is_number(fitted) && val_is_number(x[t])) result(i, 1) = x[t] - fitted;
  }
  return mat_to_array(result);
}

}  // namespace

array_ptr autoreg_cmd(const array_handle& data) {
  require_two_rows(data);
  const autoreg_options options = read_options(data);
  scratch<value> series = arr_column(data, options.column);

  std::optional<autoregression> model = autoreg_fit(series, options.lags, options.delta);
  if (model) {
    prepend_backcasts(series, *model);
    model = autoreg_fit(series, model->lags, options.delta);
  }
  if (!model) {
    out_putline("Same values in the time series");
    return nullptr;
  }

  const table result = autoreg_table(*model, options.return_data);
  if (options.return_data) return result.body();
  out_title("Time series on " + arr_label_text(arr_column_labels(data), options.column));
  result.print();
  return options.return_residuals ? autoreg_residuals(series, data.rows, *model) : nullptr;
}

}  // namespace durvomat
