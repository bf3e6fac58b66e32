// The table of a fitted model: Column, Name, Coeff, StErr, p-value, the command's own columns, and
// a summary row.
//
//   coefficient_table columns(reg_coefficient_names(terms, labels), with_names, fit);
//   columns.add_ratios(reg_ratio_columns("Odds", confidence));
//   const table result = columns.finish({labelled("df:", df), labelled("Dev:", deviance)});
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "numeric/distributions.h"
#include "regression/estimates.h"
#include "regression/model_data.h"
#include "runtime/table.h"

namespace durvomat {

struct coefficient_name {
  cell column;  // 0 for a constant
  cell name;
  bool has_ratio = true;
};

// The constant, which has no ratio, and then the x columns.
std::vector<coefficient_name> reg_coefficient_names(const model_terms& terms,
                                                    std::span<const value> labels);

// exp(b), exp(b - z se) and exp(b + z se); each missing when its exponent is beyond the largest.
struct ratio_columns {
  cell ratio_heading, lower_heading, upper_heading;
  value z;  // when it is missing, so are the limits
  double largest_ratio_exponent = 67;
  double largest_limit_exponent = 67;
};

// The usual ones, whose limits are headed "0.95" and "CI".
ratio_columns reg_ratio_columns(cell heading, double confidence);

class coefficient_table {
 public:
  // One row for each name. `p_value` gives the two-sided probability of b / se.
  coefficient_table(std::vector<coefficient_name> names, bool with_names, const estimates& fit,
                    const std::function<value(double)>& p_value = prb_z_two_sided);

  void add_ratios(const ratio_columns& ratios);
  void add_column(cell heading, std::span<const double> figures);

  // The summary's first cell goes under Column, the others under Coeff and what follows it.
  table finish(std::vector<cell> summary) const;

 private:
  std::vector<coefficient_name> names_;
  bool with_names_;
  scratch<double> b_, standard_errors_;
  std::vector<cell> headings_;
  std::vector<std::vector<cell>> rows_;
};

}  // namespace durvomat
