/*
 * Carries whole files, named figures and command output into strings for the tests, and puts the
 * source or build folder, fixed when the tests are compiled, in front of relative paths. A file
 * that cannot be opened or written records a failure but does not stop the test, so the caller
 * goes on with what came back.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  EXPECT_TRUE(out << bytes << std::flush) << "cannot write " << path;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string source_path(std::string_view relative) {
  return PROJECT_SOURCE_DIR "/" + std::string(relative);
}

std::map<std::string, double> read_figures(std::string_view relative) {
  std::ifstream in(source_path(relative));
  EXPECT_TRUE(in) << "cannot read " << relative;
  std::map<std::string, double> figures;
  std::string name;
  double value = 0;
  while (in >> name >> value) figures[name] = value;
  return figures;
}

double figure_of(const std::map<std::string, double>& figures, const std::string& name) {
  const auto found = figures.find(name);
  EXPECT_NE(found, figures.end()) << "no figure " << name;
  return found == figures.end() ? 0 : found->second;
}

// For whole i from 0 the remainder lies in 0 to 10006, and the added half keeps the result off
// both 0 and 1: i = 1 gives 138.5 / 10007, about 0.0138.
double command_pvalues_u(double i) { return (std::fmod(i * i * 7 + i * 131, 10007) + 0.5) / 10007; }

std::string built_path(std::string_view relative) {
  return PROJECT_BINARY_DIR "/" + std::string(relative);
}

shell_result run_shell(const std::string& command) {
  // The parentheses make the redirection cover every part of a compound command such as `a && b`.
  std::FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!pipe) return {-1, "cannot start a shell"};
  std::string output;
  for (int c; (c = std::getc(pipe)) != EOF;) output += static_cast<char>(c);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
