/*
 * Reads the qualifiers that model commands share into model_terms and fit_options, and turns a
 * finished fit into printed output and a return value. Readers that are not called leave the
 * defaults in place, and the closing steps act on those fields without asking which were read.
 * check_one_result therefore belongs after the readers.
 */
#include "regression/frame.h"

#include <algorithm>
#include <string>

#include "regression/diagnostics.h"
#include "runtime/groups.h"
#include "runtime/output.h"

namespace durvomat {
namespace {

constexpr double default_lambda = 15;

// The body of the coefficient table, an empty row, and the other table.
array_ptr stacked(const table& coefficients, const table& below) {
  // The scalar missing value is a one-cell array, which serves as the empty row between the two
  // tables.
  array_stack both;
  both.add(*coefficients.body());
  both.add(*arr_scalar(val_missing_value));
  both.add(*below.to_array());
  return both.to_array();
}

}  // namespace

void reg_require_categories(int count, int most) {
  if (count < 2) err_raise(error_code::general, "At least 2 group required");
  if (count > most) {
    err_raise(error_code::general, "Too many response categories (" + std::to_string(count) +
                                       "), at most " + std::to_string(most));
  }
}

model_terms reg_read_terms(const array_handle& data, int most_x_columns, int default_y) {
  return {.y_column = arg_column("ycolumn", data, default_y),
          .x_columns = arg_int_list("xcolumns", at_most(most_x_columns), 1, data.cols)};
}

void reg_read_noconstant(model_terms& terms) {
  // Without x columns the constant is all that is left, so it is kept and the switch is not even
  // looked up.
  terms.constant = terms.x_columns.empty() || !arg_switch("noconstant");
}

binary_coding reg_read_coding(std::string_view other) {
  return {.ones = arg_value_list("fail", any_count, {1}),
          .zeros = arg_value_list(other, any_count, {0})};
}

double reg_read_lambda() { return arg_real("lambda", default_lambda); }

void fit_options::read_missing(missing_treatment last) { missing = arg_enum("missing", last); }

void fit_options::read_data(data_request last) { data = arg_enum("data", last); }

void fit_options::read_residual() { residual = arg_switch("residual"); }

void fit_options::read_test(const model_terms& terms) {
  test = arg_array("test", at_most(terms.x_count()));
}

void fit_options::read_confidence() { confidence = arg_confidence(); }

void fit_options::read_collinearity(const array_handle& array) {
  collinearity = arg_switch("collinearity");
  // The upper limit allows for a constant beside the columns of the array.
  components = arg_int("ncomp", 2, array.cols + 1, components);
}

void fit_options::read_influence(int max_iterations) {
  // The default of 0 lies outside the permitted range and stands for "not requested".
  influence = arg_int("influence", 1, max_iterations, 0);
}

void fit_options::read_diagnostics(const array_handle& array, int max_iterations) {
  // Leaving early keeps collinearity false and influence 0, so reg_conclude adds no collinearity
  // table.
  if (missing == missing_treatment::indicators) return;
  read_collinearity(array);
  read_influence(max_iterations);
}

void fit_options::check_one_result(std::string_view which) const {
  // Each condition counts as 0 or 1: `residual` with data = covariance makes 2 and is refused.
  if (residual + (data != data_request::none) + (influence > 0) > 1) {
    err_raise(error_code::general, "You must specify only 1 of " + std::string(which));
  }
}

void reg_print_fit(const fit_options& options, const table& coefficients, std::string_view title,
                   std::string_view response) {
  if (!options.prints_table()) return;
  out_title(title);
  out_puts("Response: ");
  out_putline(response);
  coefficients.print();
}

// The order of the tests matters: a requested table takes the collinearity table along with it
// instead of printing it, and a request for the table or the covariance comes before `requested`.
// The Wald tests are printed in every case.
array_ptr reg_conclude(const fit_options& options, const estimates& fit,
                       std::span<const int> x_columns, std::span<const value> labels,
                       const table& coefficients, array_ptr requested) {
  // `test` is null when its qualifier was not read, so the pointer is checked before the columns.
  if (options.test && options.test->cols > 0) reg_wald_test(*options.test, fit, x_columns);
  if (options.collinearity) {
    const table found = reg_collinearity(fit.covariance, x_columns, labels, options.components);
    if (options.data == data_request::table) return stacked(coefficients, found);
    out_title("Collinearity Diagnostics");
    found.print();
  }
  if (options.data == data_request::table) return coefficients.body();
  if (options.data == data_request::covariance) return mat_to_array(fit.covariance);
  return requested;
}

}  // namespace durvomat
