// factor: factor analysis by maximum likelihood or principal components, with rotation and scores.
#include <string_view>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/lu.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/factor_rotation.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

constexpr int fewest_iterations = 3;
constexpr int highest_promax_power = 10;

enum class score_method { none = 0, regression = 1, bartlett = 2 };

// The defaults matter: read_options skips some qualifiers depending on others, and what it skips
// keeps the value given here.
struct factor_options {
  std::vector<int> columns;
  bool given_matrix = false;
  bool principal_components = false;
  bool covariances = false;
  // The number of observations behind a given matrix; 0 when it is not stated, which leaves out
  // the test of fit.
  int size = 0;
  int factors = 1;
  iteration_limits limits{};
  bool return_loadings = false;
  bool return_residuals = false;
  int promax_power = 0;
  bool varimax = false;
  score_method scores = score_method::none;

  int variables() const { return static_cast<int>(columns.size()); }
  bool rotates() const { return varimax || promax_power > 0; }

  // The covariances, less the parameters that are fitted to them.
  int df() const {
    // That is p(p + 1) / 2 covariances, less pk loadings and p uniquenesses, plus k(k - 1) / 2 for
    // the freedom of rotation. Six variables and two factors give 21 - 12 - 6 + 1 = 4. The
    // division is exact, as p - k and p + k are both even or both odd.
    const int p = variables(), k = factors;
    return ((p - k) * (p - k) - p - k) / 2;
  }
};

factor_options read_options(const array_handle& data) {
  require_two_rows(data);
  // Types 1 and 2 are treated alike from here on: either means that the data are a matrix and not
  // observations.
  factor_options options{
      .columns = arg_columns("column", data),
      .given_matrix = arg_int("type", 0, 2, 0) != 0,
      .principal_components = arg_switch("method"),
  };
  const int p = options.variables();
  if (options.given_matrix) {
    options.size = arg_int("size", p, max_columns, 0);
  } else {
    options.covariances = arg_switch("covar");
  }
  options.factors = arg_int("nfactor", 1, p - 1, 1);
  // These limits govern the varimax iterations as well as the likelihood fit.
  options.limits = {arg_iterations("maxnit", fewest_iterations),
                    arg_real("eps", cmd_settings.tolerance)};
  options.return_loadings = arg_switch("data");
  options.return_residuals = arg_switch("residual");
  // A single factor has nothing to rotate against, so rotates() stays false.
  if (options.factors > 1) {
    options.promax_power = arg_int("promax", 1, highest_promax_power, 0);
    options.varimax = arg_switch("varimax");
  }
  // Scores are an alternative to returning the loadings, and are offered only for rotated factors.
  if (options.rotates() && !options.return_loadings) {
    options.scores = arg_enum("score", score_method::bartlett);
  }
  arg_end();
  require_columns(p, 2);
  // This also holds for principal components, though they get no test. One factor needs four
  // variables: with three, df is (4 - 4) / 2 = 0.
  if (options.df() <= 0) err_raise(error_code::qualifier_value, "nfactor, value too large");
  return options;
}

variable_set read_variables(const array_handle& data, const factor_options& options) {
  if (options.given_matrix) return given_variables(data, options.columns, options.size);
  variable_set variables = observed_variables(
      data, options.columns, options.covariances ? scaling::centred : scaling::standardised);
  if (variables.size <= options.variables()) variables.size = 0;  // too few for the test of fit
  // Only maximum likelihood refuses a constant variable, whose zero variance would make the matrix
  // singular.
  for (int j = 0; !options.principal_components && j < options.variables(); ++j) {
    if (variables.dispersion(j, j) == 0) err_raise(error_code::same_values, options.columns[j]);
  }
  return variables;
}

// ---- Printing.

// What the rows of every table of loadings show, however the factors are rotated.
struct variable_rows {
  std::vector<cell> labels;
  // Taken from the unrotated loadings and reused, as squared promax loadings of correlated factors
  // would not add up to them.
  scratch<double> communalities;
};

void put_column(table& result, int j, std::span<const double> figures) {
  // Row 1 holds the headings, so the first figure goes to row 2.
  for (int i = 1; const double figure : figures) result.put(++i, j, figure);
}

table loading_table(const variable_rows& rows, const matrix& loadings,
                    const std::vector<cell>& last_headings) {
  table result = numbered_table({"Factors"}, loadings.cols(), last_headings);
  add_variable_rows(result, rows.labels, loadings);
  // The labels take column 1 and the factors the next ones: with two factors the communalities
  // stand in column 4.
  put_column(result, loadings.cols() + 2, rows.communalities);
  return result;
}

