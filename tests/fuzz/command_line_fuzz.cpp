// The input is lines for the engine. They find a plot device open, and those data files of the
// manual and of tests/fuzz/data that they name.
#include <algorithm>
#include <map>
#include <sstream>

#include "fuzz/file_bytes.h"
#include "fuzz/sandbox.h"
#include "platform/ascii.h"
#include "store/parse.h"

namespace durvomat {
namespace {

namespace fs = std::filesystem;

// Files are keyed by bare name, and of two with the same name the one from tests/fuzz/data, read
// second, remains.
std::map<fs::path, std::string> read_data_files() {
  std::map<fs::path, std::string> files;
  for (const char* folder : {"examples/data", "tests/fuzz/data"}) {
    for (const fs::path& path : fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / folder)) {
      files[path.filename()] = file_bytes(path);
    }
  }
  return files;
}

void provide_data(const sandbox& engine, std::string_view input) {
  // The folders are read once per process; later inputs take the bytes from memory.
  static const std::map<fs::path, std::string> files = read_data_files();
  for (const auto& [name, bytes] : files) {
    // The stem may occur anywhere in the input, even inside a longer word. It is matched with
    // case.
    if (input.find(name.stem().native()) != input.npos) engine.write(name, bytes);
  }
}

// Whether the first word could be short for a directive that ends the process.
bool may_exit(std::string_view line) {
  const auto start = std::ranges::find_if(line, is_letter);
  const std::string word = to_lower({start, std::find_if_not(start, line.end(), is_letter)});
  const auto is_meant = [&](std::string_view name) { return name.starts_with(word); };
  // "%ex" gives the word "ex", which begins "exit", so the line is skipped; so is one whose first
  // word is just "e". A line without letters gives an empty word, which begins every name and must
  // be let through.
  return !word.empty() && (is_meant("exit") || is_meant("quit") || is_meant("stop"));
}

bool has_word(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; (at = text.find(word, at)) != text.npos; ++at) {
    // Only letters extend a word: "-inf" holds "inf", but "information" does not. At position 0,
    // at - 1 wraps round, so char_at has to accept an index outside the text.
    if (!is_letter(char_at(text, at - 1)) && !is_letter(char_at(text, at + word.size())))
      return true;
  }
  return false;
}

void check_printed_figures(std::string_view input) {
  const std::string printed = file_bytes("results.out");
  for (const std::string_view word : {"nan", "inf"}) {
    // A word that the input itself contains may simply be echoed, so it is no finding.
    require(!has_word(printed, word) || input.find(word) != input.npos,
            "a NaN or an infinity is printed");
  }
}

}  // namespace
}  // namespace durvomat

void fuzz_one(std::string_view input) {
  using namespace durvomat;
  // The sandbox must come first, because it changes the current folder that the files below are
  // written to. Its destructor also resets the setting made next.
  const sandbox engine;
  val_settings.double_precision = input.starts_with(' ');
  provide_data(engine, input);
  engine.run("%device file=plot");
  std::istringstream lines{std::string(input)};
  for (std::string line; std::getline(lines, line);) {
    // A directive that ends the process would end the fuzzing with it.
    if (may_exit(line)) continue;
    engine.run(line);
    // Checking after every line makes the abort follow the line that printed the figure.
    check_printed_figures(input);
  }
}
