/*
 * Runs command lines through the engine and checks blocks, directives and include files by their
 * results, console text, error numbers and the files left behind. A line inside an open block is
 * only stored, and the block runs when its closing line arrives, so many tests first open a block
 * and then look at what the closing line does. The lines of a test share one engine: arrays,
 * settings and open blocks carry over from one call to the next. Faults and interrupts are
 * injected through global variables that are set just before the line they should hit.
 */
#include <filesystem>

#include "platform/faults.h"
#include "runtime/output.h"
#include "store/array.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

using namespace std::string_literals;
using Block = engine_test;
using Directive = engine_test;

// The three lines that fail while the block is open are dropped, and `enddo` then runs the body
// with `$i` alone in it. Each row is one turn, and the variable keeps the last row afterwards; an
// empty array gives no turn.
TEST_F(Block, RunsWhenItsLastLineArrives) {
  EXPECT_EQ(run("do $i (1,10);(2,20);(3,30)\n$i"), "");
  EXPECT_EQ(error_of("1 +"), 5);
  EXPECT_EQ(error_of("%dir"), 24);
  EXPECT_EQ(error_of("endrepeat"), 24);
  EXPECT_EQ(run("enddo"), " 1 10\n 2 20\n 3 30\n");
  EXPECT_CELLS("$i", {{3, 30}});
  EXPECT_EQ(run("do $i ()\n1\nenddo\n$i"), "");
}

// Nothing in a block runs before it closes, so a line that found no memory could not be typed again
// in time: every open block ends with it. Any other failure drops the line alone (above).
// Memory may also be short while the only room for the text that would be paged out lies on a full
// disk (error 40).
TEST_F(Block, ALineThatFindsNoMemoryEndsEveryOpenBlock) {
  constexpr std::int64_t every = std::int64_t{1} << 60;
  const struct {
    const char* line;
    fault_plan faults;
    int error;
  } cases[] = {
      {"$k := $k + 1", {.failing_allocation = 1, .refusals = every, .temporary_file_room = 1}, 40},
      {"$k := $k + 1", {.failing_allocation = 1, .refusals = every}, 46},
      {"%if $k > 0", {.failing_allocation = 1, .refusals = every}, 46},
  };
  for (const auto& [line, faults, expected] : cases) {
    run("$k := 0\nwhile $k < 3\nif 1\n'in the block'");
    // The faults are set around the tested line alone, so opening the blocks has memory and the
    // checks that follow have it too.
    sys_faults = faults;
    const int error = error_of(line);
    sys_faults = {};
    EXPECT_EQ(error, expected) << line;
    // Were the blocks still open, `endwhile` would run the loop without that line, for ever.
    ASSERT_EQ(error_of("endif"), 24) << line;
    EXPECT_EQ(error_of("endwhile"), 24) << line;
  }
  // The prompt is back at top level: $k is still 0 because no stored line ran, and a new loop
  // works as usual.
  EXPECT_EQ(run("$k\nwhile $k < 3\n$k := $k + 1\nendwhile\n$k"), " 0\n 3\n");
}

// A full table of texts is the same trap: only `%delete *`, at top level, empties it.
TEST_F(Block, ALineThatFindsTheTextsFullEndsEveryOpenBlock) {
  run("$k := 0");
  EXPECT_EQ(error_of("$t := character(1;;32700)"), 39);
  run("while $k < 3\nif 1");
  // This line needs room for one more text, which the failed call above has used up.
  EXPECT_EQ(error_of("$k := $k + 1, 'a new text'"), 39);
  ASSERT_EQ(error_of("endif"), 24);  // else `endwhile` would run the loop for ever
  EXPECT_EQ(error_of("endwhile"), 24);
  run("%delete *");
}

