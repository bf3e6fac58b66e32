/*
 * Feeds expressions to the engine as text and compares the printed cells, error codes, column
 * labels or console output with expected values. In the expected text a blank separates columns,
 * "; " separates rows and an asterisk is a missing cell. Variables set through run, and data sets
 * brought in by load, stay in the engine for the expressions that follow, so the order of
 * statements within a test matters.
 */
#include <ctime>

#include "language/commands.h"
#include "language/vocabulary.h"
#include "support/engine_test.h"

namespace durvomat {
namespace {

class Expression : public engine_test {
 protected:
  // The checks are non-fatal, so a wrong case is reported with its expression and the rest of the
  // table still runs.
  static void expect_values(std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [expression, cells] : cases)
      EXPECT_EQ(text_of(expression), cells) << expression;
  }
  static void expect_errors(std::initializer_list<std::pair<const char*, int>> cases) {
    for (const auto& [line, code] : cases) EXPECT_EQ(error_of(line), code) << line;
  }
};

TEST_F(Expression, OperatorsBindByPrecedence) {
  // A sign after an operator takes the whole product behind it: 2^-1*4 is 2^(-4), or 0.0625, and
  // 8/-2*2 is 8/(-4). Powers group from the left, so 2^3**2 is 8 squared. A leading slash binds
  // tighter than a product: /4*2 is 0.25*2.
  expect_values({{"1+2*3", "7"},
                 {"-2^2", "-4"},
                 {"-2+3", "1"},
                 {"2^3**2", "64"},
                 {"8/-2*2", "-2"},
                 {"2^-1*4", "0.0625"},
                 {"/4*2", "0.5"},
                 {"1,2;3,4", "1 2; 3 4"},
                 {"1,,3;4", "1 2 3; 4 4 4"},
                 {"(1,2)`*2", "2; 4"},
                 {"^1>2", "1"},
                 {"$PI - 180*$deg", "0"},
                 {"ln($e)", "1"},
                 {"sum(1,,3, 10)", "11 12 13"},
                 {"sqrt.absolute.minimum(-9, 4)", "3"},
                 {"sum.cols((1,2);(3,4))", "4 6"}});
}

TEST_F(Expression, BadSyntaxIsShownWithItsColumn) {
  // The 5 after FAIL is the error code, which "1 2" below also gives. The 4 before the caret
  // stands where the console prints a new line and four blanks.
  EXPECT_EQ(call("1 + * 2"), "|FAIL|5|Syntax error: \n1 + * 24^|!");
  EXPECT_EQ(console_of("1 + * 2"), "Syntax error: \n1 + * 2\n    ^\n");
  // The code tells the kind of mistake, not its place. The reduction argument cols(1) is valid
  // inside sum, but gives 55 when it stands alone or within arithmetic.
  expect_errors({{"sqrt(1,2)", 1},
                 {"ones(1)", 1},
                 {"x = 1", 2},
                 {"assign(1, a=2)", 2},
                 {"(1", 3},
                 {"sum(1]", 3},
                 {"sum.(1)", 3},
                 {"1[1", 4},
                 {"1 2", 5},
                 {"sum()", 5},
                 {"s(1)", 5},
                 {"nosuch(1)", 5},
                 {"$e_1", 5},
                 {"1)", 6},
                 {"1]", 7},
                 {"1 := 2", 23},
                 {"cols(1)", 55},
                 {"cols(1,2) + 1", 55},
                 {"$nothing", 14},
                 {"array(1)", 31},
                 {"percentile(())", 20},
                 {"percentile(1, 2, perc=1)", 49},
                 {"percentile(1, a=b=2)", 23}});
  // The dollar sign and 79 letters make a name of 80 characters, which is refused; an overlong
  // argument name gives the same code.
  EXPECT_EQ(error_of('$' + std::string(79, 'x') + " := 1"), 13);
  EXPECT_EQ(error_of("percentile(1, " + std::string(200, 'q') + "=1)"), 13);
  // The loop makes 21 ones, the longest list that sum accepts here; putting one more in front
  // gives error 9.
  std::string arguments = "1";
  for (int n = 1; n < 21; ++n) arguments += ",1";
  EXPECT_EQ(scalar("sum(" + arguments + ")"), 21);
  EXPECT_EQ(error_of("sum(1," + arguments + ")"), 9);
  // Deep nesting must neither hit a limit nor exhaust the stack.
  EXPECT_EQ(scalar(std::string(2000, '(') + "1" + std::string(2000, ')')), 1);
}

TEST_F(Expression, AbbreviationsKeepTheirMeaning) {
  // Several of these short forms begin more than one name: "co" must find condense although cols
  // also starts with it, and "col" finds cols. A new command must not take over any of them. Case
  // is ignored, as "RE" shows.
  const std::pair<const char*, const char*> cases[] = {
      {"an", "and"},      {"ar", "array"},     {"as", "assign"},   {"bc", "bcreg"},
      {"bo", "bodreg"},   {"ch", "character"}, {"co", "condense"}, {"col", "cols"},
      {"de", "describe"}, {"di", "discrim"},   {"ev", "evalues"},  {"ge", "getlabels"},
      {"hc", "hcontour"}, {"in", "inset"},     {"ma", "maximum"},  {"pl", "plot"},
      {"pr", "preg"},     {"pro", "prob"},     {"RE", "reshape"},  {"ro", "rows"},
      {"ta", "tabulate"}, {"va", "value"}};
  for (const auto& [typed, name] : cases) EXPECT_EQ(let_find_keyword(typed)->name, name);
  // A full name must find its own row even where it is also the beginning of a longer name.
  for (const command_row& row : cmd_commands())
    EXPECT_EQ(let_find_keyword(row.name)->name, row.name);
}

TEST_F(Expression, CellsAreCombinedByTheirClass) {
  // A single row is repeated, but a shorter column is filled up with missing cells. A comparison
  // that holds gives its left operand, so 3>2 is 3, and otherwise a missing cell; zero counts as
  // present. Nearly equal numbers compare as equal. Dates are read day first and moved by whole
  // days: 1.5 counts as 2, taking 10 January to 12 January and 1 January 2000 back to 30 December
  // 1999.
  expect_values(
      {{"(1;2;3) + (10,20)", "11 21; 12 22; 13 23"},
       {"(1;2;3) - (1;1)", "0; 1; *"},
       {"'abc' + 'de'", "abc de"},
       {"'a' * 2, 'a' - 'b', 1/0, 1e20*1e20", "* * * *"},
       {"'10/1/2000' + (1.5, -7, -1, 1e20)", "12/01/2000 03/01/2000 09/01/2000 *"},
       {"'1/3/2000' - '1/2/2000', '1/1/2000' - 1.5", "29 30/12/99"},
       {"(-8)^(1/3), (-2)^3, 0^0, 5^0, 0^2", "* -8 * 1 0"},
       {"3>2, 2>3, 1==1.0000005, 1000000==1000001, 2=<2, 2=>3, 1^=2, 1<2", "3 * 1 1e6 2 * 1 1"},
       {"(3>2), ('b'>='a'), (1<>'a'), (1=='a'), (?==?), (2<=1)", "3 b * * * *"},
       {"(1,?,0) & 5", "1 * 0"},
       {"(1,?) &: 5", "5 *"},
       {"(1,?) | 5", "1 5"},
       {"round(1234.5678, 0.01), round(1234, 25), round('a', 1), round(1, ?)", "1234.57 1240 a *"},
       {"log(8, 2), log(8, 1), modula(7, 3), modula(-7, 3), modula(5, 0)", "3 * 1 * *"}});
}

TEST_F(Expression, FunctionsOfACell) {
  // Arguments outside a function's domain give missing cells, and 1e-7 is treated as zero by log,
  // curt and the reciprocal. Halves round to even: 2.5 gives 2, 3.5 gives 4. Day 1 is 1 January
  // 1900, so 36525 is 1 January 2000.
  expect_values({{"log((100, 0, 1e-7))", "2 * *"},
                 {"round((2.5, 3.5, 3e9, 'a'))", "2 4 3e9 a"},
                 {"absolute((-1, 'a', ?)), -'b'", "1 a * b"},
                 {"^(0, ?)", "* 1"},
                 {"curt((-8, 1e-7, 'a'))", "-2 0 *"},
                 {"exp((70, -800, 1))", "* 0 2.71828"},
                 {"sqrt((-4, 4)), /1e-7", "* 2 *"},
                 {"modula((-1.5, 'a'))", "-2 a"},
                 {"sine(1), cosine(1), tangent(1)", "0.841471 0.540302 1.55741"},
                 {"asine((0.5, 2)), acosine(0.5), atangent(1)", "0.523599 * 1.0472 0.785398"},
                 {"gamma(5), lgamma(10)", "24 12.8018"},
                 {"date((1, 36525, 73049, -36524))", "01/01/00 01/01/2000 * *"},
                 {"character((1.5, 12345678)) + 'x'", "1.5 x 1.234568e7 x"},
                 {"value(('1.5', '12abc', \"'open\")) * (2, 1, 1)", "3 * *"},
                 {"value(\"'1/2/1990'\") + 1", "02/02/90"}});
  // The tolerance of two days absorbs the time zone and a midnight that passes between the two
  // clock readings.
  const std::time_t now = std::time(nullptr);
  EXPECT_NEAR(scalar("$date - '1/1/1970'"), now / 86400.0, 2);
  EXPECT_LT(scalar("$time"), 240000);
}

TEST_F(Expression, Reductions) {
  // Sums skip missing cells and texts, so the third column gives 5, while count includes its text
  // and gives 2. A column with nothing to add stays missing.
  run("$x := (1,?,'a');(2,?,5);(4,?,?)");
  // An overflow on the way is final: in product(1e20, 1e20, 0, 2) the later zero does not bring
  // the result back.
  expect_values({{"sum(cols($x))", "7 * 5"},
                 {"addition(rows($x))", "1; 7; 4"},
                 {"product(whole($x))", "40"},
                 {"multiply(rows(columns($x)), 2)", "80"},
                 {"minimum($x, 3)", "1 3 3; 2 3 3; 3 3 3"},
                 {"maximum(cols($x))", "4 * 5"},
                 {"count(cols($x))", "3 0 2"},
                 {"and(cols($x))", "1 * *"},
                 {"nand(cols($x))", "* 1 1"},
                 {"or(cols($x))", "1 * a"},
                 {"nor(cols($x))", "* 1 *"},
                 {"xor(cols($x))", "4 * *"},
                 {"sum(cols($x), rows((1;2)))", "8 1 6; 9 2 7"},
                 {"count(whole(()))", "0"},
                 {"product(cols(1;;30))", "*"},
                 {"product(1e20, 1e20, 0, 2)", "*"}});
  load("USArrests");
  // R: colSums(USArrests)
  EXPECT_CELLS("sum(cols(USArrests))", {{389.4, 8538, 3277, 1061.6}});
  EXPECT_EQ(labels_of("sum(cols(USArrests))"), "Murder Assault UrbanPop Rape");
}

TEST_F(Expression, BuildsAndCutsArrays) {
  // The digits of each cell are its row and column, so a result shows which cells were taken.
  run("$x := (11,,13);(21,,23);(31,,33)");
  // The first row of a subscript picks rows and the second picks columns. Index 0 yields the index
  // numbers themselves, so $x[(0,3);(0,2)] is "0 2; 3 32". Reshape reads and fills column by
  // column, starts over when cells run out, and works out a size given as missing.
  expect_values({{"5;;3", "5; 4; 3"},
                 {"3;;3", "3"},
                 {"1.5;;4", "1.5; 2.5; 3.5; 4"},
                 {"(1,10);;(3,9)", "1 10; 2 9; 3 *"},
                 {"(1;5),,3", "1 2 3; 5 4 3"},
                 {"() ;; 'a' ;; 2", "a; 2"},
                 {"(1;2;3),(4;5),6", "1 4 6; 2 5 6; 3 * 6"},
                 {";(1,2)", "* *; 1 2"},
                 {"$x[(1,3);(2,2)]", "12 12; 32 32"},
                 {"$x[2]", "21 22 23"},
                 {"$x[(0,3);(0,2)]", "0 2; 3 32"},
                 {"$x[?;(0,3)]", "1 13; 2 23; 3 33"},
                 {"(?,1,1) ?: $x", "12 13; 22 23; 32 33"},
                 {"(1;?) ?: $x", "11 12 13"},
                 {"? ?: $x", ""},
                 {"((1,?);(?,1)) ?: $x", "11 *; * 22"},
                 {"((1,2);(3,?)) # ((1,1);(1,'a'))", "3 *; * *"},
                 {"1e15 # 1e15", "*"},
                 {"reshape((1,,3);(4,,6), 3)", "1 5; 4 3; 2 6"},
                 {"reshape(1;2, 1;5)", "1 2 1 2 1"},
                 {"reshape(1;;4, ?;2)", "1 3; 2 4"},
                 {"reshape((1,2);(3,4))", "1; 3; 2; 4"},
                 {"dimens(ones(3, 4.9)), rdimen($x[1]), cdimen($x)", "3 1 3; 4 1 3"},
                 {"diagonal(transpose($x[1,2]))", "11; 22"},
                 {"inset(22;5;13.000001, $x)", "2; *; 1"},
                 {"inset((1;;200) * 1e-12; 3, 1; 3; (1;;200) * 1e-12)[1, 200, 201]", "3; 3; 2"},
                 {"inset((1,?);(2,'b');(1,'b'), (2,'b');(1,?);(2,'b'))", "2; 1; *"}});
  // The nine cells of $x cannot fill two columns evenly, hence 41; asking for two rows gives 42.
  expect_errors({{"$x[1.5]", 0},
                 {"$x[1;4]", 0},
                 {"$x # (1,2)", 33},
                 {"1;;40000", 39},
                 {"1,,20000", 39},
                 {"ones(0,3)", 39},
                 {"ones(1e20,1)", 39},
                 {"ones((1,2),1)", 39},
                 {"reshape($x, ?;2)", 41},
                 {"reshape($x, 2)", 42},
                 {"inset((1,2), $x)", 17},
                 {"getlabels($x)", 58}});
}

TEST_F(Expression, LabelsTravelWithColumns) {
  load("trees");
  // Labels survive subscripts, arithmetic and a change of sign, but stacking rows drops them.
  EXPECT_EQ(labels_of("1 + trees[1,2;3,1], -trees[1;2]"), "Volume Girth Height");
  EXPECT_EQ(labels_of("(?,1,1) ?: trees"), "Height Volume");
  EXPECT_EQ(labels_of("trees;trees"), "* * *");
  EXPECT_EQ(text_of("getindices(trees, ('Volume','volume',1))"), "3 * *");
  EXPECT_EQ(text_of("getlabels(trees)"), "Girth; Height; Volume");
}

TEST_F(Expression, AssignmentsNameValuesAndOperandsKeepTheirs) {
  // The chain gives $a and $b the value 2, yet writing 7 into $a must leave $b at 2. An operand
  // likewise keeps the value it had when evaluated: 1 + 20 is 21 although both assignments go to
  // $b.
  EXPECT_EQ(run("$a := $b := 2\n$a + 1 =: $c\narray('$d') := $c"), "");
  run("assign($a, 1, 7)");
  expect_values({{"$a, $b, array('$D')", "7 2 3"},
                 {"($b := 1) + ($b := 20)", "21"},
                 {"sum(cols($a), $a := 10)", "17"}});
}

TEST_F(Expression, AssignWritesInPlace) {
  // The last statement reads $a while writing it. Its old cells must all be taken first: copying
  // one by one would put 1 in row 2, then read that 1 back for row 1, giving "1; 1".
  run("$t := ones(2,3)\nassign($t, 2;3, 7)\nassign($t, ?;(1,2), (8,9))\n$a := 1;2\nassign($a, "
      "(2,1), $a)");
  expect_values({{"$t", "8 9 1; 8 9 7"}, {"$a", "2; 1"}});
  expect_errors({{"assign($t, (1,2), (5,6))", 0}, {"assign($t, 0, 1)", 0}, {"assign($t, 1)", 49}});
}

TEST_F(Expression, GetvalueAsksOnTheConsole) {
  // Four lines serve five calls. The empty line gives a missing cell, and so does the last call,
  // which finds no input left.
  type_in("12.5\n12/03/1999\ntwo words\n\n");
  EXPECT_EQ(console_of("$v := getvalue('Age?')"), "Age?>");
  EXPECT_EQ(text_of("$v, getvalue(1) + 1, getvalue(1), getvalue(1), getvalue(1)"),
            "12.5 13/03/99 two words * *");
}

}  // namespace
}  // namespace durvomat
