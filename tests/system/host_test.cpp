// What a host sees of the libraries and a user of the console program.
#include <signal.h>

#include <cfenv>
#include <cstdlib>

#include "durvomat.h"
#include "store/memory.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Host = engine_test;
using Console = engine_test;

// Copies the status and frees the original, which belongs to the caller of the entry. Use it just
// once on each pointer.
std::string taken(char* status) {
  const std::string text = status;
  std::free(status);
  return text;
}

TEST_F(Host, TheLibrariesExportThreeSymbolsAndRunNothingWhenLoaded) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers add symbols and initialisers of their own";
#endif
  const std::string libraries =
      built_path("lib/libdurvomat.so ") + built_path("lib/libHobrantix.so");
  // Given two libraries, nm heads each list with the library's path. The paths start with a slash,
  // so grep drops them and the blank lines and leaves the symbols.
  EXPECT_EQ(run_shell("nm -D --defined-only -j " + libraries + " | grep '^[A-Za-z_]'").output,
            "CallStatEngine\nCallStatEngineFromVCAppln\nLppasscmd\n");
  // _GLOBAL__sub_I begins the names that GCC gives to the functions that run a source file's
  // static initialisers. No such name means that no global object needs code at load time.
  EXPECT_EQ(run_shell("nm " + libraries + " | grep _GLOBAL__sub_I").output, "");
  // The second grep removes the C and C++ runtime libraries, so any line left over names a further
  // library that a host would have to supply.
  EXPECT_EQ(
      run_shell("readelf -d " + libraries +
                " | grep NEEDED | grep -v 'libstdc++\\|libm\\.\\|libgcc_s\\|libc\\.\\|ld-linux'")
          .output,
      "");
}

TEST_F(Host, TheExampleHostRuns) {
  const shell_result host = run_shell(built_path("examples/host"));
  EXPECT_EQ(host.exit_status, 0);
  EXPECT_THAT(host.output, HasSubstr(" 55\n"));
  EXPECT_THAT(host.output, HasSubstr("|FAIL|14|"));
}

TEST_F(Host, BuildsAgainstTheInstalledTree) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "an ordinary host cannot load an instrumented library";
#endif
  // Installs into the test's own folder and builds the example against that tree. The steps are
  // joined by &&, so a status of 0 means that every one of them succeeded, and the output is shown
  // if one did not.
  const shell_result host =
      run_shell("cmake --install " + built_path("") +
                " --prefix $PWD/usr && cmake -G Ninja -B host-build -S " + source_path("examples") +
                " -DCMAKE_PREFIX_PATH=$PWD/usr && cmake --build host-build && host-build/host");
  EXPECT_EQ(host.exit_status, 0) << host.output;
  EXPECT_THAT(host.output, HasSubstr(" 55\n"));
  EXPECT_TRUE(file_exists("usr/lib/libHobrantix.so") && file_exists("usr/include/hobrantix.h"));
  EXPECT_THAT(run_shell("printf 'help\\npercent\\n' | usr/bin/nurel").output,
              HasSubstr("Returns chosen percentiles of columns."));
}

TEST_F(Host, TheSecondEntryAnnouncesItsSteps) {
  // The steps go to the standard output of this very process, not into the status, so they have to
  // be captured here.
  testing::internal::CaptureStdout();
  EXPECT_EQ(taken(CallStatEngineFromVCAppln("$a := 1")), success);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Nurel engine: before passcmd\nNurel engine: $a := 1\nNurel engine: after passcmd\n"
            "Nurel engine: |SUCC|0|!\nNurel engine: after SysAllocString\n");
}

TEST_F(Host, AnyTextGetsAStatus) {
  // A null pointer counts as an empty command. The longest text accepted has 4095 characters; one
  // more gives error 16.
  EXPECT_EQ(taken(CallStatEngine(nullptr)), success);
  EXPECT_EQ(call(std::string(4095, ' ')), success);
  EXPECT_EQ(error_of(std::string(4096, ' ')), 16);
  // Each warning takes 47 characters, so the status holds 4700 before the failure is added. All of
  // them must arrive, in order, with the failure last.
  std::string lines, warnings;
  for (int n = 0; n < 100; ++n) {
    lines += "%%\n";
    warnings += "|WARN|300|System command (%%) not implemented|!";
  }
  write_file("noisy.cmd", lines + "$x");
  EXPECT_EQ(call("include noisy"), warnings + "|FAIL|14|Internal variable $x does not exist|!");
}

