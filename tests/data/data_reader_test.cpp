/*
 * Exercises the reader of text data files, from free format and header lines to labels and column
 * selection. Most cases put a text into x.dat through the shared fixture, let the engine read it
 * by the name x, and compare the cells as one string: blanks between cells, "; " between rows, *
 * for missing. Error cases compare the numeric code instead.
 */
#include "data/data_reader.h"

#include <filesystem>

#include "data/text_file_test.h"

namespace durvomat {
namespace {

using DataReader = text_file_test;

// R's write.table(na="*") of rows of iris, and with sep="," of rows of swiss.
TEST_F(DataReader, ReadsWhatRWrites) {
  EXPECT_EQ(cells_in("5.1 3.5 1.4 0.2 \"setosa\"\n"
                     "7 * 4.7 1.4 \"versicolor\"\n"),
            "5.1 3.5 1.4 0.2 setosa; 7 * 4.7 1.4 versicolor");
  EXPECT_EQ(cells_in("\"Rive Gauche\",42.8,27.7,22,29,58.33,19.3\n"
                     "\"Franches-Mnt\",92.5,39.7,5,5,93.4,20.2\n"),
            "Rive Gauche 42.8 27.7 22 29 58.33 19.3; Franches-Mnt 92.5 39.7 5 5 93.4 20.2");
}

TEST_F(DataReader, FreeFormat) {
  // The first record sets the column count unless /nc does: after "1,,3" the record "1,,,2" is cut
  // to "1 * *". A ~ at the end of a line joins the next one directly, so "5~" and "6" give 56. A
  // header line after data counts as data. The literal after \x1A is split because the escape
  // would otherwise take in the digit 5.
  const file_case cases[] = {
      {"", ""},
      {"\n ! only a comment\n\t\n", ""},
      {"/nc=3\n", ""},
      {"1,,3\n1,,,2\n", "1 * 3; 1 * *"},
      {"1 2,\n", "1 2 *"},
      {",5\n", "* 5"},
      {"1 , 2\t3", "1 2 3"},
      {"1,NA,3\n4 NA , 6\n", "1 * 3; 4 * 6"},
      {"1 2\n! note\n\n3 4 5\n/nr=1\n", "1 2; * *; 3 4; * *"},
      {"4 5~\n6\n7 ~  \n8\n", "4 56; 7 8"},
      {"1 2\r\n3 4 \r\n\x1A"
       "5 6\r\n",
       "1 2; 3 4"},
      {"/nc=2\n1-2\n12kg\n01/02/95\n", "1 -2; 12 *; 1 *"},
      {"'1.2.95' \"it's, so\" '5\" pipe' ''\n", "01/02/95 it's, so 5\" pipe *"},
      {"/ N = 1\n/NRows to read= 2\n1 9\n2\n3\n", "1; 2"},
      {"/nc=~\n2\n1 2 3\n", "1 2"},
  };
  for (const file_case& c : cases) EXPECT_EQ(cells_in(c.content), c.expected) << c.content;
}

TEST_F(DataReader, RepairsAreReportedOnTheConsoleByRecord) {
  // Comment lines are not counted, but the blank line is record 2. The empty cell in "1,,3" is
  // already missing and gives no message.
  put_file("/nc=3\n1 2\n! not counted\n\n1 abc 3\n1,NA,3\n1,,3\n");
  EXPECT_EQ(console_of("$a := x"),
            "Line: 1 Padded 1 empty cells by missing\n"
            "Line: 2 Padded 3 empty cells by missing\n"
            "Line: 3 Replace abc  by missing\n"
            "Line: 4 Replace NA by missing\n");
  EXPECT_EQ(results(), "");
}

TEST_F(DataReader, FaultyFiles) {
  // The limits are 16378 columns and 32700 rows, so 16379 and 32701 are the first values refused:
  // 11 when a header line asks for them, 39 when the data run over.
  const std::pair<std::string, int> cases[] = {
      {"/nc=0\n", 11},
      {"/nc=16379\n", 11},
      {"/nr=0\n", 11},
      {"/nr=32701\n", 11},
      {"/nr=99999999999\n", 11},
      {"/nr=\n", 11},
      {"/nc=1\n/nc=1\n", 11},
      {"/field=(n1)\n/nc=1\n", 11},
      {"/rows=1\n", 11},
      {"/=1\n", 11},
      {"/nc 3\n", 12},
      {"/field=(n1)\n/field=(n1)\n", 12},
      {"1\n'open\n", 55},
      {repeated("1 ", 16379), 39},
      {repeated("1\n", 32701), 39},
      {std::string(4 << 20, '1'), 16},
  };
  for (const auto& [content, code] : cases) {
    EXPECT_EQ(error_in(content), code) << content.substr(0, 40);
    // A failed read must leave no array behind under the name.
    EXPECT_FALSE(arr_find("x.dat"));
  }
  EXPECT_EQ(error_of("absent"), 28);
}

TEST_F(DataReader, TheLongestAndTheWidestArray) {
  std::string content;
  grid expected;
  for (int i = 1; i <= max_rows; ++i) {
    content += std::to_string(i) + repeated(" " + std::to_string(-i), 6) + '\n';
    // Makes a row of seven cells -i, then overwrites the first with i.
    expected.emplace_back(7, -i)[0] = i;
  }
  put_file(content);
  EXPECT_CELLS("x", expected, 0);

  put_file("/nc=16378\n" + repeated(repeated("7 ", max_columns) + '\n', 9));
  run("$wide := x");
  EXPECT_TRUE(cells_near(cells_of("$wide"), grid(9, std::vector<double>(max_columns, 7))));
}

TEST_F(DataReader, AFileIsReadOnce) {
  EXPECT_EQ(cells_in("1\n"), "1");
  // The array in memory still answers, also under the name in capitals, until %delete makes the
  // next use read the file.
  write_file("x.dat", "2\n");
  EXPECT_EQ(text_of("X"), "1");
  run("%delete x");
  EXPECT_EQ(text_of("x"), "2");
}

TEST_F(DataReader, LabelsComeFromTheNamesFileInTheSameDirectory) {
  std::filesystem::create_directory("v1.0");
  // The names file is found by cutting at the first dot of the file name, not of the path: a.b.dat
  // gives a.nam, and v1.nam is a decoy.
  write_file("v1.0/a.b.dat", "1 2 3 4\n");
  write_file("v1.0/a.nam", "'Age'\n*\n'Sex'\n");
  write_file("v1.nam", "'Wrong'\n");
  dat_read_file("v1.0/a.b.dat");
  const scratch<value> labels = arr_column_labels(*arr_require("v1.0/a.b.dat"));
  EXPECT_THAT(labels, testing::ElementsAre(text("Age"), missing, text("Sex"), missing));
}

TEST_F(DataReader, AFaultyNamesFileFailsEveryTime) {
  write_file("x.nam", "'open\n");
  EXPECT_EQ(error_in("1\n"), 55);
  // A second try would succeed if the first had kept the array without its labels.
  EXPECT_EQ(error_of("x"), 55);
}

TEST_F(DataReader, ColumnSelectionAndQuotedNumbers) {
  write_file("x.nam", "'A'\n'B'\n'C'\n");
  const int columns[] = {3, 1, 3};
  for (const char* content : {"1 'unwanted' '25'\n", "/field=(n1,c8,c2)\n1unwanted25\n"}) {
    put_file(content);
    run("$x := import('x', columns=(3,1,3), numeric=1)");
    EXPECT_CELLS("$x", {{25, 1, 25}});
    EXPECT_EQ(labels_of("$x"), "C A C");
  }
  // With two columns in the file, the selected column 3 does not exist.
  put_file("1 2\n");
  EXPECT_THAT([&] { dat_read_file("x.dat", {.columns = columns}); },
              testing::ThrowsMessage<failure>(HasSubstr("column selection")));
}

}  // namespace
}  // namespace durvomat
