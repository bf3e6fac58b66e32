// Wald tests, collinearity and influence, for a model of any family.
//
// The x columns belong to the last coefficients of the estimates; any before them are constants.
#pragma once

#include <functional>
#include <span>

#include "regression/estimates.h"
#include "runtime/table.h"

namespace durvomat {

// Prints, for each row of `tests`, the chi-square b' inverse(V) b over the x columns that it names.
void reg_wald_test(const array_handle& tests, const estimates& fit, std::span<const int> x_columns);

// Belsley's table for the `components` smallest eigenvalues of inverse(V) scaled to a unit
// diagonal. Warning 300 and error 51 when one is too small to be trusted.
table reg_collinearity(const matrix& covariance, std::span<const int> x_columns,
                       std::span<const value> labels, int components);

// The coefficients without unit u (from 0), a row or a group; none when there are none. Any beyond
// those of the full estimates are ignored.
using leave_out_refit = std::function<scratch<double>(int u)>;

// For each unit, how far the coefficients move when it is left out: with d = b - refit(u), first
// d' inverse(V) d and then each d_j / se_j. Unit u fills row units[u] (from 1) of `rows`; the other
// rows are missing, as is that of a unit whose refit fails for a numerical reason.
array_ptr reg_influence(const estimates& fit, const leave_out_refit& refit,
                        std::span<const int> units, int rows, std::span<const int> x_columns,
                        std::span<const value> labels);

}  // namespace durvomat
