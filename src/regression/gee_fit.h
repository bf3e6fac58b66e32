// Generalised estimating equations (Liang and Zeger, 1986), and their solution by Fisher's scoring.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "regression/estimates.h"
#include "regression/model_data.h"
#include "regression/working_correlation.h"

namespace durvomat {

// The values of the `link` qualifier.
enum class gee_family { linear = 0, binomial = 1, poisson = 2 };

// Its rows are in the order of the groups, and in the data's order within each.
struct grouped_data : model_data {
  gee_family link;
  scratch<row_run> groups;     // those that have a model row
  scratch<int> group_numbers;  // their positions, from 1, among all groups of the data
  int data_groups;

  std::span<const double> y() const { return required.col(0); }
  std::span<const double> exposures() const { return required.col(1); }
  std::span<const double> group_codes() const { return required.col(2); }
  int group_count() const { return static_cast<int>(groups.size()); }
};

struct gee_rows {
  scratch<double> means;
  scratch<double> deviations;  // the root of the variance function v(mean)
  scratch<double> residuals;   // (y - mean) / deviation
};

struct gee_equations {
  gee_rows rows;
  working_correlation correlation;
  matrix group_scores;  // a row u_c for each group; the score U is their sum
  matrix information;
  double divisor;  // of both
};

struct gee_fit {
  estimates reported;
  gee_equations at;  // those coefficients
  int iterations;
};

struct scoring_limits {
  int iterations;
  double tolerance;   // for each coefficient
  double lambda = 0;  // the damping of the first step
};

// From b = 0, with the robust covariance. Warning 301 when the iterations do not converge.
gee_fit gee_solve(const grouped_data& cases, const correlation_model& requested,
                  const scoring_limits& limits);

// The coefficients without one group (from 0), starting from b; there is no warning.
scratch<double> gee_refit_without(int group, const grouped_data& cases,
                                  const correlation_model& model, std::span<const double> b,
                                  const scoring_limits& limits);

// The figures as cells would hold them, with the separator between them.
std::string figures_text(std::span<const double> figures, std::string_view separator);

}  // namespace durvomat
