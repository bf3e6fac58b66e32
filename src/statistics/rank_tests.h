// The rank tests that `anova` and `twoway` run in place of an analysis of variance. Each prints one
// line, or returns its three figures as a row. Fewer than two columns are error 17.
#pragma once

#include <span>

#include "store/array.h"

namespace durvomat {

// Wilcoxon's rank-sum test of two columns (W, z, p), or the Kruskal-Wallis test of more (H, df, p).
// A column without numbers is error 48.
array_ptr one_way_rank_test(const array_handle& data, std::span<const int> columns,
                            bool return_data);

// Friedman's test (chi-square, df, p) on the whole blocks of `replicates` rows. Anything but
// numbers in them is error 38.
array_ptr friedman_test(const array_handle& data, std::span<const int> columns, int replicates,
                        bool return_data);

}  // namespace durvomat