TEST_F(Block, EuclidAndFibonacci) {
  write_file("gcd.cmd", R"(
    while $b > 0
      $r := modula($a, ~
                   $b)
      $a := $b
      $b := $r
    endwhile)");
  // The remainders are 147, 21 and 0, and the loop stops with 21 in $a. The `~` joins the two
  // lines of the call into one.
  run("$a := 1071\n$b := 462\n%include gcd");
  EXPECT_EQ(scalar("$a"), 21);

  // Each turn appends the sum of the last two terms. The test for 10 comes before the append, so
  // `break` leaves exactly ten.
  run("$f := 1;1\nrepeat\n$n := rdimen($f)\nif $n == 10\nbreak\nendif\n"
      "$f := $f ; sum(cols($f[$n-1, $n]))\nendrepeat");
  EXPECT_EQ(text_of("$f`"), "1 1 2 3 5 8 13 21 34 55");
}

TEST_F(Block, NestsAndJumps) {
  // `next` skips the turn of 2, and `break` leaves the inner loop alone, so the outer one goes on
  // to 31 and 32. A missing condition counts as false and takes the `else`; so does an empty one
  // below, which prints nothing.
  EXPECT_EQ(run(R"(
    do $i 1;;3
      if $i == 2
        next
      endif
      do $j 1;;9
        if $j > 2
          break
        else
          if ?
            0
          else
            10*$i + $j
          endif
        endif
      enddo
    enddo)"),
            " 11\n 12\n 31\n 32\n");
  EXPECT_EQ(run("if 0\n1\nendif\n%if ()\n2\nendif"), " 1\n");
}

TEST_F(Block, ARunningLoopKeepsItsArrays) {
  run("$r := 1;2\ndo $i $r\ndo $j $r\nenddo\n$r := 5");
  // A loop still needs the array it runs over, so the assignment in its body is refused. Once the
  // loops have ended with a failure the array is free again, as the plain assignment further down
  // shows.
  EXPECT_EQ(console_of("enddo"), "Delete active array $r not allowed@4\n");
  run("do $r $r");
  EXPECT_EQ(error_of("enddo"), 8);
  run("$r := 5");
  EXPECT_EQ(error_of("do i 1"), 23);
  EXPECT_EQ(error_of("do $" + std::string(79, 'i') + " 1"), 13);
}

TEST_F(Block, AnInterruptStopsALoopThatTouchesNoColumn) {
  // The body is empty, so without a check for interrupts in the loop itself `endrepeat` would not
  // return. With no answer to read the loop is aborted; the answer `no` below lets the line finish
  // and give its value.
  run("repeat");
  type_in("");
  err_interrupt_flag = 1;
  EXPECT_EQ(call("endrepeat"), "|FAIL|22|Interrupt by user|!");
  type_in("no\n");
  err_interrupt_flag = 1;
  EXPECT_EQ(console_of("$a := 1 + 1"), "Do you want to Abort ? ");
  EXPECT_EQ(scalar("$a"), 2);
}

TEST_F(Block, SomeDirectivesWaitForIt) {
  write_file("narrow.dat", "1234\n");
  // All of these lines are stored until `endif`, then run in order. The field format splits 1234
  // into 12 and 34, and the output that was opened inside the block receives the same text as the
  // results.
  EXPECT_EQ(run("$x := 1,2\nif 1\noutput 'log'\nlines 1\npages 2\nname 'p';'q'\nlabel $x 'a';'b'\n"
                "field '(2n2)'\nnarrow\noutput\nfield\nwait\nwindow\nendif"),
            "\n\f\f\n 12 34\n");
  EXPECT_EQ(read_file("log.out"), "\n\f\f\n 12 34\n");
  EXPECT_EQ(labels_of("$x"), "a b");
  EXPECT_EQ(text_of("getlabels((1,2))"), "p; q");
  EXPECT_THAT(run("dir"), HasSubstr("_internal"));
  EXPECT_THAT(run("name\ndir"), Not(HasSubstr("_internal")));
  // The bad operand is not noticed when the line is stored, but when the block runs.
  run("if 1\noutput 3");
  EXPECT_EQ(call("endif"), "|FAIL|47|Invalid value specified in data type|!");
}

