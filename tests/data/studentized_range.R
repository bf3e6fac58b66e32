# Figures of the studentized range for the tests of prob type 6 and mcomp.
#
#   Rscript studentized_range.R > studentized_range.txt
#
# ptukey() forms the upper tail as 1 minus the lower, is good to about 1e-9 absolute where it is good
# at all (at 2 or 3 df its upper tail is wrong in the second digit: for 2 means and df 2 it gives
# 0.00167 at q = 30, where 2 pt(-30 / sqrt(2), 2) = 0.00221), and counts df above 25000 as
# infinite. So the reference here is a double integral of its own, each tail on its own terms:
#   P(Q <= q) = int f(s) W(q s) ds,   s = sqrt(chi-square(df) / df),  over t = log s,
#   W(w) = k int phi(z) (Phi(z) - Phi(z - w))^(k-1) dz,
#   1 - W(w) = k int phi(z) Phi(z)^(k-1) (1 - (1 - r)^(k-1)) dz,   r = Phi(z - w) / Phi(z),
# by the 20-point Gauss-Legendre rule on a fixed, fine partition of wide ranges (nodes by the
# Golub-Welsch eigenvalue method). Halving every panel changes no figure by more than 1e-13
# relative (checked with fine = 2).
# Each line: q df k lower upper ptukey_lower ptukey_upper (NA where ptukey has no answer).
options(digits = 17)
args <- commandArgs(trailingOnly = TRUE)
fine <- if (length(args) >= 1) as.numeric(args[1]) else 1

legendre <- function(n) {
  b <- seq_len(n - 1) / sqrt(4 * seq_len(n - 1)^2 - 1)
  e <- eigen(diag(0, n) + { m <- matrix(0, n, n); m[cbind(1:(n-1), 2:n)] <- b;
                            m[cbind(2:n, 1:(n-1))] <- b; m }, symmetric = TRUE)
  list(x = e$values, w = 2 * e$vectors[1, ]^2)
}
gl <- legendre(20)

# Nodes and weights over [from, to] in panels of at most `width`.
nodes <- function(from, to, width) {
  n <- max(1, ceiling((to - from) / width * fine))
  h <- (to - from) / n
  mid <- from + h * (seq_len(n) - 0.5)
  list(x = as.vector(outer(gl$x * h / 2, mid, "+")), w = rep(gl$w * h / 2, n))
}

range_tail <- function(w, k, upper) {
  m <- k - 1
  g <- nodes(-12, 12 + if (upper) w else 0, min(0.25, 1 / sqrt(k)))
  z <- g$x
  lt <- pnorm(z, log.p = TRUE)
  f <- if (upper) {
    r <- pmin(1, exp(pnorm(z - w, log.p = TRUE) - lt))
    exp(log(k) + dnorm(z, log = TRUE) + m * lt) * -expm1(m * log1p(-r))
  } else {
    d <- ifelse(z - w > 0, pnorm(z - w, lower.tail = FALSE) - pnorm(z, lower.tail = FALSE),
                pnorm(z) - pnorm(z - w))
    exp(log(k) + dnorm(z, log = TRUE) + m * log(pmax(d, 0)))
  }
  sum(g$w * f)
}

tukey_tail <- function(q, df, k, upper) {
  if (is.infinite(df)) return(range_tail(q, k, upper))
  from <- min(-40 / df, log(0.1 / q) - 40 / df)
  to <- log(1 + 12 / sqrt(df)) + 0.1
  g <- nodes(from, to, min(0.5, 0.5 / sqrt(df)))
  x <- df * exp(2 * g$x)
  d <- exp(dchisq(x, df, log = TRUE) + log(2 * x))
  keep <- d > 0
  sum(g$w[keep] * d[keep] * sapply(g$x[keep], function(t) range_tail(q * exp(t), k, upper)))
}

# The grid, unless another script sources this one for its quadrature only.
if (!exists("quadrature_only")) {
  grid <- expand.grid(q = c(0.3, 1.5, 3, 4.5, 7, 12, 30), k = c(2, 3, 5, 10, 100, 1000),
                      df = c(1, 2, 3, 5, 10, 30, 121, 1000, 30000, 100000))
  grid <- grid[!(grid$df >= 30 & grid$q == 30) & !(grid$k >= 100 & grid$q <= 1.5), ]
  if (length(args) == 3) grid <- grid[seq(as.integer(args[2]), nrow(grid), by = as.integer(args[3])), ]
  for (i in seq_len(nrow(grid))) {
    q <- grid$q[i]; df <- grid$df[i]; k <- grid$k[i]
    d <- if (df > 32766) Inf else df
    r <- if (df >= 2) c(ptukey(q, k, d), ptukey(q, k, d, lower.tail = FALSE)) else c(NA, NA)
    cat(sprintf("%g %d %d %.17g %.17g %.17g %.17g\n", q, as.integer(df), as.integer(k),
                tukey_tail(q, d, k, FALSE), tukey_tail(q, d, k, TRUE), r[1], r[2]))
  }
}
