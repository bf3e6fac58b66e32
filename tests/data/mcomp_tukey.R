# Figures for the tests of mcomp's Tukey method, on InsectSprays (sprays_wide.dat).
#   Rscript mcomp_tukey.R
options(digits = 15)
fit <- aov(count ~ spray, data = InsectSprays)
print(TukeyHSD(fit)$spray[, "p adj"])
# The critical value of 6 means with 66 df at alpha = 1e-6, by a root search on the upper tail of
# the reference quadrature in studentized_range.R (qtukey searches only to 1e-4).
src <- readLines("studentized_range.R")
fine <- 1
eval(parse(text = src[grep("^legendre <-", src):(grep("^grid <-", src) - 1)]))
root <- uniroot(function(q) log(tukey_tail(q, 66, 6, TRUE) / 1e-6), c(5, 9), tol = 1e-12)$root
cat(sprintf("critical %.15g\n", root))
