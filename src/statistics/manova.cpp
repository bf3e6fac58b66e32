// manova, compare: tests of equal means, and of parallel profiles, for groups that lie side by side
// in blocks of columns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/lu.h"
#include "numeric/moments.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

struct manova_options {
  std::vector<int> columns;
  int variables;  // in each group
  std::optional<double> sigma;

  int groups() const { return static_cast<int>(columns.size()) / variables; }
};

manova_options read_options(const array_handle& data) {
  manova_options options{
      .columns = arg_columns("columns", data),
      .variables = arg_int("nvar", 1, data.cols, 1),
      .sigma = arg_real("sigma"),
  };
  if (options.sigma && options.variables != 1) err_raise(error_code::qualifier_value, "sigma");
  arg_end();
  if (options.columns.size() % options.variables != 0) {
    err_raise(error_code::qualifier_value, "nvar");
  }
  return options;
}

// ---- Sums of squares and products.

struct group_sums {
  matrix within, between;   // E and H
  scratch<double> largest;  // magnitude of each variable
  int size = 0;             // N
};

// E += (size - 1) C, where each covariance in C is over the rows that its two columns share. A
// group of one adds nothing.
void add_within(matrix& within, const matrix& group, int size) {
  for (int a = 0; a < group.cols(); ++a) {
    err_check_interrupt();
    for (int b = 0; b <= a; ++b) {
      const pair_moments_record pair = sta_pair_moments(group.col(a), group.col(b));
      if (pair.n < 2) continue;
      within(b, a) = within(a, b) += pair.cross_xy / (pair.n - 1) * (size - 1);
    }
  }
}

// A group's size is the count of its fullest column; H = sum of size (m - grand)(m - grand)'.
group_sums sums_of(std::span<const matrix> groups) {
  const int p = groups.front().cols(), g = static_cast<int>(groups.size());
  group_sums sums{matrix(p, p), matrix(p, p), scratch<double>(p)};
  matrix means(p, g);
  scratch<int> sizes(g), counts(p);
  scratch<double> grand_means(p);
  for (int k = 0; k < g; ++k) {
    for (int v = 0; v < p; ++v) {
      const moments_record column = sta_vec_moments(groups[k].col(v));
      if (column.n == 0) err_raise(error_code::insufficient_rows);
      means(v, k) = column.mean;
      sums.largest[v] = std::max({sums.largest[v], column.max, -column.min});
      sizes[k] = std::max(sizes[k], column.n);
      counts[v] += column.n;
      grand_means[v] += (column.mean - grand_means[v]) * (double(column.n) / counts[v]);
    }
    add_within(sums.within, groups[k], sizes[k]);
    sums.size += sizes[k];
  }
  for (int k = 0; k < g; ++k) {
    vec_add_scaled(means.col(k), -1, grand_means);
    add_outer_product(sums.between, sizes[k], means.col(k));
  }
  return sums;
}

// Error 20 unless every two columns of the group share two rows of numbers.
void require_pairs(const matrix& group) {
  if (std::ranges::count(sta_covariance_matrix(group).cells(), val_missing_value) > 0) {
    err_raise(error_code::insufficient_rows);
  }
}

// Each variable less the next one.
matrix differences(const matrix& group) {
  matrix result(group.rows(), group.cols() - 1, val_missing_value);
  for (int v = 0; v < result.cols(); ++v) {
    for (int i = 0; i < result.rows(); ++i) {
      const value x = group(i, v), next = group(i, v + 1);
      if (val_is_number(x) && val_is_number(next)) result(i, v) = x - next;
    }
  }
  return result;
}

// det E / det(E + H), both scaled by the diagonal of E + H so that the test for singularity does
// not depend on the units. Undefined when either is singular.
double wilks_lambda(const group_sums& sums) {
  matrix total = sums.within;
  vec_add_scaled(total.cells(), 1, sums.between.cells());
  const scratch<double> scale = unit_diagonal_scale(total);
  const double of_within = mat_determinant_or_zero(arr_scale_sym(sums.within, scale));
  const double of_total = mat_determinant_or_zero(arr_scale_sym(total, scale));
  return of_within > 0 && of_total > 0 ? std::min(of_within / of_total, 1.0) : undefined_figure;
}

// Whether two consecutive variables differ by a constant, but for the rounding of their cells.
// Scaled to a unit diagonal, that rounding would pass for a variable.
bool has_constant_difference(const group_sums& levels, const group_sums& slopes) {
  const double precision = val_settings.double_precision ? std::numeric_limits<double>::epsilon()
                                                         : std::numeric_limits<float>::epsilon();
  for (int v = 0; v < slopes.within.cols(); ++v) {
    const double spread = std::sqrt((slopes.within(v, v) + slopes.between(v, v)) / slopes.size);
    if (spread < precision / 2 * std::max(levels.largest[v], levels.largest[v + 1])) return true;
  }
  return false;
}

