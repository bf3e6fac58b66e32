// Runs the examples of the manual: the blocks marked `nurel`, page by page, in order.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/engine_test.h"

namespace durvomat {
namespace {

namespace fs = std::filesystem;

std::string examples_of(const std::string& page) {
  std::istringstream lines(read_file(source_path("docs/" + page)));
  std::string examples;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) {
      inside = line == "```nurel";
    } else if (inside) {
      examples += line + '\n';
    }
  }
  return examples;
}

std::vector<std::string> pages() {
  std::vector<std::string> found;
  for (const fs::path& path : fs::recursive_directory_iterator(source_path("docs"))) {
    if (path.extension() == ".md") found.push_back(path.lexically_relative(source_path("docs")));
  }
  std::ranges::sort(found);
  std::erase_if(found, [](const std::string& page) { return examples_of(page).empty(); });
  return found;
}

class Manual : public engine_test, public testing::WithParamInterface<std::string> {};

TEST_P(Manual, ExamplesRun) {
  fs::copy(source_path("examples/data"), ".");
  write_file("examples.cmd", examples_of(GetParam()));
  const std::string status = call("%include examples");
  EXPECT_THAT(status, Not(HasSubstr("FAIL")));
}

INSTANTIATE_TEST_SUITE_P(Page, Manual, testing::ValuesIn(pages()), [](const auto& page) {
  std::string name = fs::path(page.param).replace_extension();
  std::ranges::replace_if(
      name, [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
});

}  // namespace
}  // namespace durvomat
