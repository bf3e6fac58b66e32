// The error of Stirling's formula: the one form of log gamma for large arguments that every
// routine shares.
#pragma once

namespace durvomat {

// s(x) = log gamma(x + 1) - (x + 1/2) log x + x - log sqrt(2 pi), for x > 0, so that
// log gamma(x) = (x - 1/2) log x - x + log sqrt(2 pi) + s(x). Exact to a double at the halves
// 1/2 to 29/2, the shapes of the distributions of whole degrees of freedom; elsewhere to a few
// units of its last place, as the terms of its asymptotic series from 15 up, and of the recurrence
// that leads there from below, are all small beside the result.
double prb_stirling_error(double x);

}  // namespace durvomat
