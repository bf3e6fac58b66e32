/*
 * Builds the table of a fitted model's coefficients, one row for each name. The constructor fills
 * in the estimates, standard errors and p-values, add_ratios and add_column append further
 * columns, and finish copies the rows into a table and adds the summary. Names, rows and figures
 * share one index, so the names must be in the order of the coefficients in the fit.
 */
#include "regression/coefficient_table.h"

#include <cmath>
#include <utility>

#include "store/format.h"

namespace durvomat {
namespace {

// An exponent above the limit gives an empty cell instead of a huge or infinite figure.
cell exponential(double exponent, double largest) {
  return exponent > largest ? cell() : cell(std::exp(exponent));
}

}  // namespace

std::vector<coefficient_name> reg_coefficient_names(const model_terms& terms,
                                                    std::span<const value> labels) {
  // The constant comes first, under column number 0, and takes no ratio.
  std::vector<coefficient_name> names;
  if (terms.constant) names.push_back({0, "Constant", false});
  for (const int j : terms.x_columns) names.push_back({j, as_is(arr_label(labels, j))});
  return names;
}

ratio_columns reg_ratio_columns(cell heading, double confidence) {
  constexpr int decimals = 2, width = 4;
  // A confidence of 0.95 asks for the quantile at 0.025, about -1.96, so z becomes 1.96.
  const value lower = prb_normal_quantile((1 - confidence) / 2);
  return {heading, val_format(confidence, decimals, width), "CI",
          val_is_number(lower) ? -lower : val_missing_value};
}

coefficient_table::coefficient_table(std::vector<coefficient_name> names, bool with_names,
                                     const estimates& fit,
                                     const std::function<value(double)>& p_value)
    : names_(std::move(names)), with_names_(with_names), headings_{"Column"} {
  if (with_names) headings_.push_back("Name");
  scratch<double> p_values;
  for (int j = 0; const coefficient_name& name : names_) {
    rows_.push_back({name.column});
    if (with_names) rows_.back().push_back(name.name);
    const double b = fit.b[j];
    const value se = fit.standard_error(j++);
    b_.push_back(b);
    standard_errors_.push_back(se);
    // Without a standard error there is no test statistic, and the p-value is missing too.
    p_values.push_back(val_is_number(se) ? p_value(b / se) : val_missing_value);
  }
  add_column("Coeff", b_);
  add_column("StErr", standard_errors_);
  add_column("p-value", p_values);
}

void coefficient_table::add_ratios(const ratio_columns& ratios) {
  headings_.insert(headings_.end(),
                   {ratios.ratio_heading, ratios.lower_heading, ratios.upper_heading});
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    std::vector<cell>& row = rows_[j];
    if (names_[j].has_ratio) {
      row.push_back(exponential(b_[j], ratios.largest_ratio_exponent));
      if (val_is_number(standard_errors_[j]) && val_is_number(ratios.z)) {
        // The limits are taken on the coefficient's scale and then raised: b 0.5, error 0.1 and z
        // 1.96 give a margin of 0.196 and limits of about 1.36 and 2.01.
        const double margin = ratios.z * standard_errors_[j];
        row.push_back(exponential(b_[j] - margin, ratios.largest_limit_exponent));
        row.push_back(exponential(b_[j] + margin, ratios.largest_limit_exponent));
      }
    }
    // Rows without a ratio or limits are padded with empty cells, or the next column added would
    // slide left in them.
    row.resize(headings_.size());
  }
}

void coefficient_table::add_column(cell heading, std::span<const double> figures) {
  headings_.push_back(heading);
  for (std::size_t j = 0; j < rows_.size(); ++j) rows_[j].push_back(figures[j]);
}

table coefficient_table::finish(std::vector<cell> summary) const {
  table result(headings_);
  for (const std::vector<cell>& row : rows_) result.add_row(row);
  result.add_separator();
  // The Name column has no summary figure, so an empty cell goes in after the first to keep the
  // others under their headings.
  if (with_names_ && !summary.empty()) summary.insert(summary.begin() + 1, cell());
  result.add_row(summary);
  return result;
}

}  // namespace durvomat
