# Sourced by the scripts beside it that write R's quantiles.
# R's qf loses digits where the lower tail is small: its quantiles are taken to the last digit
# from pf by a search on the logarithm of the smaller tail.
refine <- function(q, tail, p) {
  target <- if (p <= 0.5) log(p) else log1p(-p)
  f <- function(u) log(tail(exp(u), p <= 0.5)) - target
  width <- 1e-6
  repeat {
    lo <- log(q) - width; hi <- log(q) + width
    if (!is.finite(f(lo)) || !is.finite(f(hi))) return(q)
    if (sign(f(lo)) != sign(f(hi))) break
    width <- width * 4
  }
  exp(uniroot(f, c(lo, hi), tol = 1e-15 * max(1, abs(log(q))))$root)
}
qf_exact <- function(ps, m, n) {
  sapply(ps, function(p) {
    q <- qf(p, m, n, lower.tail = FALSE)
    if (!is.finite(q) || q <= 0 || q > 2^98) return(q)
    refine(q, function(x, upper) pf(x, m, n, lower.tail = !upper), p)
  })
}
