# The figures of Factor.PromaxDoesNotDependOnTheUnits: R's promax (m = 4) of the maximum-likelihood
# factors of attitude. factanal always works on the correlations, so the loadings of a covariance
# analysis are these times the standard deviations of the variables.
f <- factanal(attitude, factors = 2, rotation = "promax")
print(f$loadings[1, ], digits = 8)           # rating:  1.02293208 -0.2518906
print(sd(attitude$rating), digits = 9)       # 12.1725619
print(solve(crossprod(f$rotmat)), digits = 7)  # the factor correlation 0.6201135
