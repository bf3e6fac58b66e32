# Writes gamma_reference.txt: gamma and log gamma for the tests of the gamma routines.
#   Rscript gamma_reference.R > gamma_reference.txt
# Each line: function x expected, the function being 0 for gamma and 1 for log gamma, to 17
# significant digits. The grid runs from 1e-6 (the smallest argument taken) through the
# neighbourhoods of 1 and 2, where log gamma is 0, to where gamma passes 2^98, and log gamma on
# to 1e27.
# R's lgamma is log(gamma(x)) there, so it has only absolute digits within 0.1 of 1 and 2. There
# the figures come instead from Abramowitz and Stegun 6.1.33, log gamma(1 + t) = -g t + sum over
# n >= 2 of (-1)^n zeta(n) t^n / n, with g = -digamma(1) and zeta(n) = (-1)^n psigamma(1, n - 1) /
# (n - 1)!, and log gamma(2 + t) = log gamma(1 + t) + log1p(t). 19 terms leave less than 1e-19.
top <- uniroot(function(x) lgamma(x) - 98 * log(2), c(25, 35), tol = 1e-14)$root
near <- function(at) at + c(-0.1, -1e-3, -1e-6, -1e-10, 0, 1e-10, 1e-6, 1e-3, 0.1)
x <- sort(unique(c(exp(seq(log(1e-6), log(top), length.out = 240)),
                   1e-6, 1e-5, 1e-3, 0.5, 1.4616321449683623, 2.5, 3, 7, 10, 14.9, 15, 15.1,
                   20.3, 28, 28.5, 29, near(1), near(2))))
x <- x[x < top]
cat(sprintf("0 %.17g %.17g\n", x, gamma(x)), sep = "")
n <- 2:20
zeta <- (-1)^n * sapply(n - 1, function(k) psigamma(1, k)) / factorial(n - 1)
lgamma1p <- function(t) digamma(1) * t + sum((-1)^n * zeta * t^n / n)
log_gamma <- function(x) {
  if (abs(x - 1) <= 0.1) return(lgamma1p(x - 1))
  if (abs(x - 2) <= 0.1) return(lgamma1p(x - 2) + log1p(x - 2))
  lgamma(x)
}
big <- exp(seq(log(top), log(1e27), length.out = 60))
lx <- sort(unique(c(x[x > 1e-6], big, 1e3, 1e6, 1e10, 1e15, 1e20)))
cat(sprintf("1 %.17g %.17g\n", lx, sapply(lx, log_gamma)), sep = "")
