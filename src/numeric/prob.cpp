// prob: the tail probability, or the quantile, of every cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "numeric/commands.h"
#include "numeric/distributions.h"
#include "numeric/studentized_range.h"
#include "runtime/arguments.h"

namespace durvomat {
namespace {

constexpr int largest_count = 32766;

// What becomes of a cell that holds a number (with `inverse`, a probability). Each read_ function
// below takes the qualifiers of one distribution and returns it.
using cell_function = std::function<value(double)>;

int arg_count(std::string_view name, int absent) { return arg_int(name, 1, largest_count, absent); }

value complement(value p) { return val_is_number(p) ? 1 - p : p; }

cell_function read_normal(bool inverse) {
  if (inverse) {
    return [](double p) {
      const value z = prb_normal_quantile(p);
      return val_is_number(z) && z != 0 ? -z : z;
    };
  }
  const double sigma = arg_real("sigma", 1);
  if (sigma <= 0) err_raise(error_code::qualifier_value, "sigma");
  const double mean = arg_real("mean", 0);
  return [=](double x) { return prb_normal_upper((x - mean) / sigma); };
}

cell_function read_t(bool inverse) {
  const int df = arg_count("df1", 1);
  if (inverse) return [=](double p) { return prb_t_quantile(p, df); };
  return [=](double t) {
    const double tail = prb_t_two_sided(t, df) / 2;
    return t < 0 ? 1 - tail : tail;
  };
}

cell_function read_chi_square(bool inverse) {
  const int df = arg_count("df1", 1);
  if (!inverse) return [=](double x) { return prb_chi2_upper(x, df); };
  const value gamma = prb_gamma(df / 2.0);
  const value log_gamma = val_is_number(gamma) ? std::log(gamma) : val_missing_value;
  return [=](double p) { return prb_chi2_quantile(p, df, log_gamma); };
}

cell_function read_f(bool inverse) {
  const int df1 = arg_count("df1", 1);
  const int df2 = arg_count("df2", 1);
  if (!inverse) return [=](double x) { return prb_f_upper(df1, df2, x); };
  return [=](double p) { return prb_quantile_search(p, df1, df2, quantile_of::f_upper); };
}

// P(X > k) = P(chi-square(2k + 2) <= 2 mean).
cell_function read_poisson(bool inverse) {
  const double mean = arg_real("mean", 0);
  if (mean <= 0) err_raise(error_code::qualifier_value, "mean");
  if (inverse) {
    return [=](double p) {
      const value df = prb_poisson_quantile(1 - p, 2 * mean);
      return val_is_number(df) ? std::floor((df - 1) / 2) : df;
    };
  }
  return [=](double k) -> value {
    const std::optional<int> next = val_to_int(k + 1, largest_count);
    if (!next) return val_missing_value;
    return *next <= 0 ? 1 : complement(prb_chi2_upper(2 * mean, 2 * *next));
  };
}

cell_function read_binomial(bool inverse) {
  if (inverse) err_raise(error_code::qualifier_value, "inverse binomial");
  const int n = arg_count("n", 1);
  const double p = arg_real("prob", 0.5);
  if (p < 0 || p > 1) err_raise(error_code::qualifier_value, "prob");
  return [n, cdf = prb_binomial_cdf(n, p)](double k) mutable {
    return complement(cdf(static_cast<int>(std::clamp<double>(k, -1, n))));
  };
}

cell_function read_studentized_range(bool inverse) {
  const int df = arg_count("df", 3);
  const int samples = arg_count("nsam", 2);
  return [=](double x) {
    if (x <= 0) return val_missing_value;
    return inverse ? prb_quantile_search(x, df, samples, quantile_of::studrange_lower)
                   : prb_studrange_lower(x, df, samples);
  };
}

// By the number of the `type` qualifier.
constexpr std::array readers{read_normal,  read_t,        read_chi_square,       read_f,
                             read_poisson, read_binomial, read_studentized_range};

}  // namespace

array_ptr prob_cmd(const array_handle& data) {
  const bool inverse = arg_switch("inverse");
  const cell_function function = readers[arg_int("type", 0, readers.size() - 1, 0)](inverse);
  arg_end();

  array_ptr result = arr_alloc(data.rows, data.cols);
  for (int j = 1; j <= data.cols; ++j) {
    scratch<value> cells = arr_column(data, j);
    for (value& x : cells) {
      err_check_interrupt();
      const bool usable = inverse ? x >= 0 && x <= 1 : val_is_number(x);
      x = usable ? val_number_or_missing(function(x)) : val_missing_value;
    }
    arr_set_col(*result, j, vec_from_values(cells));
  }
  return result;
}

}  // namespace durvomat
