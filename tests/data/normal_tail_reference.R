# The normal upper tail far out, where the rounding of z / sqrt(2) would show: R's pnorm, which
# holds to a unit or two of the last place there. Writes normal_tail_reference.txt, in the form of
# prob_reference.txt (type, two unused parameters, inverse, z, P(Z > z)).
#   Rscript tests/data/normal_tail_reference.R > tests/data/normal_tail_reference.txt
z <- c(2.9, 3.7, 4.4, 5.3, 6.2, 7.1, 8.5, 9.9, 11.6, 13.3, 15.4, 17.7, 19.3, 21.1, 23.2, 25.3,
       27.6, 29.9, 31.4, 33.3, 34.6, 35.7, 36.6, 37.5)
cat(sprintf("0 0 0 0 %.17g %.17g\n", z, pnorm(z, lower.tail = FALSE)), sep = "")
