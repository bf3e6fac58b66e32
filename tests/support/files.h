// Whole files as texts, for tests.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The bytes of a file; a file that cannot be read fails the test.
std::string read_file(const std::string& path);

void write_file(const std::string& path, std::string_view bytes);

bool file_exists(const std::string& path);

// The full path of a file of the source tree: source_path("tests/data/iris.dat").
std::string source_path(std::string_view relative);

// Named figures, "name value" a line, of a file of the source tree; a name that the file lacks
// fails the test when it is looked up with figure_of.
std::map<std::string, double> read_figures(std::string_view relative);
double figure_of(const std::map<std::string, double>& figures, const std::string& name);

// The u(i) of tests/data/command_pvalues.R, uniform on (0, 1), from which the tests make the data
// of the figures that script writes.
double command_pvalues_u(double i);

// The full path of something that the build made: built_path("bin/nurel").
std::string built_path(std::string_view relative);

struct shell_result {
  int exit_status;
  std::string output;  // standard output and standard error
};

// Runs a shell command in the test's folder.
shell_result run_shell(const std::string& command);
