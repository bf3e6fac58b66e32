// best: the best subsets of the variables of a linear regression.
#include "regression/best_subsets.h"
#include "regression/commands.h"
#include "regression/frame.h"
#include "runtime/arguments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

struct best_options {
  model_terms terms;
  int weight;
  selection_options selection;
};

best_options read_options(const array_handle& data) {
  require_two_rows(data);
  best_options options{};
  model_terms& terms = options.terms;
  terms.y_column = arg_column("ycolumn", data, 1);
  terms.x_columns = arg_int_list("xcolumns", any_count, 1, data.cols);
  options.weight = arg_column("weight", data, no_column);
  // An empty list stands for all columns except the response and the weight: with five columns,
  // response 1 and weight 4, it becomes 2, 3, 5. A list that the user gave is not filtered.
  if (terms.x_columns.empty()) {
    terms.x_columns = one_to(data.cols);
    std::erase(terms.x_columns, terms.y_column);
    std::erase(terms.x_columns, options.weight);
  }
  options.selection.read_invariables(data);
  if (options.selection.forced() > terms.x_count()) {
    err_raise(error_code::qualifier_dimension, "invar", "at most", terms.x_count() - 2);
  }
  terms.constant = !arg_switch("noconstant");
  // The number of variables is passed on here, so the list must be settled before.
  options.selection.read_search(terms.x_count());
  arg_end();
  return options;
}

}  // namespace

array_ptr best_cmd(const array_handle& data) {
  best_options options = read_options(data);
  if (options.terms.x_columns.empty()) return nullptr;
  // The reordering must come before the model is built: the search keeps the leading variables in
  // every subset and turns positions back into column numbers through this same list.
  reg_forced_first(options.terms.x_columns, options.selection);
  // The order of the two required columns fixes the meaning of col(0) and col(1) below.
  const model_data model = reg_model_data(
      data, options.terms, missing_treatment::listwise,
      {arr_column(data, options.terms.y_column), arr_column_or(data, options.weight, 1)});
  // The request refers to options and model without owning them; both outlive the call.
  return reg_best_subsets({.options = options.selection,
                           .terms = options.terms,
                           .x = model.x,
                           .y = model.required.col(0),
                           .weights = model.required.col(1),
                           .observations = model.n(),
                           .announces_constant = options.terms.constant});
}

}  // namespace durvomat