TEST_F(Host, ItsFloatingPointSettingsNeitherMatterNorChange) {
  // With rounding towards minus infinity, 0.1 could come out with a different last digit. The
  // engine has to print it as usual and hand the host's mode back.
  std::fesetround(FE_DOWNWARD);
  const std::string printed = run("0.1");
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  EXPECT_EQ(printed, " 0.1\n");
}

TEST_F(Host, MemoryStaysFlatAndBlocksMayBeLong) {
  std::string lines = "if 1\n";
  for (int n = 0; n < 20000; ++n) lines += "$n := $n + 1\n";
  write_file("long.cmd", lines + "endif");
  // The last line runs the increment once before memory is measured, so that anything kept after a
  // first run is already in the baseline.
  run("$n := 0\ninclude long\n$n := $n + 1");
  const std::int64_t before = mem_bytes_in_use();
  for (int n = 0; n < 999; ++n) call("$n := $n + 1");
  EXPECT_EQ(mem_bytes_in_use(), before);
  // 20000 from the included block, 1 after it and 999 from the loop.
  EXPECT_EQ(scalar("$n"), 21000);
}

// The typed lines come from a file, so the session ends at the end of that file even without a
// command to quit.
shell_result nurel(const std::string& arguments, const std::string& typed = "") {
  write_file("typed.txt", typed);
  return run_shell(built_path("bin/nurel ") + arguments + " < typed.txt");
}

TEST_F(Console, PromptsRunsSettingsAndGoesOnAfterAFailure) {
  // The settings leave a `do` block open, and the first typed lines complete it. That shows that
  // both sources feed one stream of lines.
  write_file("nurelini.set", "%screen\ndo $i 1;2\n");
  write_file("results.out", "earlier\n");
  // The 600 digits exceed the length of an input line; the session must report that and read the
  // next line as a fresh one. After `data $d`, the 7 is a value and `%d` ends the data.
  const shell_result session =
      nurel("", "$i\nenddo\n$x\n" + std::string(600, '1') + "\ndata $d\n7\n%d\n$d\n");
  EXPECT_EQ(session.exit_status, 0);
  // Lines of the settings file are echoed after the prompt, typed ones are not. A '>' stands
  // before the prompt while the block is open.
  EXPECT_EQ(session.output,
            "\x10 %screen\n\x10 do $i 1;2\n>\x10 >\x10  1\n 2\n"
            "\x10 Internal variable $x does not exist\n\x10 Input line was too long\n"
            "\x10 data\x10 data\x10 \x10  7\n\x10 \n");
  // Results are added to the end of an existing file, and error messages do not go there.
  EXPECT_EQ(results(), "earlier\n 1\n 2\n 7\n");
}

TEST_F(Console, TakesOptionsAndACommandFile) {
  write_file("job", "decimal 12\n$e, '2001/02/03'\n");
  nurel("-P -d2 -l -b40 job");
  // The job's own `decimal 12` decides: e is printed with 12 decimals.
  EXPECT_EQ(results(), " 2.718281828459 2001/02/03\n");
  EXPECT_THAT(nurel("job -x").output, testing::StartsWith("\nUsage: nurel [-p]"));
  const shell_result absent = nurel("nojob");
  EXPECT_EQ(absent.exit_status, 1);
  EXPECT_EQ(absent.output, "Error opening command file: nojob\n");
}

// Where the signal of a write past the limit would end the program, and every array with it.
TEST_F(Console, AWritePastTheFileSizeLimitIsError40) {
  write_file("typed.txt", "%screen\n$m := 7\nw := 1;;3000\n$m\n");
  // 4 blocks of 512 bytes (dash) or 1024 (bash), and w.dat takes 14 KB.
  const shell_result session =
      run_shell("ulimit -f 4 && " + built_path("bin/nurel") + " < typed.txt");
  // A status of 0 and the 7 printed after the failed write show that the program survived with its
  // variables. The part of w.dat already written must be gone.
  EXPECT_EQ(session.exit_status, 0);
  EXPECT_THAT(session.output, HasSubstr("Write error: "));
  EXPECT_THAT(session.output, HasSubstr(" 7\n"));
  EXPECT_FALSE(file_exists("w.dat"));

  // The library leaves the signal to its host.
  struct sigaction before {};
  struct sigaction after {};
  sigaction(SIGXFSZ, nullptr, &before);
  EXPECT_EQ(call("w := 1;;3000"), success);
  sigaction(SIGXFSZ, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(Console, TheDemonstrationRuns) {
  run_shell("cp " + source_path("examples/data/* ") + source_path("examples/demo.cmd ."));
  // `success` is the whole status, so even a warning would fail this.
  EXPECT_EQ(call("include demo"), success);
}

}  // namespace
}  // namespace durvomat
