// Means, sums of squares and correlations. Only ordinary numbers take part: dates, strings and
// missing values are skipped.
#pragma once

#include <cmath>
#include <functional>
#include <span>

#include "numeric/matrix.h"

namespace durvomat {

struct moments_record {
  double mean = 0;
  double ss = 0;  // the sum of squared deviations from the mean; exactly 0 for equal numbers
  double min = val_code_base;
  double max = val_date_base;
  int n = 0;

  // The standard deviation on n - 1; missing with fewer than two numbers.
  value sd() const { return n > 1 ? std::sqrt(ss / (n - 1)) : val_missing_value; }
};

moments_record sta_vec_moments(std::span<const value> column);

// The missing value when there is no number.
value sta_vec_mean(std::span<const value> column);

// Every number x becomes (x - mean) / sd, with sd on n - 1. A single number stays as it is; numbers
// that are all equal become missing.
void sta_standardise(std::span<value> column);

// Over the rows where both values are numbers.
struct pair_moments_record {
  double mean_x = 0, mean_y = 0;
  double ss_x = 0, ss_y = 0;
  double cross_xy = 0;  // the sum of the products of the deviations
  double r = 0;         // 0 without pairs or when one side is constant; 1 when both are
  int n = 0;
};

// y is at least as long as x.
pair_moments_record sta_pair_moments(std::span<const value> x, std::span<const value> y);

// In these three, each pair of columns uses its own complete rows.

// Visits the moments of columns j (as x) and k (as y), for every k <= j.
using pair_visitor = std::function<void(int j, int k, const pair_moments_record&)>;
void sta_each_pair(const matrix& data, const pair_visitor& visit);

// The diagonal is 1.
matrix sta_corr_matrix(const matrix& data);

// With the divisor n - 1; the missing value where there are fewer than two pairs.
matrix sta_covariance_matrix(const matrix& data);

}  // namespace durvomat
