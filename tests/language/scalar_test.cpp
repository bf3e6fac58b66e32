// Statements on single cells make no arrays for their steps, and write an assigned cell in place.
// These tests hold them to what the same operators do on columns, and to the store, the names and
// the labels as making and naming arrays would have left them.
#include <string>
#include <utility>
#include <vector>

#include "store/limits.h"
#include "store/memory.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

using Scalar = engine_test;

// The operands of the table below: numbers, a text, a date, the missing value, zero, and a number
// that a float holds but not one more than it.
constexpr const char* operand_setup =
    "$n := 2.5\n$s := 'abc'\n$d := $date\n$m := ?\n$z := 0\n$big := 16777216";

TEST_F(Scalar, EachOperatorGivesWhatItGivesOnColumns) {
  run(operand_setup);
  const std::vector<std::string> operands = {"$n", "$s", "$d", "$m", "$z", "$big", "3", "'x'", "?"};
  const std::vector<std::string> operators = {"+",  "-",  "*",  "/",  "^", "**", "<", ">",
                                              "<=", ">=", "==", "<>", "&", "|",  "&:"};
  const auto column = [](const std::string& x) { return "(" + x + ";" + x + ")"; };
  for (const std::string& op : operators) {
    for (const std::string& a : operands) {
      for (const std::string& b : operands) {
        const std::string one = text_of(a + " " + op + " " + b);
        EXPECT_EQ(one + "; " + one, text_of(column(a) + " " + op + " " + column(b)))
            << a << " " << op << " " << b;
      }
    }
  }
  // Chains, whose steps are scalars without arrays, and assignments within them.
  for (const std::string chain :
       {"$n + 3 * $z - $n / 2", "($n > 2) | $m", "$s + 'x' + $s", "$d + 1 - $d", "$m + 1 + 2"}) {
    const std::string one = text_of(chain);
    EXPECT_EQ(run("$r := " + chain + "\n$r"), run(chain)) << chain;
    EXPECT_EQ(text_of("1 + ($q := " + chain + ")"), text_of("1 + " + chain)) << chain;
    EXPECT_EQ(text_of("$q"), one) << chain;
  }
}

TEST_F(Scalar, StepsAreRoundedAsAColumnHoldsThem) {
  // 2^24 + 1 is no float: a column holds 2^24, and so does every step that a column would hold.
  run(operand_setup);
  EXPECT_EQ(scalar("($big + 1) - $big"), 0);
  EXPECT_EQ(scalar("(16777216 + 1) - 16777216"), 0);
  run("$t := 0\n$t := $big + 1\n$t := $t - $big");
  EXPECT_EQ(scalar("$t"), 0);
  use_double_precision();
  run("$big := 16777216\n$t := 0\n$t := $big + 1\n$t := $t - $big");
  EXPECT_EQ(scalar("$t"), 1);
  EXPECT_EQ(scalar("(16777216 + 1) - 16777216"), 1);
}

TEST_F(Scalar, ResultsAreLabelledAsColumnsAre) {
  run("$a := 1\n$b := 2\nif 1\nlabel $a 'first'\nendif");
  for (const char* expression : {"$a + $b", "$b + $a", "$b + 1 + $a", "1 + 2", "$b * $b"}) {
    const std::string e = expression;
    EXPECT_EQ(labels_of(e), labels_of("($a;$a)[1] + 0 * (" + e + ")")) << e;
  }
  // A cell written in place takes the label of the value, or loses its own.
  run("$t := 0\n$t := $a + 1");
  EXPECT_EQ(labels_of("$t"), "first");
  run("$t := $b + 1");
  EXPECT_EQ(labels_of("$t"), labels_of("$b"));
}