// ---- Printing.

std::string text(double figure) { return field_value(val_number_or_missing(figure)); }

std::string f_text(double f, int df1, int df2) {
  return "F:" + text(f) + ", df:(" + std::to_string(df1) + "," + std::to_string(df2) + ")";
}

void print_heading(const manova_options& options) {
  out_title("Number of variables:" + std::to_string(options.variables));
  out_putline("Number of groups:" + std::to_string(options.groups()));
  out_putline("Test for equality of means -");
}

void print_oneway_test(const group_sums& sums, int g, std::optional<double> sigma) {
  const double between = sums.between(0, 0);
  const int df = sums.size - g;
  const double variance = df > 0 ? sums.within(0, 0) / df : undefined_figure;
  const auto print = [&](const std::string& statistic, value p) {
    out_putline(statistic + ", s:" + text(std::sqrt(variance)) + ", p-value:" + text(p));
  };

  if (sigma) {
    const double chi2 = *sigma > val_tolerance_eps() ? between / *sigma / *sigma : undefined_figure;
    if (g == 2) return print("Z:" + text(std::sqrt(chi2)), prb_z_two_sided(std::sqrt(chi2)));
    return print("ChiSq:" + text(chi2) + ", df:" + std::to_string(g - 1),
                 prb_chi2_upper(chi2, g - 1));
  }
  const double f = variance > 0 ? between / (g - 1) / variance : undefined_figure;
  print(g == 2 ? "t:" + text(std::sqrt(f)) + ", df:" + std::to_string(df) : f_text(f, g - 1, df),
        prb_f_upper(g - 1, df, f));
}

// The test of a Lambda of q variables: the design's p, or their p - 1 differences. With at most two
// variables or three groups, F = (df2 / df1)(1 / Lambda - 1), or the same of sqrt(Lambda), is
// exact. Beyond that, Bartlett's -(N - 1 - (q + g) / 2) ln Lambda is nearly chi-square.
void print_lambda_test(double lambda, int q, int n, const manova_options& design) {
  const int g = design.groups();
  const auto print_exact = [](double ratio, int df1, int df2) {
    const double f = df2 > 0 ? (1 / ratio - 1) * df2 / df1 : undefined_figure;
    out_putline(f_text(f, df1, df2) + ", p-value:" + text(prb_f_upper(df1, df2, f)));
  };

  if (q == 1) {
    print_exact(lambda, g - 1, n - g);
  } else if (design.variables == 2) {
    print_exact(std::sqrt(lambda), 2 * (g - 1), 2 * (n - g - 1));
  } else if (g == 2) {
    print_exact(lambda, q, n - q - 1);
  } else if (g == 3) {
    print_exact(std::sqrt(lambda), 2 * q, 2 * (n - q - 2));
  } else if (std::isnan(lambda)) {
    out_putline("Determinant of var-cov matrix zero");
  } else {
    const double chi2 = -(n - 1 - (q + g) / 2.0) * std::log(lambda);
    out_putline("Lambda:" + text(lambda) +
                " p-value (approx):" + text(prb_chi2_upper(chi2, q * (g - 1))));
  }
}

void compare_profiles(scratch<matrix> groups, const manova_options& options) {
  std::ranges::for_each(groups, require_pairs);
  const group_sums levels = sums_of(groups);
  std::ranges::transform(groups, groups.begin(), differences);
  std::ranges::for_each(groups, require_pairs);
  const group_sums slopes = sums_of(groups);

  print_heading(options);
  print_lambda_test(wilks_lambda(levels), options.variables, levels.size, options);
  out_putline("Test for parallel profiles -");
  print_lambda_test(
      has_constant_difference(levels, slopes) ? undefined_figure : wilks_lambda(slopes),
      options.variables - 1, levels.size, options);
}

}  // namespace

array_ptr manova_cmd(const array_handle& data) {
  const manova_options options = read_options(data);
  if (data.cols < 2 || data.rows < 2) return nullptr;
  if (options.groups() < 2) {
    out_putline("Insufficient no. of samples for stat. analysis");
    return nullptr;
  }

  scratch<matrix> groups;
  for (int k = 0; k < options.groups(); ++k) {
    const auto block = std::span(options.columns).subspan(k * options.variables, options.variables);
    groups.push_back(mat_from_columns(data, block));
  }
  if (options.variables > 1) {
    compare_profiles(std::move(groups), options);
  } else {
    const group_sums sums = sums_of(groups);
    print_heading(options);
    print_oneway_test(sums, options.groups(), options.sigma);
  }
  return nullptr;
}

}  // namespace durvomat
