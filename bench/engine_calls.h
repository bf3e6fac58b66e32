// What the benchmarks share: a call of the engine that must succeed, and a folder of their own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "durvomat.h"

namespace bench {

// The time of a line that fails would mean nothing.
inline void run_line(const std::string& line) {
  const std::unique_ptr<char, void (*)(void*)> status(CallStatEngine(line.c_str()), std::free);
  if (status && status.get() == std::string("|SUCC|0|!")) return;
  std::fprintf(stderr, "%s\n%s\n", line.c_str(), status ? status.get() : "no memory");
  std::exit(EXIT_FAILURE);
}

// Runs the registered benchmarks in a new temporary folder, which it then removes.
inline int run_in_own_folder() {
  namespace fs = std::filesystem;
  std::string folder = fs::temp_directory_path() / "durvomat-bench-XXXXXX";
  if (!mkdtemp(folder.data())) return EXIT_FAILURE;
  fs::current_path(folder);
  benchmark::RunSpecifiedBenchmarks();
  fs::remove_all(folder);
  return EXIT_SUCCESS;
}

}  // namespace bench
