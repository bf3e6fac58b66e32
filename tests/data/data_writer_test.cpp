/*
 * Checks the text that the writer produces for data and names files, and that reading it back
 * gives the same cells and labels. The fixture builds $a, assigns it to x and reads x.dat from
 * disk. Round trips must delete x from memory first, or the comparison would see the stored array
 * instead of the file. The last tests cover backups, refusals and failing writes, after which the
 * earlier files must be intact.
 */
#include "data/data_writer.h"

#include <random>

#include "data/text_file_test.h"
#include "platform/faults.h"

namespace durvomat {
namespace {

class DataWriter : public text_file_test {
 public:
  // The text of x.dat once these cells have been assigned to it.
  static std::string written(const grid& cells, const std::vector<std::string>& labels = {}) {
    set_labelled(cells, labels);
    run("x := $a");
    return read_file("x.dat");
  }

  static void set_labelled(const grid& cells, const std::vector<std::string>& labels) {
    set("$a", cells);
    // Columns count from 1. Columns beyond the end of the list stay without a label.
    for (int j = 1; const std::string& label : labels) {
      vec_arr(*arr_require("$a"), j++).name = text(label);
    }
  }

  static void expect_round_trip(const grid& cells) {
    const std::string content = written(cells);
    run("%delete x");  // unlike "*", this keeps the codes of the texts
    EXPECT_CELLS("x", cells, 0) << "\n" << content.substr(0, 2000);
  }
};

TEST_F(DataWriter, FixedForm) {
  // A numeric column shares its number of decimals, so -2 is written as -2.0; its four characters
  // and one separating blank make n5. A missing text is left blank, while a missing number or date
  // becomes *.
  EXPECT_EQ(written({{1.5, 100, text("a"), date(1, 2, 1995)}, {-2, missing, missing, missing}},
                    {"Dose", "", "Arm"}),
            "!Dose,Col2,Arm,Col4\n/nr=2\n/field=(n5,n4,s1,c1,d9)\n"
            "  1.5 100 a 01/02/95\n"
            " -2.0   *   *       \n");
  EXPECT_EQ(read_file("x.nam"), "/nr=4\n/field=(s1,c4)\n Dose\n     \n Arm \n     \n");
}

TEST_F(DataWriter, LikeColumnsShareAnItemAndLongRecordsTakeSeveralLines) {
  // At width 15 the first five columns fill the line exactly: 3 times 3 plus 2 times (1 + 2). The
  // text of 19 characters exceeds the width by itself and gets its own line, as does the number
  // after it. Without separators the record needs 30 characters and fits in 80.
  const grid cells = {{10, 20, 30, text("ab"), text("cd"), text("wider than the line"), 1}};
  run("%format width=15");
  EXPECT_EQ(
      written(cells),
      "/nr=1\n/field=(3n3,2(s1,c2),/s1,c19,/n2)\n 10 20 30 ab cd\n wider than the line\n 1\n");
  run("%format separ=0 width=80");
  EXPECT_EQ(written(cells), "/nr=1\n/field=(3n2,2c2,c19,n1)\n102030abcdwider than the line1\n");
}

TEST_F(DataWriter, FreeForm) {
  run("%format");
  // Free form keeps six significant digits, ends each cell with a tab, and picks the quote
  // character that the text does not contain.
  EXPECT_EQ(
      written({{1234567, text("a b"), date(1, 2, 2005)}, {0.00001, text("5\" pipe"), missing}},
              {"Dose"}),
      "!Dose,Col2,Col3\n/nc=3\n/nr=2\n"
      "1.23457e6\t\"a b\"\t'01/02/2005'\t\n"
      "1e-5\t'5\" pipe'\t*\t\n");
  EXPECT_EQ(read_file("x.nam"), "/nc=1\n/nr=3\n\"Dose\"\t\n*\t\n*\t\n");
}

TEST_F(DataWriter, PrintingHasNoHeaderLines) {
  set_labelled({{1.5, text("it's \"so\"")}, {20, missing}}, {"Dose"});
  // Printed text may hold both kinds of quotes, since it need not be read back; the same text in a
  // column that needs quotes is refused on writing.
  EXPECT_EQ(run("$a"), "  1.5 it's \"so\"\n 20.0          \n");
  EXPECT_EQ(run("%format\n$a"), "1.5\t\"it's \"so\"\"\t\n20\t*\t\n");
}

TEST_F(DataWriter, WithoutHeaderOnlyTheNamesFileKeepsItsOwn) {
  run("%noheader");
  EXPECT_EQ(written({{1, 2}, {text("a"), 3}}, {"A", "B"}), " 1 2\n a 3\n");
  run("%delete *");
  EXPECT_EQ(labels_of("x"), "A B");
}

TEST_F(DataWriter, MixedColumnsAreQuoted) {
  // A column of mixed kinds is an n field, where quotes tell a text or a date from a number. The
  // longest cell, '01/02/95', has 10 characters with its quotes, and the separator makes 11.
  EXPECT_EQ(written({{text("Age")}, {12.5}, {date(1, 2, 1995)}, {missing}}),
            "/nr=4\n/field=(n11)\n      \"Age\"\n       12.5\n '01/02/95'\n          *\n");
}

TEST_F(DataWriter, NoRecordIsTakenForACommentOrAHeaderLine) {
  // The three layouts move the risky character about: behind a separator, on a line of its own, or
  // at the very start of a line.
  for (const char* format : {"%format width=80", "%format width=1", "%format separ=0 width=80"}) {
    run(format);
    expect_round_trip({{text("a")}, {text("!b")}, {text("c")}});
    expect_round_trip({{text("/nr=1")}, {text("b")}});
    expect_round_trip({{missing, 1}, {text("b"), 2}, {missing, 3}});
    expect_round_trip({{text("a"), text("b")}, {missing, text("!c")}});
    // Read as syntax, a ~ at a line end would join two records and \x1A would end the file.
    expect_round_trip({{text("a~")}, {text("\x1A")}, {missing}});
  }
  written({{1, 2, 3}}, {"", "B", "!C"});
  run("%delete *");
  EXPECT_EQ(labels_of("x"), "* B !C");
}

TEST_F(DataWriter, RandomArraysReadBack) {
  // The fixed seed gives the same arrays on each run. Texts such as "*" and "12" must come back as
  // texts, not as missing or a number.
  std::mt19937 random(1);
  const char* const texts[] = {"a", "two words", "!", "/", "*", "12", "a,b", "it's", "5\"", "~"};
  const auto cell = [&](unsigned classes) -> value {
    const unsigned kind = random() % 4;
    // Bits 0, 1 and 2 of classes admit numbers, dates and texts; a kind whose bit is clear becomes
    // missing. With classes 5, a column holds numbers, texts and missing cells; with 0 it is
    // wholly missing.
    if (kind == 3 || !(classes >> kind & 1)) return missing;
    // Quarters from -1000 to 1000 need at most five digits, as in 999.75, so free form loses
    // nothing and the comparison can be exact.
    if (kind == 0) return (int(random() % 8001) - 4000) / 4.0;
    return kind == 1 ? val_make_date(1 + random() % 146000) : text(texts[random() % 10]);
  };
  for (const char* format : {"%format", "%format separ=0 width=12", "%format separ=3 width=4096"}) {
    run(format);
    for (int trial = 0; trial < 100; ++trial) {
      run("%date " + std::to_string(trial % 3));
      grid cells(1 + random() % 4);
      for (int columns = 1 + random() % 6; columns > 0; --columns) {
        // Drawn once per column, so that its rows share the same mix of kinds.
        const unsigned classes = random() % 8;
        for (auto& row : cells) row.push_back(cell(classes));
      }
      expect_round_trip(cells);
    }
  }
}

TEST_F(DataWriter, WideArraysReadBack) {
  grid cells(2);
  for (int j = 0; j < 4000; ++j) {
    // Texts and numbers alternate, so no two neighbouring columns are alike and the layout line
    // grows very long.
    for (auto& row : cells) row.push_back(j % 2 ? j : text("column " + std::to_string(j)));
  }
  expect_round_trip(cells);
  run("%format");
  expect_round_trip(cells);
}

TEST_F(DataWriter, LineEndsInTextsBecomeBlanks) {
  for (const char* format : {"%format width=80", "%format"}) {
    run(format);
    written({{text("a\nb"), text("c\rd")}, {text("e"), 1}}, {"two\nlines"});
    run("%delete *");
    EXPECT_EQ(text_of("x"), "a b c d; e 1");
    EXPECT_EQ(labels_of("x"), "two lines *");
  }
}

TEST_F(DataWriter, TheNameGivesWhatWasWrittenLast) {
  written({{1, 2}}, {"A", "B"});
  run("%delete *");
  EXPECT_EQ(labels_of("x"), "A B");
  written({{3, 4}}, {"C", "D"});
  EXPECT_EQ(text_of("x"), "3 4");
  EXPECT_EQ(text_of("$a"), "3 4");
  // Reading labels must not leave the names file behind as an array of its own.
  EXPECT_FALSE(arr_find("x.nam"));
  EXPECT_THAT(read_file("x.bkd"), HasSubstr(" 1 2\n"));
  EXPECT_THAT(read_file("x.bkn"), HasSubstr(" A\n"));

  // An empty array empties the data file but leaves the names file of the previous write.
  EXPECT_EQ(written({}), "");
  EXPECT_THAT(read_file("x.nam"), HasSubstr(" C\n"));
}

TEST_F(DataWriter, ANamesFileIsNotOverwrittenByItsOwnLabels) {
  set_labelled({{text("Age")}}, {"Label"});
  // The target is itself a names file, so writing the label would replace the data just stored.
  run("x.NAM := $a\n%delete *");
  EXPECT_EQ(text_of("x.nam"), "Age");
}

TEST_F(DataWriter, WhatIsRefusedTouchesNoFile) {
  const std::string before = written({{1}}, {"A"}), names_before = read_file("x.nam");
  // Both files must keep their contents, no backup may appear, and x must still give its old
  // value.
  const auto expect_refused = [&](int code) {
    EXPECT_EQ(error_of("x := $a"), code);
    EXPECT_EQ(read_file("x.dat"), before);
    EXPECT_EQ(read_file("x.nam"), names_before);
    EXPECT_FALSE(file_exists("x.bkd"));
    EXPECT_EQ(text_of("x"), "1");
  };
  set("$a", {{2}, {text("it's \"so\"")}});
  // The number above it makes the column mixed, so the text needs quotes, and it contains both
  // kinds.
  expect_refused(55);
  set("$a", {{2}, {text(std::string(237, 'a'))}});
  // 237 characters, two quotes and a separator make 240, one more than the widest field of 239.
  expect_refused(55);
  set_labelled({{2, 3}}, {"", "it's \"so\""});
  expect_refused(55);

  set("$a", {{2}});
  // A separator of 239 and a digit again make 240.
  run("%format separ=239");
  expect_refused(27);

  // Restores a layout that can be written, so that the failures below come from the writes
  // themselves.
  run("%format separ=1");
  for (const int failing_write : {1, 2, 3}) {  // the header, the rows, the close
    sys_faults.failing_write = failing_write;
    EXPECT_THAT([] { dat_store_array(*arr_require("$a"), "x"); },
                testing::ThrowsMessage<failure>(HasSubstr("Write error")));
    EXPECT_EQ(read_file("x.dat"), before);
  }

  // The loop runs over the rows of x while its body assigns to x; the refusal comes at %enddo,
  // before the file is touched.
  run("%do $row x\nx := $a");
  EXPECT_EQ(error_of("%enddo"), 8);
  EXPECT_EQ(read_file("x.dat"), before);

  // The data file's name has 78 characters, but with .nam it comes to 80.
  const std::string long_name(76, 'n');
  EXPECT_EQ(error_of(long_name + ".d := $a"), 10);  // the path of its names file is too long
  EXPECT_FALSE(file_exists(long_name + ".d"));
}

}  // namespace
}  // namespace durvomat
