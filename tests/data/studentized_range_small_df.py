# Figures of the studentized range at few degrees of freedom and large q, in 32-digit arithmetic
# (mpmath), for the tests of prob type 6.
#
#   python3 studentized_range_small_df.py > studentized_range_small_df.txt
#
# A method apart from the engine's: the outer integral is taken over w = q s rather than log s,
#   P(Q > q) = int g(w) (1 - W(w)) dw,   P(Q <= q) = int g(w) W(w) dw,   g(w) = f(w / q) / q,
# f being the density of s = sqrt(chi-square(df) / df) (for df 1, g(w) = (2 / q) phi(w / q)). For
# the range of k normal values, with P = Phi(z) and D = P(z - w < X <= z),
#   W(w) = k int phi(z) D^(k-1) dz,   1 - W(w) = k int phi(z) P^(k-1) (1 - (D / P)^(k-1)) dz.
# Over w the range tails are tabulated once for each k, at the nodes of the 20-point Gauss-Legendre
# rule on panels 1 wide from 0 to 24, beyond which 1 - W < k^2 exp(-w^2 / 4) is below 1e-45;
# the lower tail adds P(s > 24 / q) from the incomplete gamma function. Each inner integral is
# the same rule on panels 1 wide (0.5 from 100 values) over the z where its integrand is above
# e^-140 of the largest, by a bound. The outer rule resolves g where its peak is 2 or more wide,
# which limits q from below. Halving every panel changes no figure by more than 1e-15 of itself
# (checked for 300 and 5000 values at 1 to 3 df). `--check` prints the figures of 2 values beside
# the exact ones, 2 P(T > q / sqrt(2)) of Student's t: they agree to 1e-22 of themselves.
# Each line: q df k lower upper.
import sys
from multiprocessing import Pool

import mpmath as mp

mp.mp.dps = 32
W_END = 24


def legendre_rule(n):
    nodes = []
    for i in range(1, n + 1):
        x = mp.cos(mp.pi * (i - mp.mpf(1) / 4) / (n + mp.mpf(1) / 2))
        for _ in range(100):
            p0, p1 = mp.mpf(1), x
            for j in range(2, n + 1):
                p0, p1 = p1, ((2 * j - 1) * x * p1 - (j - 1) * p0) / j
            dp = n * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp
            x -= dx
            if abs(dx) < mp.mpf(10) ** (-mp.mp.dps - 2):
                break
        nodes.append((x, 2 / ((1 - x * x) * dp * dp)))
    return nodes


RULE = legendre_rule(20)


def panels(lo, hi, width):
    n = max(1, int(mp.ceil((hi - lo) / width)))
    h = (hi - lo) / n
    out = []
    for i in range(n):
        mid = lo + h * (i + mp.mpf(1) / 2)
        out += [(mid + h / 2 * x, h / 2 * c) for x, c in RULE]
    return out


def Phi(x):
    return mp.ncdf(x)


def log_bound(z, k):
    # log of k phi(z) Phi(z)^(k-1), which bounds both integrands
    return mp.log(k) + mp.log(mp.npdf(z)) + (k - 1) * mp.log(Phi(z))


def z_low(k):
    zs = [mp.mpf(-40) + mp.mpf(i) / 8 for i in range(8 * 60)]
    top = max(log_bound(z, k) for z in zs)
    return next(z for z in zs if log_bound(z, k) > top - 140) - 1


def range_tails(k, fine=1):
    """W and 1 - W at the outer nodes, for k values."""
    width = (mp.mpf(1) if k < 100 else mp.mpf('0.5')) / fine
    lo = z_low(k)
    grid = panels(lo, mp.mpf(W_END) / 2 + 13, width)
    cached = [(z, c, mp.npdf(z), Phi(z), Phi(-z)) for z, c in grid]
    m = k - 1
    out = []
    for w, cw in panels(mp.mpf(0), mp.mpf(W_END), mp.mpf(1) / fine):
        lower = upper = mp.mpf(0)
        lo_u, hi_u = max(lo, w / 2 - 12), max(mp.mpf(14), w / 2 + 12)
        for z, c, dens, P, Qz in cached:
            if z > hi_u:
                break
            D = (Phi(-(z - w)) - Qz) if z - w > 0 else (P - Phi(z - w))
            if D <= 0:
                continue
            logD, logP = mp.log(D), mp.log(P)
            if z <= 14:
                lower += c * dens * mp.exp(m * logD)
            if z >= lo_u:
                upper += c * dens * mp.exp(m * logP) * -mp.expm1(m * (logD - logP))
        out.append((w, cw, k * lower, k * upper))
    return out


def tails(q, df, table):
    q = mp.mpf(q)
    a = mp.mpf(df) / 2
    base = mp.log(2) + a * mp.log(a) - mp.loggamma(a)
    lower = mp.gammainc(a, a * (W_END / q) ** 2, mp.inf, regularized=True)
    upper = mp.mpf(0)
    for w, cw, W, rest in table:
        s = w / q
        g = mp.exp(base + (df - 1) * mp.log(s) - a * s * s) / q
        lower += cw * g * W
        upper += cw * g * rest
    return lower, upper


def exact_two(q, df):
    # 2 P(T > q / sqrt(2)), T of Student's t with df degrees of freedom
    t = mp.mpf(q) / mp.sqrt(2)
    x = df / (df + t * t)
    upper = mp.betainc(mp.mpf(df) / 2, mp.mpf(1) / 2, 0, x, regularized=True)
    return 1 - upper, upper


MEANS = [3, 5, 12, 300, 5000, 32766]
SCAN = sorted({round(10 ** (1 + i / 4), 6) for i in range(21)} | {200, 500, 3000})
POINTS = {
    # df: qs
    1: SCAN,
    2: SCAN,
    3: [q for q in SCAN if q <= 1e5],
    4: [q for q in SCAN if q <= 1e5],
    6: [q for q in SCAN if q <= 1e4],
    10: [q for q in SCAN if q <= 1e3],
    20: [30, 40, 47, 55],
    23: [30, 40, 47, 55],
    26: [30, 40, 47, 55],
}


# At 20 to 50 df and small q, where 1 - W cuts the weight off on the right of its peak, of panels
# half as wide, for g is narrower there.
MIDDLE = {df: [5, 5.5, 6, 6.5] for df in (20, 25, 30, 50)}
JOBS = [(k, 1, POINTS) for k in MEANS] + [(32766, 2, MIDDLE)]


def rows_for(job):
    k, fine, points = job
    table = range_tails(k, fine)
    rows = []
    for df, qs in points.items():
        for q in qs:
            lower, upper = tails(q, df, table)
            rows.append("%s %d %d %s %s" % (mp.nstr(mp.mpf(q), 17), df, k,
                                            mp.nstr(lower, 20), mp.nstr(upper, 20)))
    return rows


if __name__ == "__main__":
    if "--check" in sys.argv:
        k2 = range_tails(2)
        for df, qs in POINTS.items():
            for q in qs:
                (l, u), (el, eu) = tails(q, df, k2), exact_two(q, df)
                print(q, df, mp.nstr(l - el, 5), mp.nstr(u / eu - 1, 5))
        sys.exit()
    with Pool(3) as pool:
        for rows in pool.map(rows_for, JOBS):
            print("\n".join(rows))
