// urandom, nrandom, prandom and brandom, which make arrays of random numbers, and srandom, which
// shuffles columns.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "numeric/commands.h"
#include "numeric/random.h"
#include "runtime/arguments.h"

namespace durvomat {
namespace {

constexpr double largest_seed = 4294967292, largest_shuffle_seed = 2147483646;

struct shape {
  int rows, cols;
};

int read_dimension(value cell, int limit) {
  constexpr double rounding = 0.51;
  if (!val_is_number(cell)) return 1;
  if (cell < 1 || cell > limit) err_raise(error_code::bad_subscript, "value out of range");
  return static_cast<int>(cell + rounding);
}

// The first column of the argument holds the rows and, optionally, the columns.
shape read_shape(const array_handle& size) {
  return {.rows = read_dimension(arr_get(size, 1, 1), max_rows),
          .cols = size.rows >= 2 ? read_dimension(arr_get(size, 2, 1), max_columns) : 1};
}

// One value for each column of the result.
std::vector<double> read_parameter(std::string_view name, const shape& size, double absent) {
  return arg_real_list(name, exactly(size.cols), std::vector(size.cols, absent));
}

std::vector<double> read_required_parameter(std::string_view name, const shape& size) {
  std::vector<double> values = arg_real_list(name, exactly(size.cols));
  if (values.empty()) err_raise(error_code::must_specify, name);
  return values;
}

rnd_state read_seed(double largest) {
  const double seed = arg_real("seed", 0);
  if (seed < 0 || seed > largest) err_raise(error_code::qualifier_value, "seed");
  return static_cast<rnd_state>(seed);
}

// Reads the seed, the last of the qualifiers, and fills one column after another from one stream.
// draw(state, j) gives a cell of column j, counted from 0.
array_ptr generate(const shape& size, auto draw) {
  rnd_state state = read_seed(largest_seed);
  arg_end();

  array_ptr result = arr_alloc(size.rows, size.cols);
  scratch<value> cells(size.rows);
  for (int j = 0; j < size.cols; ++j) {
    err_check_interrupt();
    for (value& x : cells) x = val_number_or_missing(draw(state, j));
    arr_set_col(*result, j + 1, vec_from_values(cells));
  }
  return result;
}

array_ptr uniform_array(const shape& size) {
  const std::vector<double> minimum = read_parameter("minimum", size, 0);
  const std::vector<double> maximum = read_parameter("maximum", size, 1);
  if (!std::ranges::equal(minimum, maximum, std::less())) {
    err_raise(error_code::qualifier_value, "min/max");
  }
  std::vector<double> width;  // held as a cell would hold it
  for (std::size_t j = 0; j < minimum.size(); ++j) {
    width.push_back(val_stored(maximum[j] - minimum[j]));
  }
  // A width held a little above the true one would carry the top of the range past the maximum.
  return generate(size, [&](rnd_state& state, int j) {
    return std::min(minimum[j] + width[j] * rnd_uniform(state), maximum[j]);
  });
}

array_ptr normal_array(const shape& size) {
  const std::vector<double> mean = read_parameter("mean", size, 0);
  const std::vector<double> sd = read_parameter("sd", size, 1);
  if (std::ranges::min(sd) <= 0) err_raise(error_code::qualifier_value, "sd");
  return generate(size,
                  [&](rnd_state& state, int j) { return mean[j] + sd[j] * rnd_normal(state); });
}

array_ptr poisson_array(const shape& size) {
  const std::vector<double> lambda = read_required_parameter("lambda", size);
  if (std::ranges::min(lambda) < 0) err_raise(error_code::qualifier_value, "lambda");
  rnd_poisson poisson(lambda.front());
  return generate(size, [&](rnd_state& state, int j) {
    if (lambda[j] != poisson.lambda()) poisson = rnd_poisson(lambda[j]);
    return poisson(state);
  });
}

array_ptr binomial_array(const shape& size) {
  constexpr double rounding = 0.01;
  const std::vector<double> n = read_required_parameter("n", size);
  if (std::ranges::max(n) > INT_MAX) err_raise(error_code::qualifier_value, "n");
  const std::vector<double> p = read_required_parameter("p", size);
  return generate(size, [&](rnd_state& state, int j) {
    return rnd_binomial(state, static_cast<int>(std::max(0.0, n[j] + rounding)), p[j]);
  });
}

}  // namespace

array_ptr rnd_cmd(const array_handle& data, random_family family) {
  const shape size = read_shape(data);
  if (family == random_family::uniform) return uniform_array(size);
  if (family == random_family::normal) return normal_array(size);
  return family == random_family::poisson ? poisson_array(size) : binomial_array(size);
}

array_ptr srandom_cmd(const array_handle& data) {
  const std::vector<int> listed = arg_columns("column", data);
  rnd_state state = read_seed(largest_shuffle_seed);
  arg_end();

  array_ptr result = arr_alias(data);
  for (int j = 1; j <= data.cols; ++j) {
    if (std::ranges::find(listed, j) == listed.end()) continue;
    scratch<value> cells = arr_column(data, j);
    rnd_shuffle(state, cells);
    arr_set_col(*result, j, vec_from_values(cells, vec_arr(data, j).name));
  }
  return result;
}

}  // namespace durvomat
