/*
 * Judges a fitted model from its coefficients and their covariance alone, apart from the influence
 * figures, which also call back to refit the model without one unit at a time. The Wald test and
 * the influence figures are both quadratic forms in an inverse covariance and share
 * precision_matrix, while the collinearity table rests on the eigenvalues of the scaled inverse.
 * Throughout, the count of coefficients less the count of x columns gives the number of leading
 * constants, so x_columns must be in the order of the coefficients.
 */
#include "regression/diagnostics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/cholesky.h"
#include "numeric/distributions.h"
#include "numeric/eigen.h"
#include "numeric/lu.h"
#include "regression/model_data.h"
#include "runtime/output.h"

namespace durvomat {
namespace {

constexpr int collinearity_line_width = 80;

// The inverse of a covariance matrix. It goes by Cholesky's method when it can, which tells strong
// correlation (a constant and a calendar year) from singularity better than a fixed threshold.
matrix precision_matrix(const matrix& covariance) {
  // The attempt works on a copy, so that the fallback still starts from the untouched covariance.
  matrix inverse = covariance;
  return mat_try_sym_inverse(inverse) == 0 ? inverse : mat_scaled_inverse(covariance);
}

// Gives b' inverse(V) b, or a missing value as soon as one coefficient has no usable standard
// error. A single coefficient of 2 with variance 0.25 gives 4 / 0.25 = 16.
value wald_statistic(const estimates& tested) {
  for (int j = 0; j < tested.count(); ++j) {
    if (!val_is_number(tested.standard_error(j))) return val_missing_value;
  }
  return vec_dot(tested.b, arr_mul_vec(precision_matrix(tested.covariance), tested.b));
}

// The warning names the column, counted from 1, and returns; it is the error after it that leaves
// the function, as [[noreturn]] demands.
[[noreturn]] void too_collinear(int column) {
  err_raise(warning_code::general,
            "Problem in " + std::to_string(column) + "(th) column of the covariance matrix");
  err_raise(error_code::overflow, "try using double precision mode");
}

// Scaling to a unit diagonal removes the units of the x columns. Diagonal entries 4 and 9 give
// scales 1/2 and 1/3, so an entry of 3 between them becomes 0.5. The eigenvalues then add up to
// the number of coefficients.
eigen_pairs scaled_information_pairs(const matrix& covariance) {
  const double eps = val_tolerance_eps();
  const matrix information = mat_sym_inverse(covariance);
  scratch<double> scale(information.cols());
  for (int j = 0; j < information.cols(); ++j) {
    // Written as a negation so that NaN is refused too. The bound is eps squared because the entry
    // is still to have its root taken.
    if (!(information(j, j) > eps * eps)) too_collinear(j + 1);
    scale[j] = 1 / std::sqrt(information(j, j));
  }
  eigen_pairs pairs = eig_all_pairs(arr_scale_sym(information, scale));
  for (int j = 0; j < pairs.count(); ++j) {
    if (pairs.values[j] < eps) too_collinear(j + 1);
  }
  return pairs;
}

// The failures that say a model cannot be estimated from the rows at hand, as opposed to those
// that should stop the command.
bool is_numerical(error_code code) {
  return code == error_code::singular_matrix || code == error_code::singular_variable ||
         code == error_code::overflow || code == error_code::general ||
         code == error_code::insufficient_rows || code == error_code::mixed_data;
}

// Turns a numerical failure into an empty result, which reg_influence takes as "leave this unit
// missing". Other failures pass through and end the whole run.
scratch<double> attempt(const leave_out_refit& refit, int unit) {
  try {
    return refit(unit);
  } catch (const failure& failed) {
    if (!is_numerical(failed.code())) throw;
    return {};
  }
}

}  // namespace

void reg_wald_test(const array_handle& tests, const estimates& fit,
                   std::span<const int> x_columns) {
  const int constants = fit.count() - static_cast<int>(x_columns.size());
  std::vector<cell> headings;
  for (int j = 1; j <= tests.cols; ++j) headings.push_back(labelled("Var", j));
  headings.insert(headings.end(), {"ChiSq", "p-value"});

  table result(headings);
  for (int i = 1; i <= tests.rows; ++i) {
    std::vector<cell> row;
    std::vector<int> tested;
    for (int j = 1; j <= tests.cols; ++j) {
      // With one constant and x columns 3 and 5, an entry of 5 is found at index 1 and so stands
      // for coefficient 2, counted from 0.
      const auto named = std::ranges::find(x_columns, val_to_int(arr_get(tests, i, j), max_rows));
      const int position = constants + static_cast<int>(named - x_columns.begin());
      // A column named twice would repeat a row and a column of the covariance and make it
      // singular. The degrees of freedom count distinct columns for the same reason.
      if (named == x_columns.end() || std::ranges::count(tested, position) > 0) continue;
      row.push_back(*named);
      tested.push_back(position);
    }
    if (!tested.empty()) {
      const value chi_square = wald_statistic(fit.subset(tested));
      // Pads the row for skipped entries, so that the chi-square stays under its heading. A row
      // that names no x column is added empty, which keeps the output in step with the rows of
      // `tests`.
      row.resize(tests.cols);
      row.push_back(chi_square);
      row.push_back(prb_chi2_upper(chi_square, static_cast<int>(tested.size())));
    }
    result.add_row(row);
  }
  result.print();
}

// The share of component j in the variance of coefficient i is proportional to v_ij^2 / lambda_j.
table reg_collinearity(const matrix& covariance, std::span<const int> x_columns,
                       std::span<const value> labels, int components) {
  const eigen_pairs pairs = scaled_information_pairs(covariance);
  const int k = pairs.count();
  const int shown = std::min(components, k);
  const int constants = k - static_cast<int>(x_columns.size());

  table result = table::blank(0, shown + 1);
  const auto add_row = [&](cell title, auto figure_of_component) {
    std::vector<cell> row{title};
    // The eigenvalues run from largest to smallest, so counting down from k - 1 puts the smallest
    // first, as component 1.
    for (int j = k - 1; j >= k - shown; --j) row.push_back(figure_of_component(j));
    result.add_row(row);
  };
  add_row("Component:", [&](int j) { return k - j; });
  result.add_separator();
  add_row("Eigenvalues", [&](int j) { return pairs.values[j]; });
  // Relative to the largest eigenvalue: with 1.9 and 0.1 the second component has sqrt(19), about
  // 4.36.
  add_row("Condition Numbers", [&](int j) { return std::sqrt(pairs.values[0] / pairs.values[j]); });
  result.add_separator();
  for (int i = 0; i < k; ++i) {
    const auto share = [&](int j) { return std::pow(pairs.vectors(i, j), 2) / pairs.values[j]; };
    // The total covers all k components, not just those shown, so a printed row adds up to less
    // than 1 when some are left out.
    double total = 0;
    for (int j = 0; j < k; ++j) total += share(j);
    add_row(i < constants ? cell("Constant") : label_or_number(labels, x_columns[i - constants]),
            [&](int j) { return share(j) / total; });
  }
  result.style.line_width = collinearity_line_width;
  result.style.column_separators = {1};
  result.style.header_row = true;
  return result;
}

array_ptr reg_influence(const estimates& fit, const leave_out_refit& refit,
                        std::span<const int> units, int rows, std::span<const int> x_columns,
                        std::span<const value> labels) {
  const int k = fit.count();
  const matrix precision = precision_matrix(fit.covariance);
  // Starts out missing, so a unit that is skipped below needs no further handling. Column 0 holds
  // the joint figure and column j + 1 that of coefficient j.
  matrix figures(static_cast<int>(units.size()), k + 1, val_missing_value);
  scratch<double> change(k);
  for (int u = 0; u < figures.rows(); ++u) {
    err_check_interrupt();
    // The refit is given the position in `units`, not the number stored there; that number serves
    // later to place the row.
    const scratch<double> without = attempt(refit, u);
    if (without.empty() || !std::ranges::all_of(without, val_is_number)) continue;
    for (int j = 0; j < k; ++j) {
      change[j] = fit.b[j] - without[j];
      figures(u, j + 1) = change[j] / std::sqrt(fit.covariance(j, j));
    }
    // For one coefficient that moves by 0.3 with variance 0.04 this is 0.09 / 0.04 = 2.25, the
    // square of its standardised change of 1.5.
    figures(u, 0) = vec_dot(change, arr_mul_vec(precision, change));
  }

  array_ptr result = reg_on_data_rows(figures, units, rows);
  const int constants = k - static_cast<int>(x_columns.size());
  vec_arr(*result, 1).name = chs_code_of_text("Cooks");
  // Array columns count from 1 and the first is taken, hence j + 2.
  for (int j = 0; j < k; ++j) {
    vec_arr(*result, j + 2).name = chs_code_of_text(
        j < constants ? "Constant" : arr_label_text(labels, x_columns[j - constants], "Col "));
  }
  return result;
}

}  // namespace durvomat
