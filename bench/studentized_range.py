#!/usr/bin/env python3
"""Times `prob` type 6 and R's ptukey on the same 32700 cells, at a few degrees of freedom.

    bench/studentized_range.py [--means K ...] [--df DF ...] [--cells N] [--inverse] [--library SO]

Run it from the project's root after the release build; it needs Rscript. Each figure is one run.
Above 25000 df R counts df as infinite, so that its time there is that of a single integral over
the range, which is far cheaper than the double one.
"""
import argparse, ctypes, os, random, subprocess, sys, tempfile, time
from pathlib import Path

CELLS, DEGREES = 32700, (3, 10, 100, 30000)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--means", type=int, nargs="+", default=[5])
    parser.add_argument("--df", type=int, nargs="+", default=list(DEGREES))
    parser.add_argument("--cells", type=int, help=f"default {CELLS}, or a tenth of that with --inverse")
    parser.add_argument("--inverse", action="store_true", help="quantiles of p in (0.01, 0.99)")
    parser.add_argument("--library", default="build/release/lib/libdurvomat.so")
    args = parser.parse_args()
    library = str(Path(args.library).resolve())
    cells = args.cells or (CELLS // 10 if args.inverse else CELLS)
    rng = random.Random(1)
    x = [rng.uniform(0.01, 0.99) if args.inverse else rng.uniform(0.5, 8) for _ in range(cells)]
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        Path("x.dat").write_text("".join(f"{v!r}\n" for v in x))
        call = ctypes.CDLL(library).CallStatEngine
        call.restype = ctypes.c_char_p
        for line in ["$x := x"]:
            if call(line.encode()) != b"|SUCC|0|!":
                sys.exit(f"{line} failed")
        for means in args.means:
            for df in args.df:
                line = f"$p := prob($x, type=6, df={df}, nsam={means}{', inverse=1' if args.inverse else ''})"
                start = time.perf_counter()
                status = call(line.encode())
                ours = time.perf_counter() - start
                if status != b"|SUCC|0|!":
                    sys.exit(f"{line} -> {status.decode('cp437')}")
                r = "qtukey" if args.inverse else "ptukey"
                script = (f'x <- scan("x.dat", quiet=TRUE); a <- Sys.time(); '
                          f'invisible(suppressWarnings({r}(x, {means}, {df}))); '
                          f'cat(as.numeric(Sys.time() - a, units="secs"))')
                peer = float(subprocess.check_output(["Rscript", "-e", script], text=True))
                print(f"means {means:4}  df {df:6}  {cells} cells  engine {ours:8.3f} s   "
                      f"R {peer:8.3f} s   ratio {ours / peer:7.2f}", flush=True)

if __name__ == "__main__":
    main()
