# The upper tail of the range of two means, over a dense scan of q, for the tests of prob type 6.
#
#   Rscript studentized_range_two_means.R > studentized_range_two_means.txt
#
# The range of two normal values is sqrt(2) times the absolute value of one, so
#   P(Q > q) = 2 pt(-q / sqrt(2), df)
# exactly, which pt() gives on its own terms far into the tail. The scan steps q by 1% from 1 to
# 10^6 (narrow windows of q must not slip between its points) and keeps the tails above 1e-300;
# at 20, 50, 100, 5000 and 15000 df, between the rules of the quadrature, by 4% steps.
# Each line: q df upper.
options(digits = 17)
q <- exp(seq(log(1), log(1e6), by = log(1.01)))
for (df in c(1, 2, 3, 5, 10, 20, 50, 100, 499, 500, 1000, 5000, 15000)) {
  at <- if (df %in% c(20, 50, 100, 5000, 15000)) q[seq(1, length(q), by = 4)] else q
  upper <- 2 * pt(-at / sqrt(2), df)
  keep <- upper > 1e-300
  write.table(data.frame(at[keep], df, upper[keep]), row.names = FALSE, col.names = FALSE)
}
