// The repertoire is complete, and its calls succeed on ordinary data.
#include "language/directives.h"
#include "language/vocabulary.h"
#include "system/rehearsal.h"

namespace durvomat {
namespace {

// Joins all calls into one text and searches it for each word of the language's own tables, so a
// word added there fails here until a call uses it. The space and newline around each call give
// its first and last words a neighbour to match.
TEST(Repertoire, NamesAllThatTheLanguageKnows) {
  std::string all;
  for (const chapter& c : repertoire()) {
    for (const std::string& lines : c.calls) all += ' ' + lines + '\n';
  }
  for (const std::string line : last_words) all += line + '\n';

  // Tries each pair of neighbours, so that a longer name does not count for a shorter one: bpreg(
  // does not cover preg.
  const auto expect_one_of = [&](const char* before, std::string_view word, const char* after) {
    bool found = false;
    for (const char b : std::string_view(before)) {
      for (const char a : std::string_view(after)) {
        found |= all.find(b + std::string(word) + a) != all.npos;
      }
    }
    EXPECT_TRUE(found) << word << " is not in the repertoire";
  };
  for (const keyword_row& row : let_keywords()) expect_one_of(" (\n", row.name, "(");
  for (const std::string_view name : cmd_directive_names()) expect_one_of("%", name, " \n");
  for (const constant_row& row : let_constants()) expect_one_of(" (", row.text, ",;)");
  for (const auto& row : let_prefix_operators()) expect_one_of("(", row.text, "$");
  for (const auto& row : let_infix_operators()) expect_one_of(" )", row.text, " ");
  for (const auto& row : let_postfix_operators()) expect_one_of("]", row.text, " ");
}

using OrdinaryData = rehearsal;

// The data are made once for the chapter, so a call that changed them would also disturb those
// after it.
TEST_P(OrdinaryData, Succeeds) {
  set_ordinary_data();
  for (const std::string& lines : GetParam().calls) {
    SCOPED_TRACE(lines);
    tidy_up();
    const outcome got = perform(lines);
    EXPECT_EQ(got.status, success);
    expect_data_unchanged();
  }
}

INSTANTIATE_FOR_EVERY_CHAPTER(OrdinaryData);

using LastWords = engine_test;

TEST_F(LastWords, EndTheProcessAndTellOfAFileThatIsIncomplete) {
  run("%device type=1 file=plot.ps");
  // A call first empties its results; the second write is the plot's.
  for (const char* line : last_words) {
    EXPECT_EXIT(call(line), testing::ExitedWithCode(EXIT_SUCCESS), "");
    // The fault is set within the statement, which runs in a child process, so the parent's
    // sys_faults stay as they were.
    EXPECT_EXIT((sys_faults.failing_write = 2, call(line)), testing::ExitedWithCode(EXIT_FAILURE),
                "");
  }
}

}  // namespace
}  // namespace durvomat