// The test of fit is Bartlett's: (n - 1 - (2p + 5) / 6 - 2k / 3) F is chi-square.
void print_solution(const variable_rows& rows, const factor_solution& solution, int n,
                    const factor_options& options) {
  table result = loading_table(rows, solution.loadings, {"Commun.", "Unique"});
  put_column(result, result.cols(), solution.uniquenesses);
  if (!options.principal_components && n > 0) {
    // For n = 100, six variables and two factors this is 99 - 2.83 - 1.33 = 94.83. The divisors
    // are written as reals to avoid integer division.
    const double multiplier =
        n - 1 - (2 * options.variables() + 5) / 6.0 - 2 * options.factors / 3.0;
    const double chi2 = multiplier * solution.discrepancy;
    result.add_separator();
    // Four cells fit even the narrowest table, which has the label, one factor, the communality
    // and the uniqueness.
    result.add_row({labelled("df:", options.df()), labelled("ChiSq:", chi2),
                    "p-value:", prb_chi2_upper(chi2, options.df())});
  }
  out_title(options.principal_components ? "Factor Analysis using Principal Components"
                                         : "Factor Analysis using Maximum Likelihood");
  result.print();
}

void print_matrix(std::string_view title, const matrix& m) {
  out_title(title);
  out_matrix(*mat_to_array(m));
}

void print_rotation(std::string_view title, const variable_rows& rows,
                    const rotated_factors& rotated) {
  out_title(title);
  loading_table(rows, rotated.loadings, {"Commun."}).print();
  print_matrix("Rotation matrix", rotated.rotation);
}

// Promax is fitted on the scale of the correlations, whatever matrix was factored.
rotated_factors rotate_and_print(const variable_rows& rows, const matrix& unrotated,
                                 const matrix& dispersion, const factor_options& options) {
  if (!options.rotates()) return {unrotated};
  // Varimax runs even when only promax is asked for, because promax starts from its loadings; it
  // is then not printed. With both, the promax result is the one returned.
  rotated_factors rotated = factor_varimax(unrotated, options.limits);
  if (options.varimax) print_rotation("Varimax rotation", rows, rotated);
  if (options.promax_power > 0) {
    rotated = factor_promax(unrotated, rotated.loadings, unit_diagonal_scale(dispersion),
                            options.promax_power);
    print_rotation("Promax rotation", rows, rotated);
    print_matrix("Factor correlation", rotated.correlations);
  }
  return rotated;
}

// ---- The results.

// R - L L' - Psi, which no rotation changes.
matrix residuals(matrix dispersion, const factor_solution& solution) {
  // The matrix is passed by value and reduced in place, one factor's outer product at a time, so
  // the caller's dispersion is kept for later use.
  for (int j = 0; j < solution.loadings.cols(); ++j) {
    add_outer_product(dispersion, -1, solution.loadings.col(j));
  }
  for (int i = 0; i < dispersion.rows(); ++i) dispersion(i, i) -= solution.uniquenesses[i];
  return dispersion;
}

// R^-1 L Phi. Covariances may be too large for a cell, so it is the correlations that are inverted.
matrix regression_weights(const matrix& dispersion, const rotated_factors& factors) {
  const scratch<double> scale = unit_diagonal_scale(dispersion);
  // Scaling by the same factors before and after the inversion gives the inverse of the original
  // matrix: a lone variance of 4 becomes 1, inverts to 1 and scales back to 1/4.
  const matrix inverse = arr_scale_sym(mat_inverse(arr_scale_sym(dispersion, scale)), scale);
  return arr_mul(inverse, arr_mul(factors.loadings, factors.correlations));
}

// Psi^-1 L (L' Psi^-1 L)^-1, leaving out the variables that have no variance of their own.
matrix bartlett_weights(const matrix& dispersion, scratch<double> psi, const matrix& loadings) {
  // psi turns from uniquenesses into weights. The threshold is relative to each variable's
  // variance, so it does not depend on units, and a weight of 0 avoids dividing by a vanishing
  // uniqueness.
  for (int i = 0; i < dispersion.rows(); ++i) {
    psi[i] = psi[i] > val_tolerance_eps() * dispersion(i, i) ? 1 / psi[i] : 0;
  }
  const matrix weighted = scaled_rows(loadings, psi);
  return arr_mul(weighted, mat_scaled_inverse(arr_crossprod_xy(loadings, weighted)));
}

}  // namespace

array_ptr factor_cmd(const array_handle& data) {
  const factor_options options = read_options(data);
  const variable_set variables = read_variables(data, options);
  const matrix& dispersion = variables.dispersion;
  const factor_solution solution =
      options.principal_components
          ? factor_principal_components(dispersion, options.factors)
          : factor_maximum_likelihood(dispersion, options.factors, options.limits);

  const variable_rows rows{variable_labels(data, options.columns), row_squares(solution.loadings)};
  print_solution(rows, solution, variables.size, options);
  const rotated_factors factors = rotate_and_print(rows, solution.loadings, dispersion, options);

  // Everything has been printed by now, and just one result is returned: residuals come before
  // scores, and scores before loadings.
  if (options.return_residuals) return mat_to_array(residuals(dispersion, solution));
  // A given matrix has no observations to score.
  if (options.scores != score_method::none && !options.given_matrix) {
    const matrix weights =
        options.scores == score_method::regression
            ? regression_weights(dispersion, factors)
            : bartlett_weights(dispersion, solution.uniquenesses, factors.loadings);
    // The observations were centred or standardised to match the dispersion, so the weights apply
    // to them directly, giving a row for each observation and a column for each factor.
    return mat_to_array(arr_mul(variables.observations, weights));
  }
  return options.return_loadings ? mat_to_array(factors.loadings) : nullptr;
}

}  // namespace durvomat
