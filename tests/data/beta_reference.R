# Writes beta_reference.txt: R's tails of t, F and the binomial, and the t and F quantiles, densely
# where one shape of the incomplete beta function is large, and about the bounds between its
# methods there.   Rscript beta_reference.R > beta_reference.txt
# Each line: type a b inverse x expected, as in prob_reference.txt (type 1 t with df a, 3 F with
# df a and b, 5 binomial with n a and chance b): expected is P(X > x), or with inverse the point
# whose upper tail is x. For n above 4e5 R's pt takes a normal approximation, so df stop at 32766.
source("exact_quantiles.R")  # qf_exact
line <- function(type, a, b, inverse, x, y) {
  keep <- is.finite(y) & (inverse == 1 | (y >= 1e-300 & y <= 1 - 1e-15))
  if (any(keep)) cat(sprintf("%d %.17g %.17g %d %.17g %.17g\n", type, a, b, inverse, x[keep], y[keep]), sep = "")
}
ps <- c(1e-300, 1e-100, 1e-30, 1e-12, 1e-6, 1e-3, 0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45, 0.5, 0.55,
        0.6, 0.7, 0.8, 0.9, 0.95, 0.99, 0.999, 1 - 1e-6, 1 - 1e-10, 1 - 1e-15)
# t: u = (df / 2 - 1/4) log(1 + t^2 / df) runs over the expansion's range and past its ends.
for (df in c(30, 31, 45, 100, 101, 250, 1000, 5000, 30000, 32766)) {
  u <- c(0.05, 0.19, 0.2, 0.21, 0.5, 1, 2, 5, 10, 19.5, 20, 20.5, 40, 100, 300)
  t <- c(sqrt(df * expm1(u / (df / 2 - 0.25))), qt(c(1e-300, 1e-200, 1e-100), df, lower.tail = FALSE))
  t <- c(t, -t)
  line(1, df, 0, 0, t, pt(t, df, lower.tail = FALSE))
  line(1, df, 0, 1, ps, qt(ps, df, lower.tail = FALSE))
}
# F with one df large (and the other up to 20, so that the small shape is up to 10), or both.
for (mn in list(c(1, 30), c(3, 100), c(10, 1000), c(20, 32766), c(1000, 10), c(32766, 5),
                c(1000, 1000), c(500, 32766))) {
  m <- mn[1]; n <- mn[2]
  x <- qf(c(1e-200, 1e-30, 1e-8, 1e-3, 0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95, 0.999, 1 - 1e-8), m, n, lower.tail = FALSE)
  line(3, m, n, 0, x, pf(x, m, n, lower.tail = FALSE))
  line(3, m, n, 1, ps, qf_exact(ps, m, n))
}
# F with a large first df far out in its upper tail, where the lower gamma ratios that the
# expansion sums come near the smallest double.
for (mn in list(c(200000, 100), c(200000, 200), c(1000000, 200))) {
  m <- mn[1]; n <- mn[2]
  x <- qf(c(1e-250, 1e-290, 1e-300), m, n, lower.tail = FALSE)
  line(3, m, n, 0, x, pf(x, m, n, lower.tail = FALSE))
  line(3, m, n, 1, c(1e-290, 1e-300), qf_exact(c(1e-290, 1e-300), m, n))
}
# The binomial of up to 32766 trials where one shape is from 11 to 200 and the other large, near
# the median of the small one.
for (n in c(4000, 32766)) for (s in c(11, 30, 60, 120, 200)) {
  big_t <- n - s + 1 + (s - 1) / 2
  p <- exp(-(s + c(-0.5, 0, 1, 5)) / big_t)
  for (pp in c(p, 1 - p)) {
    k <- if (pp > 0.5) n - s else s - 1
    line(5, n, pp, 0, k, pbinom(k, n, pp, lower.tail = FALSE))
  }
}
# The binomial up to a million trials, near where either shape n - k or k + 1 is small and the
# other large, and about the mean.
for (n in c(100, 1000, 32766, 1e6)) for (p in c(0.01, 0.3, 0.5, 0.99, 0.9999)) {
  mu <- n * p; s <- sqrt(n * p * (1 - p))
  k <- c(0:12, n - (1:12), floor(mu + s * c(-5, -2, -1, 0, 1, 2, 5)))
  k <- unique(k[k >= 0 & k < n])
  line(5, n, p, 0, k, pbinom(k, n, p, lower.tail = FALSE))
}