TEST_F(Directive, IsFoundByItsAbbreviations) {
  type_in("");
  EXPECT_THAT(run("%d 3\n%da x = 1\n%f\n%tr\n%st"),
              testing::AllOf(HasSubstr("decimal : 3"), HasSubstr("format  : OFF"),
                             HasSubstr("trace   : ON")));
  EXPECT_EQ(run("% T"), "Tolerance: 1e-05\n");
  // After a `%` the word must be a directive or a short form of one. Without it, a line such as
  // `dir (1)` is read as an expression and fails with a different error.
  for (const char* line : {"%", "%1", "%dirx"}) EXPECT_EQ(error_of(line), 30) << line;
  for (const char* line : {"dir (1)", "dir\t1"}) EXPECT_EQ(error_of(line), 5) << line;
  for (const char* line : {"else", "%e", "next", "break"}) EXPECT_EQ(error_of(line), 24) << line;
  EXPECT_EQ(error_of("%save"), 19);
  EXPECT_EQ(error_of("repeat 3"), 9);
  EXPECT_EQ(call("%% ls"), "|WARN|300|System command (%%) not implemented|!");
  EXPECT_EQ(results(), "Warning:System command (%%) not implemented\n");
}

TEST_F(Directive, StatusShowsTheSettings) {
  // A later setting replaces an earlier one, so date 3 wins over date 2, but decimal 13 changes
  // nothing and leaves 4.
  run("command echo\ndate 2\ndate 3\ndecimal 4\ndecimal 13\n%field (2n3)\nformat sep=2 width = 90\n"
      "noheader\n$n := 'a'\nname $n\noutput log\nnoscreen\nnoverify");
  // The dots in the pattern stand for brackets and the dollar sign, and the memory figures may be
  // any number.
  EXPECT_THAT(
      run("status"),
      testing::MatchesRegex("command : echo.cmd\ndecimal : 4\ndouble  : OFF\nfield   : .2n3.\n"
                            "format  : space = 2   width = 90\ndate    : yyyymmdd\nheader  : OFF\n"
                            "memory  : [0-9]+ used  and [0-9]+ in DOS\nname    : .n\n"
                            "output  : log.out\nscreen  : OFF\ntrace   : OFF\nverify  : OFF\n"));
  EXPECT_EQ(read_file("log.out"), "");
  EXPECT_THAT(read_file("echo.cmd"), testing::StartsWith("\ndate 2\n"));
  EXPECT_THAT(run("nocommand\nheader\nscreen\nverify\nstatus"), Not(HasSubstr("echo.cmd")));
  // While trimming is on, the blank at the end does not count and the comparison gives the text;
  // with it off the two differ, and the result is the missing value, shown as `*`.
  EXPECT_EQ(text_of("'a ' == 'a'"), "a");
  run("notrim");
  EXPECT_EQ(text_of("'a ' == 'a'"), "*");
  run("trim");
}

TEST_F(Directive, BadOptionsAreNamed) {
  const std::pair<const char*, int> cases[] = {
      {"format size=1", 25},    {"format width", 25},
      {"format width=x", 27},   {"format separ=2000000000", 27},
      {"device pen=1", 25},     {"device lands type=1", 27},
      {"device file=", 27},     {"data x 3", 27},
      {"data x col=16379", 27}, {"data 'x'", 29},
      {"chdir nowhere", 40},    {"label $none", 14}};
  for (const auto& [line, code] : cases) EXPECT_EQ(error_of(line), code) << line;
}

TEST_F(Directive, ToleranceLastsOneCall) {
  // The whole include counts as one call: 0.01 still holds on its third line, where the 1 in
  // between has changed nothing. The next line at top level is back at 1e-05.
  write_file("t.inc", "tolerance 0.01\ntolerance 1\ntolerance");
  EXPECT_EQ(run("include t\ntolerance"), "Tolerance: 0.01\nTolerance: 1e-05\n");
}

