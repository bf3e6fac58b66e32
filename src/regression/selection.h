// Variable selection: the qualifiers of `best` and of the b-variants, and the search over the
// coefficients of a fitted model.
#pragma once

#include <span>
#include <vector>

#include "regression/estimates.h"
#include "regression/model_data.h"

namespace durvomat {

// The values of the `type` qualifier.
enum class search_method {
  backward = 0,
  forward = 1,
  replacement = 2,
  stepwise = 3,
  exhaustive = 4
};

struct selection_options {
  std::vector<int> invariables;  // the columns that are in every subset
  search_method method = search_method::backward;
  int size = 0;  // of the largest subset, not counting a constant
  int nbest = 1;
  double f_to_enter = 3.84, f_to_remove = 2.71;
  bool return_data = false;

  int forced() const { return static_cast<int>(invariables.size()); }

  void read_invariables(const array_handle& data);

  // `type`, `size`, `nbest`, `fin`, `fout` and `data`, for that many candidates.
  void read_search(int candidates);
};

// Both readers.
selection_options reg_read_selection(const array_handle& data, int candidates);

// Moves the invariables to the front of the x columns. Error 53 for one that is not among them,
// error 27 when they leave nothing to choose from.
void reg_forced_first(std::vector<int>& x_columns, const selection_options& options);

// Least-squares data that stand for a fitted model of p coefficients and n observations: p + 1 rows
// and columns, the response last. Its residual sum of squares on any subset of the columns is
// n - p - 1 plus the Wald statistic of the coefficients left out. Error 20 when n <= p.
matrix reg_pseudo_data(const estimates& fit, double n);

// Ranks the subsets of a fitted model's terms, forced ones first, by those Wald statistics, and
// prints or returns the table. Cp and Prob count `observations`, which is rounded (a sum of weights
// will do); so do the pseudo data, unless they are given their own n.
array_ptr reg_select(const selection_options& options, const model_terms& terms,
                     const estimates& fit, double observations);
array_ptr reg_select(const selection_options& options, const model_terms& terms,
                     const estimates& fit, double observations, double pseudo_n);

}  // namespace durvomat
