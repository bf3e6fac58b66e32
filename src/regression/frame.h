// What the model commands share: their qualifiers, and what they do once the table is made.
// lregr.cpp shows the whole flow:
//
//   options     here; for a selection variant, selection.h
//   model data  model_data.h
//   fit         newton.h, estimates.h
//   present     coefficient_table.h, diagnostics.h, and reg_conclude below; or reg_select
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "regression/estimates.h"
#include "regression/model_data.h"
#include "runtime/arguments.h"
#include "runtime/table.h"

namespace durvomat {

// Error 55 for a response with fewer than two categories, or more than the model can take. Time and
// memory grow with a power of their number, and a measurement has nearly one for each row.
void reg_require_categories(int count, int most);

// `ycolumn`, and `xcolumns` with at most that many entries.
model_terms reg_read_terms(const array_handle& data, int most_x_columns, int default_y = 1);

// `noconstant`, which is not read for a model without x columns.
void reg_read_noconstant(model_terms& terms);

// `fail`, which is 1 by default, and the qualifier of the other outcome, which is 0.
binary_coding reg_read_coding(std::string_view other);

double reg_read_lambda();

// The values of the `data` qualifier.
enum class data_request { none = 0, table = 1, covariance = 2, unscaled_covariance = 3 };

// The qualifiers of a plain fit. Their order decides what an abbreviation means and differs from
// command to command, so each has its own reader; one that is not read keeps its default.
struct fit_options {
  missing_treatment missing = missing_treatment::listwise;
  data_request data = data_request::none;
  bool residual = false;
  array_ptr test;
  double confidence = default_confidence;
  bool collinearity = false;
  int components = 8;
  int influence = 0;  // the iterations of each leave-out refit

  void read_missing(missing_treatment last = missing_treatment::indicators);
  void read_data(data_request last = data_request::covariance);
  void read_residual();
  void read_test(const model_terms& terms);
  void read_confidence();
  void read_collinearity(const array_handle& array);  // and `ncomp`
  void read_influence(int max_iterations);

  // The last two, unless there are missing-value indicators.
  void read_diagnostics(const array_handle& array, int max_iterations);

  // Error 55 when more than one of `residual`, `data` and `influence` is given.
  void check_one_result(std::string_view which = "residual, data and influence") const;

  bool prints_table() const { return data != data_request::table; }
  bool shows_names(std::span<const value> labels) const {
    return prints_table() && !labels.empty();
  }
};

// Prints the title, "Response: " with that text, and the table, unless the table is to be returned.
void reg_print_fit(const fit_options& options, const table& coefficients, std::string_view title,
                   std::string_view response);

// The end of a plain fit, after its table has been printed or not: the Wald tests, the
// collinearity diagnostics, and the command's value. That is what `data` asks for, else
// `requested` (the residuals, the influence array, or none). The x columns belong to the last
// coefficients of the estimates.
array_ptr reg_conclude(const fit_options& options, const estimates& fit,
                       std::span<const int> x_columns, std::span<const value> labels,
                       const table& coefficients, array_ptr requested = nullptr);

}  // namespace durvomat
