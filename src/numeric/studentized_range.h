// The studentized range: the range of `means` independent standard normal values, divided by an
// independent sqrt(chi-square(df) / df).
//
// Each tail is computed on its own, never as 1 minus the other, so that a small one keeps its
// relative accuracy. Degrees of freedom above 32766 count as infinite, for which the divisor is 1.
// Missing for means < 2, df < 1 or a q that is no ordinary number.
#pragma once

#include "store/value.h"

namespace durvomat {

// P(Q <= q): 0 for q <= 0.
value prb_studrange_lower(double q, int df, int means);

// P(Q > q): 1 for q <= 0.
value prb_studrange_upper(double q, int df, int means);

// The q with P(Q <= q) = p, for 0 < p < 1, to about 1e-12 of itself; missing otherwise, and where
// it passes the largest ordinary number (2^98); 0 where it is below the smallest normal double.
value prb_studrange_quantile(double p, int df, int means);

// The q with P(Q > q) = alpha, for 0 < alpha < 1: the same, for an alpha too small to show in
// 1 - alpha.
value prb_studrange_upper_quantile(double alpha, int df, int means);

}  // namespace durvomat
