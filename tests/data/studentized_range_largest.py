#!/usr/bin/env python3
"""Lower tails of the studentized range at its largest sizes, 32766 means at q = 10, with infinite
df and with 32766 df; for the tests of the studentized range.

    python3 studentized_range_largest.py > studentized_range_largest.txt

1 - P(Q > q), by the quadratures of studentized_range_steep_rise.py in 45-digit arithmetic: for
infinite df the inner integral over z alone, at w = q. With panels half as wide (an argument of 2)
both are the same to 30 digits.
Each line: q df k lower, with df 0 for infinite.
"""
import sys

from mpmath import mp, mpf, ncdf, npdf

from studentized_range_steep_rise import composite, upper_tail

mp.dps = 45

POINTS = [(10, 0, 32766), (10, 32766, 32766)]


def range_lower(w, k, fine=1):
    """W(w) = k int phi(z) (Phi(z) - Phi(z - w))^(k-1) dz, over z from -12 to 13.5."""
    m = k - 1
    f = lambda z: npdf(z) * (ncdf(z) - ncdf(z - w)) ** m
    return k * composite(f, mpf(-12), mpf(13.5), int(102 * fine))


if __name__ == "__main__":
    fine = float(sys.argv[1]) if len(sys.argv) > 1 else 1
    for q, df, k in POINTS:
        lower = range_lower(mpf(q), k, fine) if df == 0 else 1 - upper_tail(q, df, k, fine)
        print(q, df, k, mp.nstr(lower, 30), flush=True)
