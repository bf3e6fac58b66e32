#include "statistics/anova_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/moments.h"
#include "runtime/settings.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// As shares of the total sum of squares: what counts as nothing after the sweeps, and what
// rounding alone can leave after means have been subtracted once.
constexpr double exact_fit = 1e-12, rounding = 1e-24;

// From every number's position, 0 to positions - 1.
classification classify(scratch<int> of_number, int positions) {
  scratch<int> counts(positions), class_at(positions);
  for (const int position : of_number) ++counts[position];
  classification result{std::move(of_number)};
  for (int position = 0; position < positions; ++position) {
    class_at[position] = result.size();
    (counts[position] > 0 ? result.origins : result.dropped).push_back(position + 1);
    if (counts[position] > 0) result.counts.push_back(counts[position]);
  }
  for (int& position : result.of_number) position = class_at[position];
  return result;
}

// By cell, the cells lying as those of a matrix of the row and column classes.
classification cells_of(const classified_numbers& layout) {
  scratch<int> positions = layout.rows.of_number;
  for (int i = 0; i < layout.size(); ++i) {
    positions[i] += layout.columns.of_number[i] * layout.rows.size();
  }
  return classify(std::move(positions), layout.rows.size() * layout.columns.size());
}

// Moves the mean of every class from its residuals into its effect.
void sweep(scratch<double>& residuals, const classification& by, scratch<double>& effects) {
  scratch<double> means(by.size());
  for (std::size_t i = 0; i < residuals.size(); ++i) means[by.of_number[i]] += residuals[i];
  for (int k = 0; k < by.size(); ++k) means[k] /= by.counts[k];
  for (std::size_t i = 0; i < residuals.size(); ++i) residuals[i] -= means[by.of_number[i]];
  effects.resize(by.size());
  vec_add_scaled(effects, 1, means);
}

double sum_of_squares(std::span<const double> x) { return vec_dot(x, x); }

double ss_beyond(double negligible, std::span<const double> x) {
  const double ss = sum_of_squares(x);
  return ss > negligible ? ss : 0;
}

// Of a fit whose residuals are still the deviations from the mean.
double within_ss(const anova_fit& fit, const classification& by) {
  scratch<double> residuals = fit.residuals, effects;
  sweep(residuals, by, effects);
  return ss_beyond(rounding * fit.total_ss, residuals);
}

struct backfit_result {
  double ss;
  bool settled;
};

// Backfitting: sweeps out the classifications in turn until the residual sum of squares stops
// falling. One round is exact for a balanced layout.
backfit_result twoway_backfit(anova_fit& fit, const classified_numbers& layout, bool with_levels,
                              double ss, int max_sweeps) {
  for (int round = 1; round <= max_sweeps; ++round) {
    err_check_interrupt();
    sweep(fit.residuals, layout.rows, fit.row_effects);
    sweep(fit.residuals, layout.columns, fit.column_effects);
    if (with_levels) sweep(fit.residuals, layout.levels, fit.level_effects);
    const double previous = std::exchange(ss, ss_beyond(exact_fit * fit.total_ss, fit.residuals));
    if (ss == 0 || std::abs(previous - ss) <= cmd_settings.tolerance * previous) return {ss, true};
  }
  return {ss, false};
}

void fit_main_effects(anova_fit& fit, const classified_numbers& layout, bool with_levels,
                      int max_sweeps) {
  const backfit_result additive =
      twoway_backfit(fit, layout, false, sum_of_squares(layout.numbers), max_sweeps);
  const backfit_result full =
      with_levels ? twoway_backfit(fit, layout, true, additive.ss, max_sweeps) : additive;
  if (!additive.settled || !full.settled) err_raise(warning_code::no_convergence, max_sweeps);
  fit.additive_ss = additive.ss;
  fit.residual_ss = full.ss;
}

// The interactions are the cell means of the additive fit's residuals.
void twoway_interaction_effects(anova_fit& fit, const classified_numbers& layout) {
  const classification cells = cells_of(layout);
  scratch<double> effects;
  sweep(fit.residuals, cells, effects);
  fit.interactions = matrix(layout.rows.size(), layout.columns.size(), val_missing_value);
  for (int k = 0; k < cells.size(); ++k) {
    fit.interactions.cells()[cells.origins[k] - 1] = effects[k];
  }
  fit.residual_ss = std::min(fit.additive_ss, ss_beyond(rounding * fit.total_ss, fit.residuals));
}

