/*
 * Feeds problem texts to the solver's reader and checks which are refused, with what message, and
 * what the accepted ones leave in the problem and its reports. Two token functions are tested
 * directly; the rest goes through run() and error_of() of the fixture. GoogleTest builds a new
 * fixture for each test, so runs within one test share an lp_state and can inherit sizes from the
 * run before, while separate tests start afresh. The last tests fill the element store to its
 * limit and put damaged tokens into a good problem.
 */
#include <climits>
#include <random>

#include "lp/solver_test.h"

namespace hobrantix {
namespace {

using Reader = solver_test;

const std::string field_error = "Field entry error. Program terminated.\n\n";
const std::string missing_coefficient = "Warning : Matching coeff. not found.\n";

TEST(Tokens, NumbersAreReadFromTheStartOfTheToken) {
  // Reading stops at the first character that can't continue the number, so "-3.9" gives -3, and a
  // token with no number at its start gives 0. A leading zero does not mean octal: "010" is 10.
  // Values outside the range of int stop at its ends instead of wrapping.
  const std::pair<std::string, int> integers[] = {{"12", 12},
                                                  {"+7x", 7},
                                                  {"-3.9", -3},
                                                  {"x1", 0},
                                                  {"+-1", 0},
                                                  {"010", 10},
                                                  {"99999999999", INT_MAX},
                                                  {"-99999999999", INT_MIN}};
  for (const auto& [token, value] : integers) EXPECT_EQ(to_integer(token), value) << token;

  const std::string zeros(400, '0');
  const std::pair<std::string, double> reals[] = {
      {"+1.5", 1.5},   {"-.5e1kg", -5}, {"2,5", 2},    {"1e", 1},     {"--1", 0},
      {"-", 0},        {"abc", 0},      {"0x1p4", 16}, {"1e-999", 0}, {"0." + zeros + "1", 0},
      {zeros + "3", 3}};
  for (const auto& [token, value] : reals) EXPECT_EQ(to_real(token), value) << token;

  // Overflow is refused although underflow is not: a 1 with 400 zeros and e-5 is 1e395, beyond the
  // range of double, while 1e-999 above reads as 0.
  for (const std::string& token :
       std::vector<std::string>{"inf", "-Infinity", "nan", "1e999", "1" + zeros + "e-5"}) {
    EXPECT_THROW(to_real(token), input_error) << token;
  }
}

TEST_F(Reader, RefusesBadInput) {
  const std::string too_big =
      "You are trying to solve a problem that is too big for this program.\n"
      "The largest problem has 700 constraints and 700 variables.\n\n";
  const std::string mismatch = "Mismatch of number of constraints and number of RHS values.\n";
  const std::string out_of_order = "The row numbers are not in order.\n";
  // The cases run in order on one state. The first must stay first, because a missing n is taken
  // over from an earlier problem, as SizesHaveDefaults shows.
  const std::pair<std::string, std::string> cases[] = {
      {"/ MAX 3 /", field_error},  // no earlier problem has left an n
      {"/ max 1 1 /", "MAX or MIN not specified. Program terminated.\n\n"},
      {"/ MAX /", field_error},
      {"/ MAX 0 1 / / /", field_error},
      {"/ MAX 1 -1 / / 1 L 1 / 1 /", field_error},
      {"/ MAX 701 1 /", too_big},
      {"/ MAX 1 701 /", too_big},
      {"/ MAX 1 1 701 /", too_big},
      {"/ MAX 99999999999 99999999999 /", too_big},
      {"/ MAX 1 1 / 2 1 / 1 L 1 / 1 /", field_error},
      {"/ MAX 1 1 / 1 nan / 1 L 1 / 1 /", field_error},
      {"/ MAX 1 1 1 / / -1 1 / 1 L 1 / 1 /", field_error},
      {"/ MAX 1 1 / / 2 L 1 / 1 /", field_error},
      {"/ MAX 1 1 / / 1 L 1 / 1 2 1 /", field_error},
      {"NAMES / MAX 1 1 / / 1 L 1 / 1 / 0 2 r", field_error},
      {"/ MAX 2 1 / / 2 L 1 1 l 1 /", "The sign of the constraint number - 2 is not valid.\n"},
      {"/ MAX 2 1 / / 1 L 1 2 L /", mismatch},
      {"/ MAX 2 1 / / 1 L 1 2 N 1 /", mismatch},
      {"/ MAX 2 1 / / 1 L 1 0 L 1 2 L 1 /", mismatch},
      {"/ MAX 1 1 / / 1 L 1 / 2 1 /", missing_coefficient},
      {"/ MAX 1 1 / / 1 L 1 / 2 1 1 /", out_of_order},
      {"/ MAX 1 1 / / 1 L 1 / /", out_of_order},
  };
  for (const auto& [input, message] : cases) EXPECT_EQ(error_of(input), message) << input;
}

TEST_F(Reader, RefusesAFileCutOffAnywhere) {
  const std::string input = "A / MAX 2 2 1 / 1 3 2 5 / 1 2 / 1 L 4 2 L 6 / 1 1 1 2 1 / 2 1 1 /";
  // Cuts at every blank, from the empty text up to the input without its last slash. Even that
  // slash is required.
  for (std::size_t end = 0; end != input.npos; end = input.find(' ', end + 1)) {
    EXPECT_EQ(error_of(input.substr(0, end)), field_error) << end;
  }
  EXPECT_EQ(error_of(input), "accepted");
}

TEST_F(Reader, SizesHaveDefaults) {
  // Tabs, line ends and blanks all separate tokens, and "/end" serves as a slash. With the third
  // number left out there is no list of bounds, so the rows follow the costs directly.
  run("PICTURE NONE whatever\t/\r\nMAX\n2\n2 /end 1 3 2 5 / 1 L 4 2 L 6 / 1 1 1 2 1 / 2 1 1 /");
  EXPECT_THAT(report, StartsWith("            Number of constraints : ^C^ 2.\n"
                                 "              Number of variable  : ^C^ 2.\n"
                                 "Number of upper bounded variables : ^C^ 0.\n"
                                 "ITRMAX = ^C^ 12, ^C^ IRMAX = ^C^ 1.\n"));
  // Only m is given here, so n stays 2 from the run above. Swapping the runs would change the
  // result.
  run("/ MAX 1 / 2 1 / 1 L 4 / 1 2 1 /");
  EXPECT_EQ(problem.n, 2);
  // With -1 there is no list of bounds either. The ITRMAX of 0 is replaced by a default, the 7 is
  // taken as IRMAX, and the 8 and 9 are surplus.
  run("/ MAX 1 2 -1 0 7 8 9 / 2 1 / 1 L 4 / 1 2 1 /");
  EXPECT_THAT(report, HasSubstr("-1.\nITRMAX = ^C^ 15, ^C^ IRMAX = ^C^ 7.\n"));
}

TEST_F(Reader, ObjectiveAndBoundListsApplyInOrderUpToColumnZero) {
  // The cost pairs are (1, 1), (2, 2), (1, 3) and (0, 0): the later value for column 1 wins, and
  // column 0 ends the list before the nan can be refused. MIN stores costs negated, hence -3 and
  // -2. In the bounds, column 1 has no value before the slash, so it brings the warning and keeps
  // no_bound.
  run("/ MIN 1 2 1 / 1 1 2 2 1 3 0 0 2 9 7 nan / 2 5 1 / 1 L 4 / 1 /");
  EXPECT_EQ(problem.cost[1], -3);
  EXPECT_EQ(problem.cost[2], -2);
  EXPECT_EQ(problem.bound[1], no_bound);
  EXPECT_EQ(problem.bound[2], 5);
  EXPECT_THAT(console, StartsWith(missing_coefficient));

  const std::string all_zero = "All the linear coeffs. are zero.\n";
  EXPECT_THAT(report, Not(HasSubstr(all_zero)));
  // Column 0 comes first, so the 5 is not stored and every cost stays zero.
  run("/ MAX 1 1 / 0 5 / 1 L 4 / 1 /");
  EXPECT_THAT(console, StartsWith(all_zero));
  EXPECT_THAT(report, HasSubstr(all_zero));
}

TEST_F(Reader, RowWithoutARightHandSideGetsADefault) {
  // Row 3 is given twice, and the later entry counts. These are three entries for three rows, so
  // the invalid sign "?" after them does no harm. Row 2 has no entry: its default is LE 0 with
  // five columns and NC with one.
  const std::string rest = " / 1 1 / 1 LE 4 3 G 1 3 Equal 2 9 ? surplus / 1 / 2 / 3 1 1 /";
  run("/ MAX 3 5" + rest);
  EXPECT_THAT(row(2), StartsWith("LE 0.000"));
  EXPECT_THAT(row(3), StartsWith("EQ 2.000"));
  run("/ MAX 3 1" + rest);
  EXPECT_THAT(row(2), StartsWith("NC"));
}

TEST_F(Reader, RowsAreStoredSparseAndByColumn) {
  run("/ MAX 2 5 / 1 1 / 1 L 4 2 L 4 / 1  4 7  1 2  0 8  4 3  2 0  5 1 / 2 /");
  // Column 4 keeps its later value 3, column 0 is skipped without ending the row, and the zero of
  // column 2 takes no place, which leaves two elements. Row 2 is empty and still holds one.
  const double first_row[] = {2, 0, 0, 3, 0};  // the sixth pair is one too many
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(lp_get_coefficient(problem, 1, j), first_row[j - 1]);
  EXPECT_EQ(problem.elements(1).size(), 2);
  EXPECT_EQ(problem.elements(2).size(), 1);
}

TEST_F(Reader, Names) {
  // A slash where a name is due brings the warning, and the name of column 1 stays blank. Longer
  // names are cut to eight characters.
  run("NAMES " + small_problem + " 1 / 2 abcdefghij 0 2 / 1 first 2");
  EXPECT_THAT(console, StartsWith("Warning : Matching name for variable 1 not found.\n"
                                  "Warning : Matching name for variable 2 not found.\n"));
  EXPECT_THAT(report, HasSubstr("\n  1 ^C^          ^C^      3.000"));
  EXPECT_THAT(report, HasSubstr("\n  2 ^C^ abcdefgh ^C^      5.000"));
  EXPECT_THAT(report, HasSubstr("\n  1 ^C^ first ^C^    LE"));
}

// Every row has all n columns, so the problem asks for m * n places in the store.
std::string dense_problem(int m, int n) {
  const std::string pairs = for_each_number(n, [](auto j) { return j + " 2"; });
  return "/ MAX " + std::to_string(m) + " " + std::to_string(n) + " / 1 1 / " +
         for_each_number(m, [](auto i) { return i + " L 8"; }) + "/ " +
         for_each_number(m, [&](auto i) { return i + " " + pairs + "/"; });
}

TEST_F(Reader, StoreHoldsFourThousandElements) {
  const std::string banner =
      "\n EITHER THE AA VECTOR IS FULL WITH 4000 ELEMENTS OR"
      "\n THE NO OF CONSTRAINTS IS ABOUT TO EXCEED 700";
  // 3500 elements in the largest number of rows, then exactly 4000.
  EXPECT_EQ(run(dense_problem(700, 5)), end_state::optimum);
  EXPECT_EQ(run(dense_problem(8, 500)), end_state::optimum);

  // In the last row: a report follows, with nothing in it of the problem before.
  EXPECT_EQ(run("A " + dense_problem(6, 700)), end_state::store_full);
  EXPECT_EQ(console, banner);
  EXPECT_THAT(report, HasSubstr(banner + "      2.00      2.00"));
  EXPECT_EQ(objective(), 0);
  EXPECT_THAT(report, Not(HasSubstr("Limit")));
  EXPECT_EQ(solution, "");

  // Row 6 overflows again, at 3500 + 700, but three rows are still to come, and the output stops
  // at the printed elements.
  EXPECT_EQ(run(dense_problem(9, 700)), end_state::store_full);
  EXPECT_EQ(console, banner);
  EXPECT_THAT(report, EndsWith("      2.00"));

  // Filled to the brim, the store refuses the next row too.
  EXPECT_EQ(run("A " + dense_problem(10, 500)), end_state::store_full);
  EXPECT_EQ(console, banner + banner);
}

// Under the sanitizers this also watches the arrays.
TEST_F(Reader, DamagedInputIsRefusedOrRunsToAnEnd) {
  std::istringstream text("A " + read_file(source_path("examples/bakery.lp")));
  const std::vector<std::string> tokens(std::istream_iterator<std::string>(text), {});
  // The empty entry deletes a token, since input is split at blanks. The large and tiny numbers
  // aim at sizes, indices and arithmetic.
  const char* damage[] = {"",  "/", "0", "-1",  "1",     "2",      "3",      "4",    "700",
                          "E", "G", "N", "MIN", "1e308", "-1e308", "1e-308", "1e11", "2147483648"};
  // The standard fixes the sequence of this engine, and plain remainders keep it the same with
  // every library, so a failing round can be repeated.
  std::mt19937 random(1);
  int accepted = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> damaged = tokens;
    for (int k = 0; k < 3; ++k) {
      const std::size_t place = random() % tokens.size();
      damaged[place] = damage[random() % std::size(damage)];
    }
    std::string input;
    for (const std::string& token : damaged) input += token + " ";
    if (error_of(input) != "accepted") continue;
    ++accepted;
    EXPECT_NE(state->basis.IST, end_state::running) << input;
  }
  // Guards against a loop that passes because nearly every input was refused.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace hobrantix
