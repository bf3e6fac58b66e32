// prob: the tail probability, or the quantile, of every cell.
#include <algorithm>
#include <array>
#include <cfloat>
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

// With inverse, sigma and mean are not read, so the quantile is that of the standard normal.
cell_function read_normal(bool inverse) {
  if (inverse) {
    return [](double p) {
      const value z = prb_normal_quantile(p);
      // The distribution is symmetric, so the sign change moves the quantile to the opposite tail.
      // Zero is left alone, as negating it would give -0, and a result that is not a number passes
      // through unchanged.
      return val_is_number(z) && z != 0 ? -z : z;
    };
  }
  const double sigma = arg_real("sigma", 1);
  if (sigma <= 0) err_raise(error_code::qualifier_value, "sigma");
  const double mean = arg_real("mean", 0);
  // Captured by copy, as the returned function outlives these locals. With mean 10 and sigma 2, a
  // cell of 12 gives the tail beyond 1.
  return [=](double x) { return prb_normal_upper((x - mean) / sigma); };
}

cell_function read_t(bool inverse) {
  const int df = arg_count("df1", 1);
  if (inverse) return [=](double p) { return prb_t_quantile(p, df); };
  return [=](double t) { return prb_t_upper(t, df); };
}

cell_function read_chi_square(bool inverse) {
  const int df = arg_count("df1", 1);
  if (inverse) return [=](double p) { return prb_chi2_quantile(p, df); };
  return [=](double x) { return prb_chi2_upper(x, df); };
}

cell_function read_f(bool inverse) {
  const int df1 = arg_count("df1", 1);
  const int df2 = arg_count("df2", 1);
  if (inverse) return [=](double p) { return prb_f_quantile(p, df1, df2); };
  // The degrees of freedom come before x here but after p in the quantile; numbers convert
  // silently, so a swap would compile.
  return [=](double x) { return prb_f_upper(df1, df2, x); };
}

// x + 1 must be a whole number: a count.
cell_function read_poisson(bool inverse) {
  const double mean = arg_real("mean", 0);
  if (mean <= 0) err_raise(error_code::qualifier_value, "mean");
  if (inverse) return [=](double p) { return prb_poisson_quantile(p, mean); };
  return [=](double k) -> value {
    // The count is converted as k + 1 and shifted back, so 4 is tested as 5 and passed on as 4. A
    // failed conversion makes the cell missing.
    const std::optional<int> next = val_to_int(k + 1, largest_count);
    if (!next) return val_missing_value;
    return prb_poisson_upper(*next - 1, mean);
  };
}

cell_function read_binomial(bool inverse) {
  if (inverse) err_raise(error_code::qualifier_value, "inverse binomial");
  const int n = arg_count("n", 1);
  const double p = arg_real("prob", 0.5);
  if (p < 0 || p > 1) err_raise(error_code::qualifier_value, "prob");
  return [=](double k) {
    // Clamped before the cast, since converting a double beyond the range of int is undefined.
    // With n = 10, a cell of 25 is passed as 10 and 2.7 as 2.
    return prb_binomial_upper(static_cast<int>(std::clamp<double>(k, -1, n)), n, p);
  };
}

cell_function read_studentized_range(bool inverse) {
  const int df = arg_count("df", 3);
  const int samples = arg_count("nsam", 2);
  // The lower tail, where the other distributions give the upper. Zero is refused in both
  // directions, so a probability of 0 gives missing.
  return [=](double x) {
    if (x <= 0) return val_missing_value;
    return inverse ? prb_studrange_quantile(x, df, samples) : prb_studrange_lower(x, df, samples);
  };
}

// By the number of the `type` qualifier.
constexpr std::array readers{read_normal,  read_t,        read_chi_square,       read_f,
                             read_poisson, read_binomial, read_studentized_range};

}  // namespace

array_ptr prob_cmd(const array_handle& data) {
  const bool inverse = arg_switch("inverse");
  // The reader takes its qualifiers once, before arg_end and the allocation; the cells then only
  // call the function it returned. The range given to arg_int keeps the index within the table.
  const cell_function function = readers[arg_int("type", 0, readers.size() - 1, 0)](inverse);
  arg_end();

  array_ptr result = arr_alloc(data.rows, data.cols);
  for (int j = 1; j <= data.cols; ++j) {
    scratch<value> cells = arr_column(data, j);
    for (value& x : cells) {
      err_check_interrupt();
      // Both ends, 0 and 1, go on to the quantile function, whose result is still screened by
      // val_number_or_missing.
      const bool usable = inverse ? x >= 0 && x <= 1 : val_is_number(x);
      x = usable ? val_number_or_missing(function(x)) : val_missing_value;
      // A 4-byte cell holds no tail below the smallest float.
      if (!inverse && !val_settings.double_precision && std::abs(x) < FLT_MIN) x = 0;
    }
    arr_set_col(*result, j, vec_from_values(cells));
  }
  return result;
}

}  // namespace durvomat
