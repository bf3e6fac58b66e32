// The error of Stirling's formula: the one form of log gamma for large arguments that every
// routine shares.
#pragma once

namespace durvomat {

// s(x) = log gamma(x + 1) - (x + 1/2) log x + x - log sqrt(2 pi), for x > 0, so that
// log gamma(x) = (x - 1/2) log x - x + log sqrt(2 pi) + s(x). Exact to a double at the halves
// 1/2 to 29/2, the shapes of the distributions of whole degrees of freedom. From 15 up, where its
// asymptotic series serves, to a unit or two of its last place; below, between the halves, to
// about 1e-15 (some 1e-13 of itself near 12), as each term of the recurrence that leads up to 15
// loses digits to cancellation: enough for its callers, who add it to log gamma's larger terms.
double prb_stirling_error(double x);

}  // namespace durvomat
