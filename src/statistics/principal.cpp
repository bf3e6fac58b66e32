// principal: the principal components of a correlation or covariance matrix.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "numeric/distributions.h"
#include "runtime/arguments.h"
#include "runtime/output.h"
#include "statistics/commands.h"
#include "statistics/multivariate.h"

namespace durvomat {
namespace {

struct principal_options {
  std::vector<int> columns;
  bool given_matrix = false;
  bool covariances = false;
  // The number of observations behind a given matrix; 0 when it was not stated.
  int size = 0;
  bool unit_variance = false;
  bool return_data = false;
  bool return_scores = false;
  bool test_roots = false;
  std::optional<double> percent;  // of the variance, which the components must exceed
  int components = 0;
};

principal_options read_options(const array_handle& data) {
  principal_options options{.columns = arg_columns("column", data)};
  const int p = static_cast<int>(options.columns.size());
  // Types 1 and 2 both mean that the columns hold a matrix; 0 means observations.
  options.given_matrix = arg_int("type", 0, 2, 0) != 0;
  if (options.given_matrix) {
    // A stated size must exceed the number of variables. The default of 0 fails the comparison in
    // `principal_cmd`, which then leaves the p-values out.
    options.size = arg_int("size", p + 1, max_columns, 0);
  } else {
    options.covariances = arg_switch("method");
  }
  options.unit_variance = arg_switch("standard");
  options.return_data = arg_switch("data");
  // Scores are a product with the observations, so a given matrix has none. `data` takes
  // precedence over `score`.
  options.return_scores = !options.return_data && arg_switch("score") && !options.given_matrix;
  options.test_roots = arg_switch("p");
  // A percentage of 0, or of 100 and more, leaves `percent` empty, and `ncomp` then decides.
  if (const double percent = arg_real("var", 0); percent > 0 && percent < 100) {
    options.percent = percent;
  }
  options.components = arg_int("ncomp", 0, p, p);
  arg_end();
  require_columns(p, 2);
  return options;
}

// The total variance. It equals the sum of all the eigenvalues, so shares can be worked out even
// when only the leading ones were computed.
double trace(const matrix& a) {
  double sum = 0;
  for (int j = 0; j < a.cols(); ++j) sum += a(j, j);
  return sum;
}

// The test of the roots needs every eigenvalue, so it overrides `var` and `ncomp`; `var` in turn
// overrides `ncomp`, where 0 stands for all components.
eigen_pairs find_components(const matrix& dispersion, const principal_options& options) {
  if (options.test_roots) return eig_all_pairs(dispersion);
  if (options.percent) {
    // For five standardised variables the trace is 5, so 80 percent sets the bound at 4.
    return eig_leading_by_sum(dispersion, trace(dispersion) * *options.percent / 100);
  }
  return eig_leading(dispersion, options.components > 0 ? options.components : dispersion.cols());
}

// A component that is mere rounding error cannot be given a variance of 1.
void scale_to_unit_variance(eigen_pairs& components) {
  // Relative to the largest variance, so the units do not matter. The floor of 0 keeps zero and
  // negative variances away from the square root below.
  const double negligible = std::max(val_tolerance_eps() * components.values.front(), 0.0);
  for (int j = 0; j < components.count(); ++j) {
    const double variance = components.values[j];
    scale_column(components.vectors, j,
                 variance > negligible ? 1 / std::sqrt(variance) : undefined_figure);
  }
}

// Judged on the correlations, so that the units do not matter.
bool is_singular(const matrix& dispersion) {
  const matrix correlations = arr_scale_sym(dispersion, unit_diagonal_scale(dispersion));
  return eig_values(correlations).back() < val_tolerance_eps();
}

// Bartlett's test that the last q eigenvalues are equal, for each q: a multiple of
// q ln(their mean) - sum of their logarithms is chi-square on (q + 2)(q - 1) / 2 df.
scratch<double> equal_roots_p_values(std::span<const double> roots, int n, bool of_covariances) {
  // The last entry keeps its 1: it belongs to q = 1, and a single root has nothing to differ from.
  const int p = static_cast<int>(roots.size());
  scratch<double> p_values(p, 1.0);
  // The roots run from largest to smallest. Both sums start at the smallest and take in the next
  // larger one at each step. Every root must be positive for its logarithm, which the caller
  // ensures with `is_singular`.
  double sum = roots.back(), sum_of_logs = std::log(roots.back());
  for (int q = 2; q <= p; ++q) {
    sum += roots[p - q];
    sum_of_logs += std::log(roots[p - q]);
    const double multiplier = of_covariances ? n - p + (4 * q - 7 - 2.0 / q) / 6 : n - 1;
    // With correlations, n = 20 and the last two roots 2 and 1, this is 19 (2 ln 1.5 - ln 2),
    // about 2.24, on 2 degrees of freedom.
    const double chi2 = multiplier * (q * std::log(sum / q) - sum_of_logs);
    // The figure stands under the first of the q components that it compares: with p = 3, q = 2
    // fills the second column and tests the second and third roots.
    p_values[p - q] = prb_chi2_upper(chi2, (q + 2) * (q - 1) / 2);
  }
  return p_values;
}

void add_variance_rows(table& result, const scratch<double>& variances, double total) {
  add_figures(result, {"Variance"}, variances);
  scratch<double> percents = variances;
  // The total covers all components, so the shares of a leading few add up to less than 100.
  for (double& share : percents) share *= 100 / total;
  add_figures(result, {"% Var"}, percents);
  std::partial_sum(percents.begin(), percents.end(), percents.begin());
  add_figures(result, {"Cum. %"}, percents);
}

}  // namespace

array_ptr principal_cmd(const array_handle& data) {
  const principal_options options = read_options(data);
  const scaling scale = options.covariances ? scaling::centred : scaling::standardised;
  const variable_set variables = options.given_matrix
                                     ? given_variables(data, options.columns, options.size)
                                     : observed_variables(data, options.columns, scale);
  const matrix& dispersion = variables.dispersion;
  eigen_pairs components = find_components(dispersion, options);
  // Only the vectors change. The variance rows below still show the eigenvalues, while the scores
  // get a variance of 1.
  if (options.unit_variance) scale_to_unit_variance(components);

  table result = numbered_table({"Component"}, components.count());
  add_variable_rows(result, variable_labels(data, options.columns), components.vectors);
  result.add_separator();
  add_variance_rows(result, components.values, trace(dispersion));
  // `is_singular` comes last because it solves another eigenproblem.
  if (options.test_roots && dispersion.cols() < variables.size && !is_singular(dispersion)) {
    add_figures(result, {"p-value"},
                equal_roots_p_values(components.values, variables.size, options.covariances));
  }

  if (options.return_data) return result.to_array();
  out_putline();
  result.print();
  if (!options.return_scores) return nullptr;
  // The observations are already centred or standardised and hold only complete rows, so the
  // scores may have fewer rows than the data.
  return mat_to_array(arr_mul(variables.observations, components.vectors));
}

}  // namespace durvomat