TEST_F(Scalar, AssignmentLeavesNamesAndDirectoryAsNamingWould) {
  // A name spelled otherwise takes the new spelling.
  run("$T := 1\n$t := 2");
  EXPECT_THAT(run("%dir"), HasSubstr("$t"));
  EXPECT_THAT(run("%dir"), Not(HasSubstr("$T")));
  EXPECT_EQ(scalar("$T"), 2);

  // Naming the sum frees the old $t, and the last array of the directory, the data file read by
  // the statement, takes its place: so a save lists it first. The same holds for a literal sum.
  write_file("one.dat", "7\n");
  for (const char* statement : {"$t := 2 * 3 + one", "$t := one + 2 * 3"}) {
    run(std::string("%delete *\n$t := 0\n") + statement + "\n%save both");
    const std::string saved = read_file("both.vud");
    EXPECT_LT(saved.find("one.dat"), saved.find("$t")) << statement;
    EXPECT_EQ(scalar("$t"), 13);
  }
  // With no file in between, $t keeps its place before $u.
  run("%delete *\n$t := 0\n$u := 1\n$t := $t + $u * 2\n%save both");
  const std::string saved = read_file("both.vud");
  EXPECT_LT(saved.find("$t"), saved.find("$u"));

  // An operand that is an array of its own, 3 * one, goes after the sum is made, which takes its
  // place before the file's array; that of 2 went before, so the sum took the first place.
  run("%delete *\n$t := 2 + 3 * one\n%save both");
  const std::string sum_first = read_file("both.vud");
  EXPECT_LT(sum_first.find("$t"), sum_first.find("one.dat"));
  EXPECT_EQ(scalar("$t"), 23);

  // Likewise when both operands hold one array, the first $t, which loses its name to the second.
  run("%delete *\n$c := ($t := 'x' == 2) | ($t := ($t))\n%save both");
  const std::string one_array_twice = read_file("both.vud");
  EXPECT_LT(one_array_twice.find("$c"), one_array_twice.find("$t"));
}

TEST_F(Scalar, LoopsComputeWhatArithmeticSays) {
  // The sum of 2i for i from 1 to n is n(n + 1).
  run("$t := 0\ndo $i 1;;1000\n$t := $t + $i*2\nenddo");
  EXPECT_EQ(scalar("$t"), 1000 * 1001);
  EXPECT_EQ(scalar("$i"), 1000);
  run("$n := 0\n$k := 1\nwhile $k < 1000\n$k := $k * 2\n$n := $n + 1\nendwhile");
  EXPECT_EQ(scalar("$k"), 1024);
  EXPECT_EQ(scalar("$n"), 10);
  run("$c := 0\ndo $i 1;;10\nif $i > 7\n$c := $c + 1\nendif\nenddo");
  EXPECT_EQ(scalar("$c"), 3);

  // Nested over one range: the sum of ij over 1..4 twice is 10 squared.
  run("$r := 1;;4\n$t := 0\ndo $i $r\ndo $j $r\n$t := $t + $i*$j\nenddo\nenddo");
  EXPECT_EQ(scalar("$t"), 100);
  EXPECT_EQ(text_of("$i, $j"), "4 4");
  run("do $i $r\ndo $i $r\nenddo");  // the same variable twice
  EXPECT_EQ(error_of("enddo"), 8);
}

TEST_F(Scalar, AConditionIsItsFirstCell) {
  run("$m := ?\n$one := 1");
  // Only the missing value is false.
  const std::pair<const char*, bool> conditions[] = {
      {"0", true},   {"?", false},    {"? + 1", false}, {"1 > 2", false},     {"2 > 1", true},
      {"()", false}, {"?, 1", false}, {"1, ?", true},   {"$m", false},        {"$one - 1", true},
      {"'a'", true}, {"$date", true}, {"$m | 3", true}, {"$one & $m", false},
  };
  for (const auto& [condition, holds] : conditions) {
    EXPECT_EQ(run(std::string("%if ") + condition + "\n1\n%else\n2\n%endif"),
              holds ? " 1\n" : " 2\n")
        << condition;
  }
}

TEST_F(Scalar, LoopsOverTextsDatesAndMissingValues) {
  run("$s := 'x'\ndo $i 'a';'b';'c'\n$s := $s + $i\nenddo");
  EXPECT_EQ(text_of("$s"), "x a b c");
  EXPECT_EQ(text_of("$i"), "c");
  run("$d0 := $date\n$d := $d0\ndo $i 1;;3\n$d := $d + 1\nenddo");
  EXPECT_EQ(scalar("$d - $d0"), 3);
  EXPECT_EQ(text_of("$d > $d0"), text_of("$d"));
  run("$m := ?\n$k := 0\ndo $i 1;;3\n$m := $m + $i\n$k := $k + ($i == 2)\nenddo");
  EXPECT_EQ(scalar("$m"), missing);
  EXPECT_EQ(scalar("$k"), missing);
  run("$k := 0\ndo $i ?;2;?\n$k := $k | $i\nenddo");
  EXPECT_EQ(scalar("$k"), 0);
}

