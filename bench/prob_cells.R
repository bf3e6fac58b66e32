# R's times for the cells of prob_cells.cpp: Rscript bench/prob_cells.R
# Each figure is the best of five runs of twenty calls, over twenty, in milliseconds, for 32700
# cells: system.time counts whole milliseconds. The studentized range is timed once: R's qtukey
# takes minutes on a column, so it is timed on every tenth probability and the time multiplied by
# ten.
n <- 32700
p <- ((1:n) - 0.5) / n
best <- function(f, runs = 5, calls = 20) {
  min(replicate(runs, system.time(for (i in 1:calls) f())[["elapsed"]])) / calls * 1e3
}
show <- function(name, forward, inverse = NA) {
  cat(sprintf("%-18s forward %9.2f ms   inverse %9.2f ms\n", name, forward, inverse))
}
# A tail and its quantile of the same parameters, the points being the quantiles of p.
both <- function(name, tail, quantile, ...) {
  x <- quantile(p, ..., lower.tail = FALSE)
  show(name, best(function() tail(x, ..., lower.tail = FALSE)),
       best(function() quantile(p, ..., lower.tail = FALSE)))
}
both("normal", pnorm, qnorm)
both("t", pt, qt, 10)
both("chi_square", pchisq, qchisq, 10)
both("f", pf, qf, 5, 20)
both("poisson", ppois, qpois, 10)
x <- floor(100 * p)
show("binomial", best(function() pbinom(x, 100, 0.3, lower.tail = FALSE)))
x <- 0.5 + 10 * p
tenth <- p[seq(1, n, 10)]
show("studentized_range", best(function() ptukey(x, 5, 10), 1, 1),
     10 * best(function() suppressWarnings(qtukey(tenth, 5, 10)), 1, 1))
both("t_df100", pt, qt, 100)
both("t_df30000", pt, qt, 30000)
both("f_10_1000", pf, qf, 10, 1000)
both("f_1000_1000", pf, qf, 1000, 1000)
x <- floor(3000 + 200 * (p - 0.5))
show("binomial_n10000", best(function() pbinom(x, 10000, 0.3, lower.tail = FALSE)))
both("chi_square_100", pchisq, qchisq, 100)
both("chi_square_1000", pchisq, qchisq, 1000)
both("poisson_100", ppois, qpois, 100)
both("poisson_1000", ppois, qpois, 1000)