TEST_F(Directive, IncludesNestAndEndAtAFailure) {
  // The `!` inside quotes is text, not the start of a remark. The lines end in a carriage return,
  // inner.cmd has no line end at all, and it is chosen over inner.inc, whose 99 does not appear.
  write_file("outer.cmd", "1 ! a remark\r\n%include inner\r\n'3!'\r\n");
  write_file("inner.cmd", "2");
  write_file("inner.inc", "99");
  EXPECT_EQ(console_of("%include outer"), " a remark\n");
  EXPECT_EQ(results(), " 1\n 2\n 3!\n");

  write_file("inner.cmd", "if 1\n$nothing +");
  EXPECT_THAT(console_of("%include outer"), testing::EndsWith("^\n%INCLUDE terminated\n"));
  // The file failed with an `if` still open. That block is closed with it, or this line would be
  // stored instead of run.
  EXPECT_EQ(run("4"), " 4\n");
  write_file("inner.cmd", "include inner");
  EXPECT_EQ(error_of("include inner"), 15);
  write_file("inner.cmd", "break");
  EXPECT_EQ(call("include inner"), "|FAIL|55|break out from include file|!");
  write_file("inner.cmd", std::string(511, '1'));
  EXPECT_EQ(error_of("include inner"), 16);
}

TEST_F(Directive, AnIncludeFileThatGrowsStillEnds) {
  // The results file already holds one 7 when it is included, and reading that line adds another.
  // The added line is not read again, or this would not end.
  write_file("twice.cmd", "7\ninclude results.out");
  EXPECT_EQ(run("include twice"), " 7\n 7\n");
}

TEST_F(Directive, ListsAndDeletesArrays) {
  load("trees");
  EXPECT_EQ(squeezed(run("$b := 1,2\n$A := rdimen(trees)\ndir")),
            "Name Rows Cols\n\n$A 1 1\n$b 1 2\ntrees.dat 31 3\ntrees.nam 3 1\n");
  // Names are matched without regard to case: TREES removes trees.dat together with its labels in
  // trees.nam, and $a removes $A.
  EXPECT_EQ(squeezed(run("delete TREES $a\ndir")), "Name Rows Cols\n\n$b 1 2\n");
  EXPECT_EQ(call("delete trees"), "|FAIL|14|Internal variable trees.dat does not exist|!");
  EXPECT_EQ(run("delete *\ndir"), "");
}

TEST_F(Directive, LabelsComeFromAnArrayOrAFile) {
  write_file("l.nam", "'a'\n*\n'c'\n");
  run("$x := 1,2,3\nlabel $x l\n$y := $x\n$n := 'p';'q'\nlabel $y $n");
  EXPECT_EQ(labels_of("$y"), "p q c");
  EXPECT_EQ(labels_of("$x"), "a q c");  // the column without a label was still shared
  // Without a second operand the labels are taken away, from $x alone; $y keeps its own.
  run("label $x");
  EXPECT_EQ(labels_of("$x,$y"), "* * * p q c");
}

TEST_F(Directive, ChdirMovesTheResults) {
  std::filesystem::create_directory("sub");
  write_file("go.cmd", "1\nchdir sub\n2");
  // The results are started afresh in the new directory, so only the 2 is found there. The 1 was
  // written before the change and stays in the old one.
  EXPECT_EQ(run("include go"), " 2\n");
  EXPECT_EQ(read_file("../results.out"), " 1\n");
}

TEST_F(Directive, AFullDiskIsNoSuccess) {
  // Every write to /dev/full fails for want of space, and the link makes it usable under an
  // ordinary file name.
  std::filesystem::create_symlink("/dev/full", "full.txt");
  for (const char* opener : {"output full.txt", "command full.txt"}) {
    call(opener);
    EXPECT_EQ(call("1"), "|FAIL|40|Write error: |!") << opener;
    call("output");
    call("nocommand");
  }
  sys_faults.failing_write = 2;  // the first empties the results
  EXPECT_EQ(console_of("1"), " 1\nWrite error: No space left on device\n");
  std::filesystem::remove("results.out");
  std::filesystem::create_directory("results.out");
  // With a directory in its place the results file cannot be opened. The line is then refused
  // before it does anything, so $a must not exist.
  EXPECT_EQ(error_of("$a := 1"), 29);
  EXPECT_FALSE(arr_find("$a"));
}