TEST_F(Scalar, ArraysReplacedSharedOrWrittenInALoopAreNeverStale) {
  struct {
    const char* loop;
    const char* expression;
    const char* value;
  } const cases[] = {
      // A second name shares the column, which must then keep its value.
      {"$t := 0\ndo $i 1;;3\n$u := $t\n$t := $t + 1\nenddo", "$t, $u", "3 2"},
      // Replaced by an array of another shape: no longer a cell to write.
      {"$t := 0\ndo $i 1;;4\n$t := $t + 1\nif $i == 2\n$t := $t, 10\nendif\nenddo", "$t", "4 12"},
      // Replaced by the empty array, then by a scalar again.
      {"$t := 0\ndo $i 1;;3\n$t := ()\n$t := $i * 5\nenddo", "$t", "15"},
      // Written by a command in place between two statements.
      {"$t := 0\ndo $i 1;;3\nassign($t, 1, $t + 5)\n$t := $t + 1\nenddo", "$t", "18"},
      // Held by an operand, the value of the first assignment, when the second comes.
      {"$t := 0\n$x := ($t := 1) + ($t := 2)", "$x, $t", "3 2"},
      // Written to a file, which names the array after it.
      {"do $i 1;;3\nsaved := $i * 10\nenddo", "saved", "30"},
  };
  for (const auto& c : cases) {
    run(c.loop);
    EXPECT_EQ(text_of(c.expression), c.value) << c.loop;
  }
  EXPECT_THAT(run("%dir"), HasSubstr("saved.dat"));
  // The names array is dropped when its name goes to a new array.
  run("$t := 0\ndo $i 1;;2\nname $t\n$t := $t + 1\nenddo");
  EXPECT_THAT(run("%status"), HasSubstr("name    : NONE"));
  // The loop variable itself cannot be replaced.
  run("do $i 1;;2");
  run("$i := $i + 1");
  EXPECT_EQ(error_of("enddo"), 8);
}

TEST_F(Scalar, RetrievedArraysAreTheOnesUsed) {
  run("$t := 5\n%save keep\n$t := 0\ndo $i 1;;3\n$t := $t + 1\nenddo");
  EXPECT_EQ(scalar("$t"), 3);
  run("%retrieve keep\ndo $i 1;;2\n$t := $t + 1\nenddo");
  EXPECT_EQ(scalar("$t"), 7);
  run("do $i 1;;2");
  EXPECT_EQ(error_of("%retrieve keep"), 24);
  run("$t := $t + $i\nenddo");
  EXPECT_EQ(scalar("$t"), 10);
}

TEST_F(Scalar, MemoryAndLimitsAreCountedAsBefore) {
  // The first run of a loop leaves the tables of the store as large as the steps' arrays would
  // have made them, so a second run uses no more.
  const std::string loop = "$t := 0\ndo $i 1;;100\n$t := $t + $i * 2 - 1\nenddo";
  run(loop);
  const std::int64_t after_one = mem_bytes_in_use();
  run(loop);
  EXPECT_EQ(mem_bytes_in_use(), after_one);
  EXPECT_EQ(scalar("$t"), 100 * 100);

  // A statement that fails on its second operand has made the array of the first alone, whether the
  // operator could have taken cells or not: as the directory grows, the two use the same memory.
  std::string grown = "%delete";
  for (int k = 0; k < 70; ++k) {
    grown += " $g" + std::to_string(k);
    set("$g" + std::to_string(k), {{0}});
    EXPECT_EQ(error_of("$x := 1, $nosuch"), 14);
    const std::int64_t one_made = mem_bytes_in_use();
    EXPECT_EQ(error_of("$x := 1 + $nosuch"), 14);
    EXPECT_EQ(mem_bytes_in_use(), one_made) << k << " arrays";
  }
  run(grown);

  // A directory with room for three arrays more: 1 + 2 needs three at once, 1 + 2 * 3 four.
  for (int k = 0; k < max_arrays - 5; ++k) set("$a" + std::to_string(k), {{0}});
  EXPECT_EQ(call("$t := 1 + 2"), success);
  EXPECT_EQ(call("$t := 1 + 2 * 3"), "|FAIL|39|Entries out of range, too many directory entries|!");
  EXPECT_EQ(scalar("$t"), 3);
}

}  // namespace
}  // namespace durvomat
