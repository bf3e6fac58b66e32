// Times prob on a full column, 32700 cells, of each distribution, forward and inverse. The
// probabilities are (i - 1/2) / 32700; the points given to a tail are the quantiles of those, so
// that both directions see the cells that a user would. prob_cells.R times R on the same cells.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine_calls.h"

namespace {

struct distribution {
  const char* name;
  const char* qualifiers;
  const char* points;  // what the forward direction is given, from the probabilities $p
};

constexpr distribution distributions[] = {
    {"normal", "type=0", "prob($p, type=0, inverse=1)"},
    {"t", "type=1, df1=10", "prob($p, type=1, df1=10, inverse=1)"},
    {"chi_square", "type=2, df1=10", "prob($p, type=2, df1=10, inverse=1)"},
    {"f", "type=3, df1=5, df2=20", "prob($p, type=3, df1=5, df2=20, inverse=1)"},
    {"poisson", "type=4, mean=10", "prob($p, type=4, mean=10, inverse=1)"},
    {"binomial", "type=5, n=100, prob=0.3", "modula(100 * $p)"},
    {"studentized_range", "type=6, df=10, nsam=5", "0.5 + 10 * $p"},
    {"t_df100", "type=1, df1=100", "prob($p, type=1, df1=100, inverse=1)"},
    {"t_df30000", "type=1, df1=30000", "prob($p, type=1, df1=30000, inverse=1)"},
    {"f_10_1000", "type=3, df1=10, df2=1000", "prob($p, type=3, df1=10, df2=1000, inverse=1)"},
    {"f_1000_1000", "type=3, df1=1000, df2=1000",
     "prob($p, type=3, df1=1000, df2=1000, inverse=1)"},
    {"binomial_n10000", "type=5, n=10000, prob=0.3", "modula(3000 + 200 * ($p - 0.5))"},
    {"chi_square_100", "type=2, df1=100", "prob($p, type=2, df1=100, inverse=1)"},
    {"chi_square_1000", "type=2, df1=1000", "prob($p, type=2, df1=1000, inverse=1)"},
    {"poisson_100", "type=4, mean=100", "prob($p, type=4, mean=100, inverse=1)"},
    {"poisson_1000", "type=4, mean=1000", "prob($p, type=4, mean=1000, inverse=1)"},
};

void time_line(benchmark::State& state, const std::string& set_up, const std::string& line) {
  bench::run_line("%delete *");
  bench::run_line("$p := ((1;;32700) - 0.5) / 32700");
  bench::run_line(set_up);
  for ([[maybe_unused]] auto pass : state) bench::run_line(line);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  for (const distribution& d : distributions) {
    const std::string qualifiers = d.qualifiers;
    benchmark::RegisterBenchmark((std::string(d.name) + "/forward").c_str(), time_line,
                                 std::string("$x := ") + d.points,
                                 "$z := prob($x, " + qualifiers + ")")
        ->Unit(benchmark::kMillisecond);
    if (qualifiers.find("type=5") != std::string::npos) continue;  // no inverse binomial
    benchmark::RegisterBenchmark((std::string(d.name) + "/inverse").c_str(), time_line, "$x := $p",
                                 "$z := prob($p, " + qualifiers + ", inverse=1)")
        ->Unit(benchmark::kMillisecond);
  }

  return bench::run_in_own_folder();
}
