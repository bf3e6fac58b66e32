# Far tails of many means, for the tests of prob type 6, by the quadrature of studentized_range.R.
#
#   Rscript studentized_range_many_means.R > studentized_range_many_means.txt
#
# Points where the rules of the outer integral or wide inner panels once missed by 1e-10 of the
# tail: infinite df (100000 here), and 21 to 150 df where W rises steeply across the peak.
# Each line: q df k lower upper.
quadrature_only <- TRUE
source("studentized_range.R")
points <- data.frame(q = c(13, 11.2, 4.25, 4.03, 8.08, 17.1),
                     df = c(100000, 100000, 25, 21, 101, 150),
                     k = c(32766, 5000, 32766, 5000, 32766, 32766))
for (i in seq_len(nrow(points))) {
  q <- points$q[i]; df <- points$df[i]; k <- points$k[i]
  d <- if (df > 32766) Inf else df
  cat(sprintf("%g %d %d %.17g %.17g\n", q, as.integer(df), as.integer(k),
              tukey_tail(q, d, k, FALSE), tukey_tail(q, d, k, TRUE)))
}
