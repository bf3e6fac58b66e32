// Tail probabilities, quantiles and the gamma function.
//
// The upper tail is P(X > x), the lower tail P(X <= x). No routine raises an error for a bad
// argument: one that is no ordinary number, degrees of freedom below 1, and a result that is no
// ordinary number all give the missing value. Test a result before computing with it.
// "eps" is val_tolerance_eps().
#pragma once

#include "store/memory.h"
#include "store/value.h"

namespace durvomat {

// ---- The gamma function.

// For x above eps.
value prb_lgamma(double x);

// For x from eps to about 29, where it outgrows the numbers; good to 1.4e-6 of its size.
value prb_gamma(double x);

// The ratio P(shape, x), given log_gamma = log gamma(shape).
value prb_incomplete_gamma(double x, double shape, double log_gamma);

// ---- Tails.

// Exactly 0 or 1 beyond |z| = 12.7.
value prb_normal_upper(double z);

// 1 for x below eps; an approximation when df1 + df2 > 500.
value prb_f_upper(int df1, int df2, double x);

// 1 for x up to eps; an approximation above 100 degrees of freedom.
value prb_chi2_upper(double x, int df);

// The two-sided p-value of a t statistic: the upper tail of F(1, df) at t^2.
value prb_t_two_sided(double t, int df);

// The two-sided p-value of a z statistic: twice the upper normal tail at |z|.
value prb_z_two_sided(double z);

// The lower tail of one binomial distribution, as a function of k. It keeps the sums that it has
// formed, so that any number of calls together cost no more than n terms.
class prb_binomial_cdf {
 public:
  prb_binomial_cdf(int n, double p) : n_(n), p_(p) {}

  value operator()(int k);

 private:
  // P(X <= 0), P(X <= 1), ... as far as they have been needed.
  struct partial_sums {
    double up_to(int k, int n, double p);

    scratch<double> sums;
    double log_term = 0;  // the last one added
  };

  int n_;
  double p_;
  partial_sums successes_, failures_;
};

// ---- Quantiles.

// The z of 95% limits, as tables round it.
inline constexpr double prb_z_95 = 1.96;

// The z whose LOWER tail is p, for 0 < p < 1.
value prb_normal_quantile(double p);

// The t whose upper tail is p, for 0 < p < 1.
value prb_t_quantile(double p, int df);

// The chi-square whose upper tail is p, for eps <= p <= 1 - eps. `log_gamma` is log gamma(df / 2);
// when it is the missing value the quantile comes from prb_quantile_search.
value prb_chi2_quantile(double p, int df, value log_gamma);

enum class quantile_of {
  chi2_upper = 0,       // a degrees of freedom; searched up to 500
  f_upper = 1,          // a and b degrees of freedom; up to 6000
  studrange_lower = 2,  // a degrees of freedom, b samples: prb_studrange_quantile
};

// The point at which that tail is p, to within the `tolerance` setting (relative to p for the two
// upper tails). 0 when it lies below eps, missing when it lies beyond the range searched.
value prb_quantile_search(double p, int a, int b, quantile_of tail);

// The smallest whole d >= 2 with P(chi-square(d) > c) >= p, for p < 1. For a Poisson count X of
// mean c / 2, P(X < k) = P(chi-square(2k) > c).
value prb_poisson_quantile(double p, double c);

}  // namespace durvomat
