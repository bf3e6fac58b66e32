// Tail probabilities, quantiles and the gamma function.
//
// The upper tail is P(X > x), the lower tail P(X <= x). No routine raises an error for a bad
// argument: one that is no ordinary number, degrees of freedom below 1, and a result that is no
// ordinary number all give the missing value. Test a result before computing with it.
// "eps" is val_tolerance_eps().
#pragma once

#include "store/value.h"

namespace durvomat {

// ---- The gamma function.

// For x above eps; exact to a double but for a few units of its last place.
value prb_lgamma(double x);

// For x from eps to about 28.5, where it outgrows the numbers; to a few units of the last place.
value prb_gamma(double x);

// ---- Tails.
//
// Each is as exact as a double allows, also far out: the smaller of the two tails is computed
// directly, never as 1 less the other, and a tail below the smallest double is 0.

value prb_normal_upper(double z);

// 1 for x <= 0.
value prb_f_upper(int df1, int df2, double x);

// 1 for x <= 0.
value prb_chi2_upper(double x, int df);

// The upper tail of Student's t.
value prb_t_upper(double t, int df);

// The two-sided p-value of a t statistic, P(|T| > |t|).
value prb_t_two_sided(double t, int df);

// The two-sided p-value of a z statistic, P(|Z| > |z|).
value prb_z_two_sided(double z);

// P(X > k) for a Poisson count X of the given mean > 0; k is taken down to a whole number.
value prb_poisson_upper(double k, double mean);

// P(X > k) for a binomial count X of n trials with chance p.
value prb_binomial_upper(int k, int n, double p);

// ---- Quantiles.
//
// Each is the x whose tail is p, to a few units of the last place of p for most p and to about
// 1e-12 of p where the tail is steep, far out: the normal from Wichura's AS 241, the others from
// Halley's steps on the smaller tail from a close estimate, or where they fail a bracketed search
// (numeric/root_search.h). Missing for p outside 0..1, and for p = 0 or 1
// where the quantile is infinite or beyond the ordinary numbers.

// The z of 95% limits, as tables round it.
inline constexpr double prb_z_95 = 1.96;

// The z whose LOWER tail is p.
value prb_normal_quantile(double p);

// The t whose upper tail is p.
value prb_t_quantile(double p, int df);

// The chi-square whose upper tail is p.
value prb_chi2_quantile(double p, int df);

// The F whose upper tail is p.
value prb_f_quantile(double p, int df1, int df2);

// The smallest whole k >= 0 with P(X > k) <= p for a Poisson count X of the given mean, for
// 0 < p <= 1.
value prb_poisson_quantile(double p, double mean);

}  // namespace durvomat
