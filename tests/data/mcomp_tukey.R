# Figures for the tests of mcomp's Tukey method, on InsectSprays (sprays_wide.dat).
#   Rscript mcomp_tukey.R
options(digits = 15)
fit <- aov(count ~ spray, data = InsectSprays)
print(TukeyHSD(fit)$spray[, "p adj"])
# The critical value of 6 means with 66 df at alpha = 1e-6, by a root search on the upper tail of
# the reference quadrature in studentized_range.R (qtukey searches only to 1e-4).
src <- readLines("studentized_range.R")
fine <- 1
eval(parse(text = src[grep("^legendre <-", src)[1]:(grep("^grid <-", src)[1] - 1)]))
root <- uniroot(function(q) log(tukey_tail(q, 66, 6, TRUE) / 1e-6), c(5, 9), tol = 1e-12)$root
cat(sprintf("critical %.15g\n", root))
# The same p-values from the quadrature's upper tail, which TukeyHSD forms as 1 - ptukey and so
# loses below 1e-10 (F-C it gives as 0).
means <- tapply(InsectSprays$count, InsectSprays$spray, mean)
s <- sqrt(deviance(fit) / fit$df.residual)
pairs <- combn(6, 2)
for (i in seq_len(ncol(pairs))) {
  a <- pairs[1, i]; b <- pairs[2, i]
  q <- abs(means[b] - means[a]) / (s / sqrt(12))
  cat(sprintf("%s-%s %.15g\n", names(means)[b], names(means)[a], tukey_tail(q, 66, 6, TRUE)))
}
# An unbalanced set of four samples (the columns of $x in the test of unequal sizes): TukeyHSD,
# whose "p adj" are good to about 1e-9 (ptukey), and the same from the quadrature, with the limits
# from the root of its upper tail at 0.05.
y <- c(4.1, 5.3, 6.2, 7.0, 6.6, 5.0, 5.9, 6.3, 5.5, 6.1, 8.4, 9.1, 7.7, 8.8)
g <- factor(rep(c("1", "2", "3", "4"), c(2, 3, 5, 4)))
fit <- aov(y ~ g)
print(TukeyHSD(fit), digits = 15)
s <- sqrt(deviance(fit) / fit$df.residual)
means <- tapply(y, g, mean)
n <- tapply(y, g, length)
critical <- uniroot(function(q) log(tukey_tail(q, 10, 4, TRUE) / 0.05), c(4, 5), tol = 1e-13)$root
cat(sprintf("critical %.15g\n", critical))
pairs <- combn(4, 2)
for (i in seq_len(ncol(pairs))) {
  a <- pairs[1, i]; b <- pairs[2, i]
  se <- s * sqrt(0.5 / n[a] + 0.5 / n[b])
  d <- means[b] - means[a]
  cat(sprintf("%d-%d p %.15g lower %.15g upper %.15g\n", b, a, tukey_tail(abs(d) / se, 10, 4, TRUE),
              d - critical * se, d + critical * se))
}
