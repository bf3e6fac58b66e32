# Quantiles of the studentized range for the tests of prob type 6.
#   Rscript studentized_range_quantiles.R > studentized_range_quantiles.txt
# Each line: p df k q tail, p being that tail. With 2 means the range over s is sqrt(2) |t|, so
# P(Q <= q) = pbeta(x / (df + x), 1/2, df/2) and P(Q > q) = pbeta(df / (df + x), df/2, 1/2) with
# x = q^2 / 2, and qbeta gives the quantile at any p. With more means, a root search on ptukey at
# a tolerance of 1e-14, where ptukey holds about 1e-10 (qtukey itself stops at 1e-4).
options(digits = 17)
for (df in c(1, 2, 5, 30, 1000, 30000)) {
  for (p in c(1e-300, 1e-100, 1e-10, 0.01, 0.5)) {
    # Below 1e-100 qbeta underflows; there P(Q <= q) = sqrt(2) q dt(0, df) to a double.
    b <- qbeta(p, 0.5, df / 2)
    q <- if (p < 1e-100) p / (sqrt(2) * dt(0, df)) else sqrt(2 * df * b / (1 - b))
    cat(sprintf("%.17g %d 2 %.17g lower\n", p, df, q))
  }
  for (p in c(1e-15, 1e-10, 0.001, 0.5)) {
    c <- qbeta(p, df / 2, 0.5)
    cat(sprintf("%.17g %d 2 %.17g upper\n", p, df, sqrt(2 * df * (1 - c) / c)))
  }
}
for (df in c(5, 10, 30, 121, 1000, 20000)) {
  for (k in c(3, 5, 10, 100, 1000)) {
    for (p in c(0.01, 0.1, 0.5, 0.9, 0.95, 0.99, 0.999)) {
      q <- uniroot(function(q) ptukey(q, k, df) - p, c(0.01, 30), extendInt = "upX",
                   tol = 1e-14)$root
      cat(sprintf("%.17g %d %d %.17g lower\n", p, df, k, q))
    }
  }
}
