/*
 * Turns variable selection on a fitted model into an ordinary least-squares subset search. The
 * qualifiers are read first, the invariables before the size because the limits on size count
 * them; reg_forced_first then puts those columns in front. reg_select builds pseudo data from the
 * coefficients and their covariance and hands them, with unit weights, to reg_best_subsets.
 */
#include "regression/selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/eigen.h"
#include "regression/best_subsets.h"
#include "runtime/arguments.h"

namespace durvomat {
namespace {

constexpr int default_free_size = 8;
constexpr int most_subsets_per_size = 20;

// A matrix W with W'W = inverse(V): the inverse square root of the correlations, with its columns
// divided by the standard errors. So the floor under the eigenvalues is free of the units of x.
matrix whitening_matrix(const estimates& fit) {
  const double least_eigenvalue = val_tolerance_eps() * val_tolerance_eps();
  const int p = fit.count();
  scratch<double> scale(p, 1.0);
  for (int j = 0; j < p; ++j) {
    // A standard error that is not a number leaves its column unscaled.
    if (const value se = fit.standard_error(j); val_is_number(se)) scale[j] = 1 / se;
  }
  // With S the scales and Q L Q' the scaled covariance, the result is Q L^(-1/2) Q' S.
  const eigen_pairs pairs = eig_all_pairs(arr_scale_sym(fit.covariance, scale));
  matrix left = pairs.vectors, right = mat_transpose(pairs.vectors);
  for (int j = 0; j < p; ++j) {
    // A tiny negative eigenvalue passes as rounding error and is raised to the floor, which keeps
    // the square root real.
    if (pairs.values[j] < -least_eigenvalue) err_raise(error_code::singular_matrix, j + 1);
    for (double& v : left.col(j)) v /= std::sqrt(std::max(pairs.values[j], least_eigenvalue));
    for (double& v : right.col(j)) v *= scale[j];
  }
  return arr_mul(left, right);
}

// Rounds halves up, 2.5 to 3, and caps the result so that the cast to int in reg_select cannot
// overflow.
double whole_count(double count) {
  return std::min<double>(std::floor(count + 0.5), std::numeric_limits<int>::max());
}

}  // namespace

void selection_options::read_invariables(const array_handle& data) {
  for (const int j : arg_int_list("invariables", any_count, 1, data.cols)) {
    // Repeats are dropped because forced() counts entries and reg_forced_first finds each column
    // only once.
    if (std::ranges::count(invariables, j) == 0) invariables.push_back(j);
  }
}

void selection_options::read_search(int candidates) {
  method = arg_enum("type", search_method::exhaustive);
  // With 2 forced columns the default is 10 of 12 candidates, but 5 of 5.
  const int usual_size = std::min(candidates, forced() + default_free_size);
  size = arg_int("size", forced() + 1, candidates, usual_size);
  nbest = arg_int("nbest", 1, most_subsets_per_size, 1);
  // For the other methods fin and fout stay untaken, so a later arg_end rejects them.
  if (method == search_method::stepwise) {
    f_to_enter = arg_real("fin", f_to_enter);
    f_to_remove = arg_real("fout", f_to_remove);
    if (f_to_enter <= 0 || f_to_enter < f_to_remove) {
      err_raise(error_code::qualifier_value, "fin/fout");
    }
  }
  return_data = arg_switch("data");
}

selection_options reg_read_selection(const array_handle& data, int candidates) {
  selection_options options;
  options.read_invariables(data);
  options.read_search(candidates);
  return options;
}

void reg_forced_first(std::vector<int>& x_columns, const selection_options& options) {
  auto first_free = x_columns.begin();
  for (const int j : options.invariables) {
    const auto found = std::find(first_free, x_columns.end(), j);
    if (found == x_columns.end()) err_raise(error_code::invalid_column, j, "invar");
    // Free columns keep their order: 1 2 3 4 with invariables 4, 2 becomes 4 1 2 3, then 4 2 1 3.
    std::rotate(first_free++, found, found + 1);
  }
  // Needed even after the range check in read_search, since a default size is not checked there.
  if (options.size <= options.forced()) err_raise(error_code::qualifier_value, "size");
}

matrix reg_pseudo_data(const estimates& fit, double n) {
  const int p = fit.count();
  if (n < p + 1) err_raise(error_code::insufficient_rows);
  const matrix w = whitening_matrix(fit);
  matrix pseudo(p + 1, p + 1);
  for (int j = 0; j < p; ++j) std::ranges::copy(w.col(j), pseudo.col(j).begin());
  std::ranges::copy(arr_mul_vec(w, fit.b), pseudo.col(p).begin());
  // This entry is outside the reach of the x columns, so its square stays in every RSS: n = 20 and
  // p = 3 give 4, which adds 16.
  pseudo(p, p) = std::sqrt(n - p - 1);
  return pseudo;
}

array_ptr reg_select(const selection_options& options, const model_terms& terms,
                     const estimates& fit, double observations) {
  return reg_select(options, terms, fit, observations, observations);
}

array_ptr reg_select(const selection_options& options, const model_terms& terms,
                     const estimates& fit, double observations, double pseudo_n) {
  const matrix pseudo = reg_pseudo_data(fit, whole_count(pseudo_n));
  const scratch<double> weights(pseudo.rows(), 1.0);
  return reg_best_subsets({.options = options,
                           .terms = terms,
                           .x = pseudo,
                           .y = pseudo.col(fit.count()),
                           .weights = weights,
                           .observations = static_cast<int>(whole_count(observations))});
}

}  // namespace durvomat
