/*
 * Calls Lppasscmd on small problem files and checks its return code, the report at the given path
 * and the solution in x.dat in the working directory. It returns 10 for an unusable input, 20 for
 * the report and 3 for x.dat, and 0 even without an optimum. Malformed input ends the process
 * instead.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "hobrantix.h"
#include "lp/solver_test.h"

namespace hobrantix {
namespace {

namespace fs = std::filesystem;

TEST(Library, ExportsOneFunction) {
  const std::string library = built_path("lib/libHobrantix.so");
  // Only defined dynamic symbols are listed, so a helper left visible would add a line and fail
  // the test.
  EXPECT_EQ(run_shell("nm -D --defined-only -j " + library).output, "Lppasscmd\n");
}

// The figures agree with glpsol 5.0 --ranges.
TEST(Library, SolvesTheExampleAsTheManualShowsIt) {
  // RTLD_NOW resolves all functions at once, so an unresolved one fails here and not during the
  // solve.
  void* library = dlopen(built_path("lib/libHobrantix.so").c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto solve = reinterpret_cast<decltype(&Lppasscmd)>(dlsym(library, "Lppasscmd"));
  const std::string example = source_path("examples/bakery.lp");
  ASSERT_EQ(solve(example.c_str(), "a report with a long name"), 0);
  dlclose(library);

  EXPECT_EQ(read_file("x.dat"), "      42.000      16.000       0.000");
  const std::string manual = read_file(source_path("docs/solver.md"));
  EXPECT_THAT(manual, HasSubstr(read_file(example)));
  std::istringstream report(read_file("a report with a long name"));
  // Trailing blanks are cut. For a line of blanks npos + 1 wraps to 0, leaving an empty string
  // that matches.
  for (std::string line; std::getline(report, line);) {
    EXPECT_THAT(manual, HasSubstr(line.substr(0, line.find_last_not_of(' ') + 1)));
  }
}

TEST(Export, EmptiesTheSolutionFileWhenThereIsNoOptimum) {
  write_file("in", "/ MAX 1 1 / 1 1 / 1 G 1 / 1 1 1 /");
  write_file("x.dat", "old");
  EXPECT_EQ(Lppasscmd("in", "out"), 0);
  EXPECT_EQ(read_file("x.dat"), "");
}

TEST(Export, ReportsFilesThatCannotBeUsed) {
  write_file("in", small_problem);
  for (const char* input : {"missing", ".", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(Lppasscmd(input, "out"), 10);
  }
  for (const char* results : {"missing/out", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(Lppasscmd("in", results), 20);
  }
  // A failed call must leave neither output behind.
  EXPECT_FALSE(file_exists("out") || file_exists("x.dat"));

  fs::create_directory("x.dat");
  EXPECT_EQ(Lppasscmd("in", "out"), 3);
}

TEST(Export, ReportsAFullDisk) {
  // This device opens normally and fails only on writing, so success at opening is not enough.
  write_file("in", small_problem);
  EXPECT_EQ(Lppasscmd("in", "/dev/full"), 20);
  fs::remove("x.dat");
  fs::create_symlink("/dev/full", "x.dat");
  EXPECT_EQ(Lppasscmd("in", "out"), 3);
}

TEST(Export, NeverWritesOverItsInput) {
  write_file("x.dat", small_problem);
  // The two spellings differ but name one file, so comparing path texts would miss it.
  EXPECT_EQ(Lppasscmd("x.dat", "./x.dat"), 20);
  EXPECT_EQ(Lppasscmd("x.dat", "out"), 3);
  EXPECT_EQ(read_file("x.dat"), small_problem);

  fs::rename("x.dat", "in");
  EXPECT_EQ(Lppasscmd("in", "x.dat"), 3);
}

TEST(Export, InputErrorEndsTheProcess) {
  write_file("in", "/ MAX 701 2 /");
  const auto call = [] {
    dup2(STDERR_FILENO, STDOUT_FILENO);  // which is where the message is looked for
    Lppasscmd("in", "out");
  };
  // The call runs in a child process, but the report it wrote stays on disk for the check below.
  EXPECT_EXIT(call(), testing::ExitedWithCode(3), "too big for this program");
  EXPECT_THAT(read_file("out"), EndsWith("ITRMAX = ^C^ 2109, ^C^ IRMAX = ^C^ 1.\n"));
}

}  // namespace
}  // namespace hobrantix
