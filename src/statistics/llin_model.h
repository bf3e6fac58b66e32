// The cells of a contingency table and the effect coding of a log-linear model for them. Factors
// and their levels are known by their positions, from 0.
#pragma once

#include <span>
#include <vector>

#include "numeric/matrix.h"
#include "store/sorting.h"

namespace durvomat {

// The combinations of factor values that occur, in order of first appearance.
struct llin_cells {
  scratch<levels> factors;  // a "row" of theirs is a cell
  scratch<double> counts;

  int size() const { return static_cast<int>(counts.size()); }
  int level(int factor, int cell) const { return factors[factor].of_row[cell] - 1; }
};

// Adds up the rows in which the factors and the count are all numbers.
//
// Error 55 for a factor value of 0 in any row and for a factor with one level, error 47 for a
// negative count, error 20 when nothing was counted.
llin_cells llin_aggregate_cells(const array_handle& data, std::span<const int> factor_columns,
                                int count_column);

// The factors of a main effect or an interaction, ascending.
using factor_set = std::vector<int>;

// A term has one parameter for each combination of its factors' levels other than the first, the
// last factor varying fastest. Its effects sum to 0 over the levels of each factor.
struct llin_term {
  factor_set factors;
  std::vector<int> level_counts;
  int first_parameter;
};

struct llin_model {
  scratch<llin_term> terms;
  int parameters = 0;  // without the constant
};

// Every set of up to `order` factors, by size and then lexicographically; then the further ones.
// Error 55 when there are not more cells than parameters.
llin_model llin_terms(const llin_cells& cells, int order, std::span<const factor_set> further);

// An effect in terms of the parameters: `sign` times the sum of those listed.
struct llin_contrast {
  scratch<int> parameters;
  double sign;
};

// The effect of a term at one level of each of its factors.
llin_contrast llin_effect_at(const llin_term& term, std::span<const int> term_levels);

// One row for each cell and one column for each parameter.
matrix llin_design(const llin_cells& cells, const llin_model& model);

}  // namespace durvomat