TEST_F(Directive, ReportFillsATemplate) {
  write_file("t.rep", "Title \\#1\nx = ##!## y = ###\n### \\\n###!# ##\nopen\\");
  // Each line of the template takes one row, so the 3, which has no field, is left out. `##!##` is
  // five wide with two decimals. A text is cut to its field, but a number too wide for it is
  // printed in full. A backslash joins a line to the next, and before a `#` it makes the sign
  // plain text.
  EXPECT_EQ(run("report t (1.5,2,3);('abcdef',12345,3.5e9)"),
            "Title #1\nx =  1.50 y =   2\nabc 12345 3.5e9\n");
  // The template ended in a backslash, so its last line is still open, and the next result
  // continues it. A data file written in between must not pick up that text.
  EXPECT_EQ(run("w := 1\n2"), "open 2\n");
  EXPECT_THAT(read_file("w.dat"), Not(HasSubstr("open")));
  EXPECT_THAT(run("report t ()"), HasSubstr("x =     * y =   *"));
}

std::string help_file(const std::vector<std::pair<std::string, std::string>>& topics) {
  // Copies the first bytes of the number as they lie in memory, which are its low ones on a
  // little-endian machine.
  const auto bytes = [](std::uint32_t n, int size) { return std::string((const char*)&n, size); };
  std::string index = "6" + bytes(topics.size(), 2) + bytes(topics.size(), 2), texts;
  const auto add_record = [&](const std::string& name) {
    // An offset counts from the start of the file: 5 bytes of header, 32 for each record including
    // the closing one, then the texts so far. With two topics the first text starts at 5 + 32 * 3
    // = 101.
    index +=
        pad_right(name, 24, '\0') + bytes(5 + 32 * (topics.size() + 1) + texts.size(), 4) + "....";
  };
  for (const auto& [name, text] : topics) {
    add_record(name);
    texts += text;
  }
  // The closing record has no name, and its offset is the end of the last text.
  add_record("");
  return index + texts;
}

TEST_F(Directive, HelpListsAndPagesTopics) {
  std::string long_text;
  for (int line = 1; line <= 50; ++line) long_text += "line " + std::to_string(line) + '\0';
  const std::string sound = help_file({{"%save", "Saves.\0"s}, {"regress", long_text}});
  write_file("nurel.cfg", sound);
  // `s` finds %save without its sign, and the longer `regression` finds regress. At the pause an
  // empty line shows one line more, number 23, and `q` stops before 24.
  type_in("s\nregression\n\nq");
  const std::string shown = console_of("help");
  EXPECT_THAT(shown, testing::StartsWith("\n%save        regress      \nEnter name or <RET> > \n" +
                                         std::string(20, ' ') + "%save\n" + std::string(20, ' ') +
                                         "-----\nSaves.\0\n"s));
  EXPECT_THAT(shown, HasSubstr("line 22\0\nPress <RETURN>, <SPACE> or Q\r"s));
  EXPECT_THAT(shown, HasSubstr("line 23"));
  EXPECT_THAT(shown, Not(HasSubstr("line 24")));

  // In turn: a wrong first byte, a file cut off within the index, a last text without its end, two
  // counts that disagree, and a name that fills its field without a closing zero.
  for (const std::string& damaged :
       {"7" + sound.substr(1), sound.substr(0, 60), sound.substr(0, sound.size() - 1),
        std::string(sound).replace(3, 1, "\3"), std::string(sound).replace(5, 24, 24, 'x')}) {
    write_file("nurel.cfg", damaged);
    EXPECT_EQ(error_of("help"), 36);
  }
}

TEST_F(Directive, ExitEndsTheProcessWithItsFilesComplete) {
  // The open `if` must not store the closing commands. EXPECT_EXIT runs each of them in a child
  // process, so the test itself lives on to read the log.
  run("output log\n1\nif ?");
  for (const char* line : {"exit", "quit", "stop"})
    EXPECT_EXIT(call(line), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("log.out"), " 1\n");
}

}  // namespace
}  // namespace durvomat
