// The least-squares fits behind `anova` and `twoway`: numbers classified by row, column and level.
#pragma once

#include <span>

#include "numeric/matrix.h"

namespace durvomat {

// One way of classifying the numbers. Classes count from 0, and none is empty.
struct classification {
  scratch<int> of_number;
  scratch<int> counts;
  scratch<int> origins;  // each class's position, from 1, before the empty ones were dropped
  scratch<int> dropped;  // the positions of those

  int size() const { return static_cast<int>(counts.size()); }
};

struct classified_numbers {
  scratch<double> numbers;  // one listed column after another
  classification rows, columns, levels;

  int size() const { return static_cast<int>(numbers.size()); }
};

// A row class is a block of `replicates` rows and a column class a block of `levels` listed
// columns; a column's place in its block is its level. Both must divide evenly.
classified_numbers twoway_layout(const array_handle& data, std::span<const int> columns,
                                 int replicates, int levels);

// The number of pairs of a row and a column class that hold a number.
int filled_cells(const classified_numbers& layout);

// Into how many parts the layout falls that share no row and no column class. Each part beyond the
// first is a difference that rows and columns explain alike.
int separate_parts(const classified_numbers& layout);

enum class anova_model {
  columns,        // one-way
  additive,       // rows + columns
  with_levels,    // rows + columns + levels
  interaction,    // a mean for every cell
  nonadditivity,  // additive, with Tukey's one degree of freedom measured
};

// What the model does not have stays empty or 0.
struct anova_fit {
  double mean = 0;
  scratch<double> row_effects, column_effects, level_effects;
  matrix interactions;        // missing for an empty cell
  scratch<double> residuals;  // in the order of the numbers

  // Residual sums of squares: about the mean, after one classification, after both, of the model.
  double total_ss = 0, within_rows_ss = 0, within_columns_ss = 0, additive_ss = 0, residual_ss = 0;

  value nonadditivity_ss = val_missing_value;  // missing without row or without column effects
};

// Warning 301 when `max_sweeps` sweeps do not settle the effects.
anova_fit twoway_fit(const classified_numbers& layout, anova_model model, int max_sweeps);

// Whether a sum of squares is no more than rounding leaves when means are taken from the fit's
// data.
bool is_rounding(double ss, const anova_fit& fit);

// What is left of a sum of squares without a part of it; 0 when that is no more than rounding.
double ss_without(double ss, double part);

}  // namespace durvomat
