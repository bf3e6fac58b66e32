# The lower tail of the range of two means at small q, for the tests of prob type 6.
#
#   Rscript studentized_range_small_q.R > studentized_range_small_q.txt
#
# The range of two normal values is sqrt(2) |Z|, so P(Q <= q) = P(|T| <= q / sqrt(2)), which is
# pbeta(t^2 / (df + t^2), 1/2, df/2) with t = q / sqrt(2), or pchisq(t^2, 1) for infinite df
# (100000 here): each on its own terms, where 2 pt(t, df) - 1 would cancel.
# Each line: q df lower.
grid <- expand.grid(q = 10^-(2:8), df = c(1, 3, 10, 100, 1000, 100000))
t <- grid$q / sqrt(2)
lower <- ifelse(grid$df <= 32766, pbeta(t^2 / (grid$df + t^2), 0.5, grid$df / 2), pchisq(t^2, 1))
cat(sprintf("%g %d %.17g\n", grid$q, as.integer(grid$df), lower), sep = "")
