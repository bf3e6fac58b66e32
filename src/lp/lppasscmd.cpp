// The export: the files, the status codes, and the end of the process on an input error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "hobrantix.h"
#include "lp/run.h"

namespace hobrantix {
namespace {

enum class call_status {
  processed = 0,
  solution_not_written = 3,
  input_not_read = 10,
  results_not_written = 20,
};

constexpr int input_error_exit_status = 3;
constexpr char solution_file[] = "x.dat";

constinit lp_state library_state{};

struct file_closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

file_ptr open_file(const char* name, const char* mode) {
  return file_ptr(name ? std::fopen(name, mode) : nullptr);
}

// Closes an output file, and tells whether all that was written to it arrived.
bool close_output(file_ptr file) {
  const bool failed = std::ferror(file.get()) != 0;
  return std::fclose(file.release()) == 0 && !failed;
}

std::optional<std::string> read_whole_file(const char* name) try {
  const file_ptr file = open_file(name, "r");
  if (!file) return std::nullopt;
  std::string text;
  char block[BUFSIZ];
  while (const std::size_t count = std::fread(block, 1, sizeof block, file.get())) {
    text.append(block, count);
  }
  if (std::ferror(file.get())) return std::nullopt;
  return text;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

bool is_same_file(const char* a, const char* b) {
  std::error_code ignored;  // a file that does not exist is no other file
  return a && b && std::filesystem::equivalent(a, b, ignored);
}

call_status process_files(const char* input_file, const char* results_file) {
  const std::optional<std::string> input = read_whole_file(input_file);
  if (!input) return call_status::input_not_read;

  // Opening an output empties it, which must not cost the user the problem or the report.
  if (is_same_file(results_file, input_file)) return call_status::results_not_written;
  file_ptr results = open_file(results_file, "w");
  if (!results) return call_status::results_not_written;

  if (is_same_file(solution_file, input_file) || is_same_file(solution_file, results_file)) {
    return call_status::solution_not_written;
  }
  file_ptr solution = open_file(solution_file, "w");
  if (!solution) return call_status::solution_not_written;

  lp_run(library_state, *input, {{stdout}, {results.get()}, {solution.get()}});
  std::fflush(stdout);

  if (!close_output(std::move(results))) return call_status::results_not_written;
  if (!close_output(std::move(solution))) return call_status::solution_not_written;
  return call_status::processed;
}

}  // namespace
}  // namespace hobrantix

int Lppasscmd(const char* input_file, const char* results_file) {
  using namespace hobrantix;
  try {
    return static_cast<int>(process_files(input_file, results_file));
  } catch (const input_error& error) {
    std::fputs(error.what(), stdout);
  } catch (const std::bad_alloc&) {  // not even a line of the report could be put together
    return static_cast<int>(call_status::results_not_written);
  }
  std::exit(input_error_exit_status);
}
