// The statistics commands; each returns an array, or none.
#pragma once

#include "store/array.h"

namespace durvomat {

// Survival curves
array_ptr km_cmd(const array_handle& data);

// Tables of counts
array_ptr tabulate_cmd(const array_handle& data);
// Prints a chi-squared test, or returns its statistic, df and p-value with `data`. The switches
// `mh` and `fisher` choose other analyses; Fisher's test prints only and returns none.
array_ptr chisquare_cmd(const array_handle& data);
// Without `xcolumns` it lists the frequencies of each y column's levels; with them it tabulates
// one statistic of each x column by level. An array comes back only with `data`.
array_ptr condense_cmd(const array_handle& data);
array_ptr cbet_cmd(const array_handle& data);
array_ptr llin_cmd(const array_handle& data);

// Descriptive statistics
array_ptr describe_cmd(const array_handle& data);
array_ptr percentile_cmd(const array_handle& data);
array_ptr area_cmd(const array_handle& data);
array_ptr nscore_cmd(const array_handle& data);
// Coefficients fill one triangle of the matrix and `p` selects what fills the other. Returns an
// array only with `data`; otherwise it prints one matrix for each group.
array_ptr correlate_cmd(const array_handle& data);

// Tests of location and distribution
array_ptr ttest_cmd(const array_handle& data);
array_ptr ks_cmd(const array_handle& data);
array_ptr mcomp_cmd(const array_handle& data);
enum class anova_layout { one_way, two_way };
array_ptr twoway_cmd(const array_handle& data, anova_layout layout);

// Multivariate analysis
array_ptr manova_cmd(const array_handle& data);
array_ptr principal_cmd(const array_handle& data);
array_ptr canonical_cmd(const array_handle& data);
array_ptr discrim_cmd(const array_handle& data);
array_ptr mst_cmd(const array_handle& data);
array_ptr factor_cmd(const array_handle& data);

// Time series
array_ptr cf_cmd(const array_handle& data);
array_ptr arma_cmd(const array_handle& data);
array_ptr autoreg_cmd(const array_handle& data);
array_ptr filter_cmd(const array_handle& data);
array_ptr lags_cmd(const array_handle& data);

}  // namespace durvomat
