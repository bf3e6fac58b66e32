// A fuzz target defines fuzz_one; libFuzzer or replay.cpp calls it with input after input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

void fuzz_one(std::string_view input);

// Anything else is a finding.
inline void require(bool sound, const char* finding) {
  if (sound) return;
  std::fprintf(stderr, "Finding: %s\n", finding);
  std::abort();
}
