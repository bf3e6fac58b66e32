# Writes gamma_shapes_reference.txt: R's chi-square and Poisson tails and quantiles at large shapes,
# dense where the incomplete gamma function takes its uniform expansion (shape from 30, x / shape
# from 0.3 to 2.4) and on both sides of where that begins and ends.
#   Rscript gamma_shapes_reference.R > gamma_shapes_reference.txt
# Each line: type a 0 inverse x expected, as in prob_reference.txt: type 2 with a = df, or 4 with
# a = the mean; expected is the upper tail P(X > x), or with inverse the point whose upper tail is x.
# The chi-square quantiles are R's qchisq brought to the last digit by a root search on the log of
# pchisq's smaller tail; a Poisson quantile is the smallest k with P(X > k) <= p, tested with
# ppois on the smaller tail.
ps <- c(1e-300, 1e-250, 1e-150, 1e-100, 1e-60, 1e-30, 1e-15, 1e-8, 1e-4, 0.01, 0.05, 0.2, 0.4, 0.5,
        0.6, 0.8, 0.95, 0.99, 1 - 1e-4, 1 - 1e-8, 1 - 1e-12, 1 - 1e-15)
ratios <- c(0.2, 0.27, 0.28, 0.2999, 0.3, 0.3001, 0.4, 0.5, 0.65, 0.8, 0.9, 0.97, 0.999, 1, 1.001,
            1.03, 1.1, 1.25, 1.5, 1.8, 2.1, 2.3, 2.3999, 2.4, 2.4001, 2.45, 2.6, 3)
line <- function(type, a, inverse, x, y) {
  keep <- is.finite(y) & (inverse == 1 | y >= 1e-300)
  if (any(keep)) cat(sprintf("%d %.17g 0 %d %.17g %.17g\n", type, a, inverse, x[keep], y[keep]), sep = "")
}
chi2_point <- function(p, df) {
  smaller_upper <- p <= 0.5
  target <- if (smaller_upper) log(p) else log1p(-p)
  f <- function(x) pchisq(x, df, lower.tail = !smaller_upper, log.p = TRUE) - target
  q <- qchisq(p, df, lower.tail = FALSE)
  uniroot(f, q * c(1 - 1e-6, 1 + 1e-6), extendInt = "yes", tol = 1e-16 * q)$root
}
poisson_point <- function(p, mean) {
  holds <- function(k) {
    if (p <= 0.5) ppois(k, mean, lower.tail = FALSE) <= p else ppois(k, mean) >= 1 - p
  }
  k <- qpois(p, mean, lower.tail = FALSE)
  repeat {
    if (!holds(k)) k <- k + 1 else if (k > 0 && holds(k - 1)) k <- k - 1 else return(k)
  }
}
for (df in c(40, 41, 59, 60, 99, 100, 101, 199, 200, 400, 499, 500, 1000, 2001, 5000, 10000, 30000,
             32765, 32766)) {
  x <- unique(c(df * ratios, qchisq(ps, df, lower.tail = FALSE)))
  line(2, df, 0, x, pchisq(x, df, lower.tail = FALSE))
  line(2, df, 1, ps, sapply(ps, chi2_point, df = df))
}
# The shape of P(X > k) is k + 1, so its ratio to the mean is (k + 1) / mean; prob takes k up to
# 32766.
for (mean in c(10, 19, 19.5, 20, 21, 30, 49, 50, 100, 200, 500, 1000, 3000, 9000)) {
  k <- unique(floor(c(mean / ratios - 1, qpois(ps, mean, lower.tail = FALSE))))
  k <- k[k >= 0 & k <= 32766]
  line(4, mean, 0, k, ppois(k, mean, lower.tail = FALSE))
}
for (mean in c(10, 19.5, 20, 50, 100, 1000, 1e4, 1e5, 1e6, 1e7)) {
  line(4, mean, 1, ps, sapply(ps, poisson_point, mean = mean))
}
