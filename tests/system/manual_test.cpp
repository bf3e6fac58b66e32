// The manual: its links, its help topics and its examples. The blocks marked `nurel` are run, page
// by page, in order; those marked `output` must be among what they print.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "language/commands.h"
#include "platform/ascii.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

namespace fs = std::filesystem;

// The fenced blocks of one kind on a page, such as "nurel".
std::vector<std::string> blocks_of(const std::string& page, const std::string& kind) {
  std::istringstream lines(read_file(source_path("docs/" + page)));
  std::vector<std::string> blocks;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) {
      // A closing fence is bare and never equals the opening one, so the same comparison ends a
      // block. A fence of another kind also leaves `inside` false, and its lines are skipped.
      inside = line == "```" + kind;
      if (inside) blocks.emplace_back();
    } else if (inside) {
      blocks.back() += line + '\n';
    }
  }
  return blocks;
}

std::vector<std::string> pages() {
  std::vector<std::string> found;
  for (const fs::path& path : fs::recursive_directory_iterator(source_path("docs"))) {
    if (path.extension() == ".md") found.push_back(path.lexically_relative(source_path("docs")));
  }
  // A directory is listed in no particular order; sorting keeps the order of the tests the same on
  // every machine.
  std::ranges::sort(found);
  return found;
}

std::vector<std::string> pages_with_examples() {
  std::vector<std::string> found = pages();
  // A page without `nurel` blocks has nothing to run and would only make an empty test.
  std::erase_if(found, [](const std::string& page) { return blocks_of(page, "nurel").empty(); });
  return found;
}

// Without blanks, and without the lines and blocks that the pages have in another encoding.
std::string visible_ascii(std::string text) {
  // Drops blanks, line ends and every byte above '~', so " 1.50\n" becomes "1.50" and differences
  // in column spacing do not matter. Taking the byte as unsigned puts those of multibyte
  // characters above '~'.
  std::erase_if(text, [](unsigned char c) { return c <= ' ' || c > '~'; });
  return text;
}

// Whether a link can find the heading: "## Best subsets" is "best-subsets".
bool has_anchor(const std::string& markdown, const std::string& anchor) {
  std::istringstream lines(markdown);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with('#')) continue;
    // The heading starts after the first blank, whatever its level. Only blanks and capitals are
    // changed; other characters must appear in the link as they stand.
    std::string name = line.substr(line.find(' ') + 1);
    for (char& c : name) c = c == ' ' ? '-' : to_lower(c);
    if (name == anchor) return true;
  }
  return false;
}

TEST(Links, LeadToFilesAndHeadings) {
  std::vector<std::string> sources = pages();
  // These paths are relative to docs, like those from pages(), so the same line below resolves
  // both.
  sources.insert(sources.end(), {"../README.md", "../ARCHITECTURE.md"});
  for (const std::string& page : sources) {
    const fs::path source = source_path("docs/" + page);
    const std::string text = read_file(source);
    for (auto at = text.find("]("); at != std::string::npos; at = text.find("](", at + 1)) {
      // For "[x](a.md#best-subsets)" this is "a.md#best-subsets", the text between "](" and the
      // next closing parenthesis.
      const std::string link = text.substr(at + 2, text.find(')', at) - at - 2);
      if (link.find("://") != std::string::npos) continue;
      const auto hash = link.find('#');
      // A link that starts with '#' points into its own page. Any other is relative to the folder
      // of the page that holds it; without a '#', substr takes the whole link.
      const fs::path target = hash == 0 ? source : source.parent_path() / link.substr(0, hash);
      // The file is tested first, so that read_file does not add a failure of its own for a
      // missing target. Headings are searched only when the link names one.
      EXPECT_TRUE(fs::exists(target) && (hash == std::string::npos ||
                                         has_anchor(read_file(target), link.substr(hash + 1))))
          << page << ": " << link;
    }
  }
}

TEST(Contents, ListEveryPageAndCommand) {
  const std::string contents = read_file(source_path("docs/README.md"));
  for (const std::string& page : pages()) {
    // The parentheses make the match exact: a link to "sub/a.md" does not count as one to "a.md".
    EXPECT_TRUE(page == "README.md" || contents.find("(" + page + ")") != std::string::npos)
        << page;
  }
  for (const command_row& command : cmd_commands()) {
    EXPECT_NE(contents.find("[" + std::string(command.name) + "]("), std::string::npos)
        << command.name;
  }
}

using HelpFile = engine_test;

TEST_F(HelpFile, HasATopicForEveryCommand) {
  // The help file is copied because each test starts in an empty folder.
  fs::copy(built_path("share/durvomat/nurel.cfg"), ".");
  for (const command_row& command : cmd_commands()) {
    const std::string name(command.name);
    // Asks for one topic and then leaves the help with q.
    type_in(name + "\nq\n");
    // A topic begins with its name underlined by as many hyphens, seven for "percent". This tells
    // a real topic from a mere mention of the name.
    EXPECT_THAT(squeezed(console_of("help")),
                HasSubstr("\n" + name + "\n" + std::string(name.size(), '-') + "\n"));
  }
}

class Manual : public engine_test, public testing::WithParamInterface<std::string> {};

TEST_P(Manual, ExamplesRunAndPrintWhatIsShown) {
  fs::copy(source_path("examples/data"), ".");
  std::string examples;
  // The blocks of a page run as one command file, so a later example can use what an earlier one
  // defined.
  for (const std::string& block : blocks_of(GetParam(), "nurel")) examples += block;
  write_file("examples.cmd", examples);
  // Only failures count here; an example may give a warning.
  EXPECT_THAT(call("%include examples"), Not(HasSubstr("FAIL")));
  for (const std::string& shown : blocks_of(GetParam(), "output")) {
    // Each block is sought in the whole of the results, so this does not check that the outputs
    // come in the order of the page.
    EXPECT_THAT(visible_ascii(results()), HasSubstr(visible_ascii(shown)));
  }
}

INSTANTIATE_TEST_SUITE_P(Page, Manual, testing::ValuesIn(pages_with_examples()),
                         [](const auto& page) {
                           // Test names may hold only letters, digits and underscores, so
                           // "a/b-c.md" becomes "a_b_c". Two pages that differ only in such
                           // characters would get the same name, which GoogleTest refuses.
                           std::string name = fs::path(page.param).replace_extension();
                           std::ranges::replace_if(
                               name, [](unsigned char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace durvomat
