#!/usr/bin/env python3
"""Upper tails of the studentized range near 1, with many means and 200 to 700 df, where W rises
from 0 to 1 within about the width of the chi weight's peak; for the tests of prob and mcomp.

    python3 studentized_range_steep_rise.py > studentized_range_steep_rise.txt

A double integral in 45-digit arithmetic (mpmath), over s itself rather than log s:
    P(Q > q) = int f(s) (1 - W(q s)) ds,  f(s) = 2 a^a s^(df-1) exp(-a s^2) / Gamma(a), a = df/2,
    1 - W(w) = k int phi(z) (Phi(z)^(k-1) - (Phi(z) - Phi(z - w))^(k-1)) dz,
the difference of powers taken as it stands (the digits to spare absorb its cancellation), each by
the 20-point Gauss-Legendre rule on equal panels: s over 13 sd of the weight on either side of 1 in
panels of 2 sd, z from where k phi(z) Phi(z)^(k-1) is below e^-80 up to 13.5 in panels of 0.25.
With panels half as wide (an argument of 2), the tail at q = 7.05875 with 500 df and 32766
means is the same to 30 digits.
Each line: q df k upper.
"""
import math
import sys

from mpmath import mp, mpf, cos, exp, log, loggamma, ncdf, npdf, pi, sqrt

mp.dps = 45
POINTS = [(7.054, 500, 32766), (6.85, 250, 32766), (6.32, 500, 10000), (7.5, 200, 32766),
          (6.99, 700, 32766)]


def gauss_legendre(n):
    """Nodes and weights on [-1, 1], by Newton's method on P_n from Chebyshev's starts."""
    nodes, weights = [], []
    for i in range(1, n + 1):
        x = cos(pi * (i - mpf(1) / 4) / (n + mpf(1) / 2))
        for _ in range(100):
            p0, p1 = mpf(1), x
            for j in range(2, n + 1):
                p0, p1 = p1, ((2 * j - 1) * x * p1 - (j - 1) * p0) / j
            dp = n * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp
            x -= dx
            if abs(dx) < mpf(10) ** (-mp.dps - 5):
                break
        nodes.append(x)
        weights.append(2 / ((1 - x * x) * dp * dp))
    return nodes, weights


RULE = gauss_legendre(20)


def composite(f, lo, hi, panels):
    h = (hi - lo) / panels
    total = mpf(0)
    for p in range(panels):
        c = lo + (p + mpf(1) / 2) * h
        for x, w in zip(*RULE):
            total += w * f(c + x * h / 2)
    return total * h / 2


def upper_tail(q, df, k, fine=1):
    q, v, m = mpf(q), mpf(df), k - 1
    lz = -12.0
    while m * math.log(0.5 * math.erfc(-lz / math.sqrt(2))) - lz * lz / 2 + math.log(k) < -80:
        lz += 0.05
    hz = 13.5
    nz = int(math.ceil((hz - lz) / 0.25 * fine))

    def range_upper(w):
        f = lambda z: npdf(z) * (ncdf(z) ** m - (ncdf(z) - ncdf(z - w)) ** m)
        return k * composite(f, mpf(lz), mpf(hz), nz)

    a = v / 2
    log_c = log(2) + a * log(a) - loggamma(a)
    weight = lambda s: exp(log_c + (v - 1) * log(s) - a * s * s)
    sd = 1 / sqrt(2 * v)
    lo, hi = max(mpf(0), 1 - 13 * sd), 1 + 13 * sd
    return composite(lambda s: weight(s) * range_upper(q * s), lo, hi, int(13 * fine))


if __name__ == "__main__":
    fine = float(sys.argv[1]) if len(sys.argv) > 1 else 1
    for q, df, k in POINTS:
        print(q, df, k, mp.nstr(upper_tail(q, df, k, fine), 30), flush=True)
