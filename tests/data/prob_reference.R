# Writes prob_reference.txt: R's tails and quantiles for the prob tests.
#   Rscript prob_reference.R > prob_reference.txt
# Each line: type a b inverse x expected, where a and b are the parameters (df1 and df2; the mean
# for type 4; n and prob for type 5) and expected is the upper tail P(X > x), or with inverse the
# point whose upper tail is x. Figures are written to 17 significant digits.
# R's qf loses digits where the lower tail is small, and qpois tests P(X > k) <= p with a little
# slack; so those quantiles are taken from R's pf and ppois by a search to the last digit.
source("exact_quantiles.R")  # refine and qf_exact
qpois_exact <- function(ps, mean) {
  sapply(ps, function(p) {
    enough <- function(k) if (p <= 0.5) ppois(k, mean, lower.tail = FALSE) <= p else ppois(k, mean) >= 1 - p
    k <- qpois(p, mean, lower.tail = FALSE)
    while (k > 0 && enough(k - 1)) k <- k - 1
    while (!enough(k)) k <- k + 1
    k
  })
}
dfs <- c(1, 2, 3, 5, 10, 30, 100, 101, 120, 121, 499, 500, 501, 1000, 5000, 30000, 32766)
ps <- c(1e-300, 1e-200, 1e-100, 1e-50, 1e-20, 1e-10, 1e-5, 0.001, 0.025, 0.1, 0.3, 0.5, 0.7, 0.9,
        0.975, 0.999, 1 - 1e-5, 1 - 1e-10, 1 - 1e-15)
line <- function(type, a, b, inverse, x, y) {
  keep <- is.finite(y) & (inverse == 1 | y >= 1e-300)
  if (any(keep)) cat(sprintf("%d %.17g %.17g %d %.17g %.17g\n", type, a, b, inverse, x[keep], y[keep]), sep = "")
}
# Normal.
z <- c(-40, -8, -3, -1.5, -0.3, 0, 1e-8, 0.2, 1, 1.28, 2, 3.5, 5, 8, 12.7, 20, 30, 37.5)
line(0, 0, 0, 0, z, pnorm(z, lower.tail = FALSE))
line(0, 0, 0, 1, ps, qnorm(ps, lower.tail = FALSE))
# t, chi-square and their quantiles, at every df of the grid.
for (df in dfs) {
  t <- c(-50, -3, -1, 0, 0.01, 0.5, 1.96, 3, 6, 12.5, 40, 1e3, 1e6, 1e20)
  line(1, df, 0, 0, t, pt(t, df, lower.tail = FALSE))
  line(1, df, 0, 1, ps, qt(ps, df, lower.tail = FALSE))
  x <- unique(c(c(1e-10, 0.01, 0.5, 1) * df, df - 1, df + 1, 1.5 * df, 3 * df, df + 30 * sqrt(df) + 20, 10 * df + 300))
  line(2, df, 0, 0, x, pchisq(x, df, lower.tail = FALSE))
  line(2, df, 0, 1, ps, qchisq(ps, df, lower.tail = FALSE))
}
# F: pairs of small and large df.
for (m in c(1, 2, 3, 10, 100, 1000, 32766)) for (n in c(1, 2, 5, 45, 500, 1000, 32766)) {
  x <- c(1e-8, 0.1, 0.5, 1, 1.2, 2, 3, 5, 12.5, 49.08, 1e3, 1e8)
  line(3, m, n, 0, x, pf(x, m, n, lower.tail = FALSE))
  line(3, m, n, 1, ps, qf_exact(ps, m, n))
}
# Poisson, means of 0.1 to 1000; the quantile is the smallest k with P(X > k) <= p.
for (mean in c(0.1, 0.5, 2, 5, 10, 49, 100, 1000)) {
  k <- unique(floor(c(0, 1, 2, 0.5 * mean, mean, mean + 1, mean + 3 * sqrt(mean), 2 * mean + 10, 10 * mean + 50, 40 * mean + 150)))
  line(4, mean, 0, 0, k, ppois(k, mean, lower.tail = FALSE))
  line(4, mean, 0, 1, ps, qpois_exact(ps, mean))
}
# Poisson quantiles of large means, on both sides of 1e10, from where the counts' tails take the
# asymptotic form of the incomplete gamma function.
for (mean in c(1e4, 1e6, 1e8, 9.99e9, 1.001e10, 3e10, 1e12, 1e13)) line(4, mean, 0, 1, ps, qpois_exact(ps, mean))
# Binomial.
for (n in c(1, 10, 100, 1000, 32766)) for (p in c(1e-4, 0.01, 0.3, 0.5, 0.9, 0.9999)) {
  k <- unique(pmin(n - 1, floor(c(0, n * p / 2, n * p, n * p + 1, n * p + 3 * sqrt(n * p * (1 - p)) + 1, (n + n * p) / 2, n - 1))))
  line(5, n, p, 0, k, pbinom(k, n, p, lower.tail = FALSE))
}
# Chi-square and F at subnormal x, where the shape over x is beyond the doubles.
tiny <- c(1e-310, 5e-324)
for (df in c(1, 3, 30)) line(2, df, 0, 0, tiny, pchisq(tiny, df, lower.tail = FALSE))
for (m in c(1, 2, 30)) line(3, m, 5, 0, tiny, pf(tiny, m, 5, lower.tail = FALSE))
# F quantiles beside the largest number that a cell holds (about 3.17e29): two below it, one beyond.
far <- c(1.1397e-15, 1.132e-15, 1.129e-15)
line(3, 1, 1, 1, far, qf(far, 1, 1, lower.tail = FALSE))
