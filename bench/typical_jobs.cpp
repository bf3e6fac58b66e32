// Times typical jobs on a tenth of the rows that an array can have, and on all of them. A job whose
// second time is much more than ten times its first grows faster than n log n.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_calls.h"

namespace {

using lines = std::vector<std::string>;

// The columns of $d: 1 a response, 2 to 11 its predictors ($x), 12 a 0 or 1, 13 a count, 14 a time,
// 15 its status, 16 one of 10 groups, 17 one of 4, 18 a unique key, 19 a cluster of 5 rows.
lines making_data(int rows) {
  return {
      "%delete *",
      "$n := " + std::to_string(rows),
      "$x := nrandom($n; 10, seed=1)",
      "$u := urandom($n; 6, seed=2)",
      "$effect := sum(rows($x)) / 10",
      "$d := $effect + nrandom($n, seed=3), $x",
      "$d := $d, (($u[?; 1] < 1 / (1 + exp(-$effect))) &: 1 | 0)",
      "$d := $d, modula(4 * $u[?; 2] * exp($effect))",
      "$d := $d, round(0.01 - 100 * ln($u[?; 3]) / exp($effect), 0.01), modula($u[?; 4] + 0.7)",
      "$d := $d, 1 + modula(10 * $u[?; 5]), 1 + modula(4 * $u[?; 6])",
      "$d := $d, srandom(1;;$n, seed=4), modula(((1;;$n) + 4) / 5)",
      "$keys := ($n;;1), $u[?; 1]",
      "copy := $d[?]",
      "%delete copy",
  };
}

struct job {
  const char* name;
  lines work;
};

std::vector<job> jobs() {
  const std::string x = "xcolumns=(2,,11)";
  return {
      {"read", {"rdimen(copy)", "%delete copy"}},
      {"write", {"written := $d[?]"}},
      {"save", {"%save saved $d", "%retrieve saved"}},
      {"print", {"$x"}},
      {"arithmetic", {"$r := $x*2 + $x*$x - sqrt(absolute($x))"}},
      {"loop", {"$r := 0", "%do $i 1;;$n", "$r := $r + $i*2", "%enddo"}},
      {"loop_if",
       {"$r := 0", "%do $i 1;;$n", "%if $i > $n / 2", "$r := $r + 1", "%else", "$r := $r - 1",
        "%endif", "%enddo"}},
      {"loop_while",
       {"$r := 0", "$k := 0", "%while $k < $n", "$k := $k + 1", "$r := $r + $k*2", "%endwhile"}},
      {"sort", {"$r := sort($d, key=(16,1))"}},
      {"unique", {"$r := unique($d, key=(18,17))"}},
      {"join", {"$r := join($d, $keys, from=18, to=1)"}},
      {"rank", {"$r := rank($x)"}},
      {"describe", {"describe($x, quartiles=1)"}},
      {"describe_by", {"describe($d, columns=1, by=19)"}},
      {"correlate", {"correlate($x)"}},
      {"kendall", {"correlate($x, column=(1,2,3), test=2)"}},
      {"tabulate", {"tabulate($d, ycolumns=16, xcolumns=17, chisquare=1)"}},
      {"anova", {"anova($x)"}},
      {"principal", {"principal($x)"}},
      {"discrim", {"discrim($d, column=(2,,11), group=17, class=1)"}},
      {"regress", {"regress($d, " + x + ")"}},
      {"lregr", {"lregr($d, ycolumn=12, " + x + ")"}},
      {"preg", {"preg($d, ycolumn=13, " + x + ")"}},
      {"gee", {"gee($d, ycolumn=12, gcolumn=19, link=1, " + x + ")"}},
      {"odreg", {"odreg($d, ycolumn=17, " + x + ")"}},
      {"coxreg", {"coxreg($d, ycolumn=14, status=15, " + x + ")"}},
      {"km", {"km($d, ycolumn=14, status=15, group=16)"}},
      {"arma", {"arma($d, ar=1, ma=1)"}},
      {"histogram", {"histogram($x)"}},
      {"hplot", {"%device type=1 file=plot.ps", "hplot($d)", "%device type=1"}},
  };
}

void run(const lines& work) {
  for (const std::string& line : work) bench::run_line(line);
}

void time_job(benchmark::State& state, const lines& work) {
  run(making_data(static_cast<int>(state.range(0))));
  for ([[maybe_unused]] auto pass : state) run(work);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  for (const job& j : jobs()) {
    benchmark::RegisterBenchmark(j.name, time_job, j.work)
        ->Arg(3270)
        ->Arg(32700)
        ->Unit(benchmark::kMillisecond);
  }

  return bench::run_in_own_folder();
}