// Tukey (1949): (sum of residual * a[i] * b[j])^2 / (sum of a^2 * sum of b^2), where a and b are
// the row and column effects.
value twoway_nonadditivity(const anova_fit& fit, const classified_numbers& layout) {
  const double negligible = rounding * fit.total_ss;
  const double rows_ss = ss_beyond(negligible, fit.row_effects);
  const double columns_ss = ss_beyond(negligible, fit.column_effects);
  if (rows_ss == 0 || columns_ss == 0) return val_missing_value;
  double sum = 0;
  for (int i = 0; i < layout.size(); ++i) {
    sum += fit.residuals[i] * fit.row_effects[layout.rows.of_number[i]] *
           fit.column_effects[layout.columns.of_number[i]];
  }
  return std::min(fit.additive_ss, (sum / rows_ss) * (sum / columns_ss));
}

// So that an effect of 0 is not shown as -0.00000000.
void clear_rounding(anova_fit& fit) {
  const double negligible = rounding * fit.total_ss;
  for (const std::span<double> figures : std::initializer_list<std::span<double>>{
           fit.row_effects, fit.column_effects, fit.level_effects, fit.interactions.cells(),
           fit.residuals}) {
    std::ranges::replace_if(
        figures, [=](double x) { return x * x <= negligible; }, 0.0);
  }
}

}  // namespace

classified_numbers twoway_layout(const array_handle& data, std::span<const int> columns,
                                 int replicates, int levels) {
  const int listed = static_cast<int>(columns.size());
  scratch<double> numbers;
  scratch<int> row_blocks, column_blocks, places;
  for (int k = 0; k < listed; ++k) {
    const scratch<value> column = arr_column(data, columns[k]);
    for (int i = 0; i < data.rows; ++i) {
      if (!val_is_number(column[i])) continue;
      numbers.push_back(column[i]);
      row_blocks.push_back(i / replicates);
    }
    column_blocks.resize(numbers.size(), k / levels);
    places.resize(numbers.size(), k % levels);
  }
  return {std::move(numbers), classify(std::move(row_blocks), data.rows / replicates),
          classify(std::move(column_blocks), listed / levels), classify(std::move(places), levels)};
}

int filled_cells(const classified_numbers& layout) { return cells_of(layout).size(); }

// Union-find over the row classes followed by the column classes; every number joins two.
int separate_parts(const classified_numbers& layout) {
  int parts = layout.rows.size() + layout.columns.size();
  scratch<int> parent = indices_below(parts);
  const auto root = [&](int k) {
    for (; parent[k] != k; k = parent[k]) parent[k] = parent[parent[k]];
    return k;
  };
  for (int i = 0; i < layout.size() && parts > 1; ++i) {
    const int of_row = root(layout.rows.of_number[i]);
    const int of_column = root(layout.rows.size() + layout.columns.of_number[i]);
    parts -= of_row != of_column;
    parent[of_row] = of_column;
  }
  return parts;
}

anova_fit twoway_fit(const classified_numbers& layout, anova_model model, int max_sweeps) {
  const moments_record all = sta_vec_moments(layout.numbers);
  anova_fit fit{.mean = all.mean, .residuals = layout.numbers, .total_ss = all.ss};
  for (double& x : fit.residuals) x -= fit.mean;
  fit.within_columns_ss = within_ss(fit, layout.columns);
  if (model == anova_model::columns) {
    sweep(fit.residuals, layout.columns, fit.column_effects);
    fit.residual_ss = fit.within_columns_ss;
  } else {
    fit.within_rows_ss = within_ss(fit, layout.rows);
    fit_main_effects(fit, layout, model == anova_model::with_levels, max_sweeps);
  }
  if (model == anova_model::interaction) twoway_interaction_effects(fit, layout);
  if (model == anova_model::nonadditivity) fit.nonadditivity_ss = twoway_nonadditivity(fit, layout);
  clear_rounding(fit);
  return fit;
}

bool is_rounding(double ss, const anova_fit& fit) { return ss <= rounding * fit.total_ss; }

double ss_without(double ss, double part) { return ss - part > exact_fit * ss ? ss - part : 0; }

}  // namespace durvomat
