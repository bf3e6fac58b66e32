# Writes command_pvalues.txt: R's p-values of regress, anova, tabulate and coxreg on large data
# sets, for the tests of those commands. The tests make the same data from the same formulas.
#   Rscript command_pvalues.R > command_pvalues.txt
# Each line: a name and its figure, to 17 significant digits.
library(survival)
figure <- function(name, value) cat(sprintf("%s %.17g\n", name, value), sep = "")
# A spread of numbers in (0, 1) that needs no generator: a quadratic residue of 10007.
u <- function(i) ((i * i * 7 + i * 131) %% 10007 + 0.5) / 10007

# regress: 30000 rows, y on x1 and x2; summary(lm).
i <- 1:30000
x1 <- i %% 97
x2 <- (i * 37) %% 101 / 10
y <- 2 + 0.00017 * x1 + 0.01 * x2 + u(i)
fit <- summary(lm(y ~ x1 + x2))
figure("regress_p_x1", fit$coefficients["x1", "Pr(>|t|)"])
figure("regress_p_x2", fit$coefficients["x2", "Pr(>|t|)"])
figure("regress_se_x1", fit$coefficients["x1", "Std. Error"])

# anova: three groups of 5000, group k in column k holding 0.012 k + u(3 j + k) in row j.
j <- 1:5000
groups <- data.frame(y = unlist(lapply(1:3, function(k) 0.012 * k + u(3 * j + k))),
                     k = factor(rep(1:3, each = 5000)))
table <- anova(lm(y ~ k, groups))
figure("anova_p", table[["Pr(>F)"]][1])
figure("anova_f", table[["F value"]][1])
# Levene's test about the means: the same analysis of the absolute residuals.
spread <- abs(resid(lm(y ~ k, groups)))
figure("anova_levene_p", anova(lm(spread ~ groups$k))[["Pr(>F)"]][1])

# tabulate: 30000 rows, a in 41 classes and b in 30, with a few of a = 5 moved to b = 29;
# chisq.test on the 41 x 30 table (1160 df).
a <- i %% 41
b <- floor(u(i * 11 + 3) * 30)
b <- ifelse(a == 5 & b < 3, 29, b)
test <- suppressWarnings(chisq.test(table(a, b)))
figure("tabulate_chisq", test$statistic)
figure("tabulate_df", test$parameter)
figure("tabulate_p", test$p.value)

# coxreg: 3000 rows with exponential times of rate exp(0.6 x1 + 0.02 x2), every sixth censored;
# coxph with Breslow's ties, converged as far as it goes.
i <- 1:3000
x1 <- (i %% 7) / 3
x2 <- ((i * 13) %% 17) / 4
time <- -log(u(i)) / exp(0.6 * x1 + 0.02 * x2)
status <- as.numeric(i %% 6 != 0)
cox <- summary(coxph(Surv(time, status) ~ x1 + x2, ties = "breslow",
                     control = coxph.control(eps = 1e-13, toler.chol = 1e-15, iter.max = 100)))
figure("coxreg_z_x1", cox$coefficients["x1", "z"])
figure("coxreg_p_x1", cox$coefficients["x1", "Pr(>|z|)"])
figure("coxreg_z_x2", cox$coefficients["x2", "z"])
figure("coxreg_p_x2", cox$coefficients["x2", "Pr(>|z|)"])
