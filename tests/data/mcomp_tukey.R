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
