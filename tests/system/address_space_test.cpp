// Paging as it happens in earnest: under a limit that the operating system sets.
#include "support/engine_test.h"

namespace durvomat {
namespace {

TEST(AddressSpace, Of100MegabytesHolds190MegabytesOfCells) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer needs more address space than that for itself";
#endif
  // 15 arrays of 32700 x 97 cells of 4 bytes. No two columns are alike, and all cells are exact.
  constexpr int arrays = 15;
  const auto name = [](int k) { return "$a" + std::to_string(k); };
  const auto cells = [](int k) {
    return "((1;;32700) + 10000 * ((1,,97) + " + std::to_string(97 * k) + "))";
  };
  std::string script = "%screen\n";
  for (int k = 0; k < arrays; ++k) script += name(k) + " := " + cells(k) + '\n';
  script += "$right := 0\n";
  for (int k = 0; k < arrays; ++k) {
    script += "$right := $right + count(whole(" + name(k) + " - " + cells(k) + " == 0)) / 32700\n";
  }
  // Then scalar statements, while the columns are paged: the sum of 1 to 3000.
  script += "$sum := 0\n%do $i 1;;3000\n$sum := $sum + $i\n%enddo\n$sum + 0\n";
  write_file("script.txt", script + "$right * 1000\n");

  const shell_result ran =
      run_shell("ulimit -v 100000 && '" + built_path("bin/nurel") + "' < script.txt");
  EXPECT_EQ(ran.exit_status, 0);
  EXPECT_THAT(ran.output, HasSubstr(std::to_string(arrays * 97 * 1000)));
  EXPECT_THAT(ran.output, HasSubstr("4501500"));
}

// A limit on the size of files stops the paging file, as a full disk does. The failed statements
// give back all that they took, and after `%delete *` the engine is as good as new.
TEST(AddressSpace, AndAFileSizeLimitFailTheStatementAndNothingAfterIt) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer needs more address space than that for itself";
#endif
  write_file("script.txt",
             "%screen\n'a text'\n$keep := 1;;5\n$a := (1;;32700) * (1,,800)\n'after'\n"
             "$b := (1;;32700) * (1,,800)\n$keep[5] + 1\n%delete *\n$m := 1;;3\n$m[3] * 3\n");
  // 2048 blocks of 512 bytes (dash) or 1024 (bash): 105 MB of cells go far beyond either.
  const shell_result ran = run_shell("ulimit -v 100000 && ulimit -f 2048 && '" +
                                     built_path("bin/nurel") + "' < script.txt");
  EXPECT_EQ(ran.exit_status, 0);
  EXPECT_THAT(ran.output, testing::ContainsRegex("Write error: .*\n.* after\n"
                                                 ".*Write error: .*\n.* 6\n.* 9\n"));
}

}  // namespace
}  // namespace durvomat
