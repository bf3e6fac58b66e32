/*
 * Checks the import function on text files, spreadsheets, dBASE tables and Velk databases. The
 * binary files are built byte by byte by small helpers, written to disk, and imported through an
 * expression that the engine evaluates. Each format is tested for its cell types, missing values,
 * labels and column selection, then for refusing damaged input. For spreadsheets and dBASE,
 * complete sample files are also cut short at each length and damaged at each byte.
 */
#include <cstdint>

#include "support/engine_test.h"

namespace durvomat {
namespace {

using namespace std::string_literals;

template <class T>
std::string bytes_of(T number) {
  // Copies the number as it lies in memory. The formats store the low byte first, so this relies
  // on a little-endian host, and the argument's type decides the length: 9.0 gives eight bytes.
  return {reinterpret_cast<const char*>(&number), sizeof number};
}

std::string words(std::initializer_list<int> list) {
  std::string bytes;
  // The cast keeps the low 16 bits, so -7 is stored in two's complement and 0xFFFF fits as well.
  for (const int word : list) bytes += bytes_of(static_cast<std::uint16_t>(word));
  return bytes;
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// Each import_of call overwrites the same file, so an expression must be evaluated before the next
// one is made.
struct import_test : engine_test {
  // Writes the file "f", and returns the expression that imports it.
  static std::string import_of(int type, const std::string& bytes, const std::string& more) {
    write_file("f", bytes);
    return "import('f', type=" + std::to_string(type) + more + ")";
  }

  // Every shortened copy of a file is refused, and no damaged one gives an internal error.
  static void expect_robust(int type, const std::string& bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      EXPECT_EQ(error_of(import_of(type, bytes.substr(0, k), "")), 57) << k;
      // Where the byte already has the wrong value the file is undamaged, so -1, no error, has to
      // be among the accepted results.
      for (const char wrong : {'\0', '\x09', '\xFF'}) {
        std::string damaged = bytes;
        damaged[k] = wrong;
        EXPECT_THAT(error_of("$x := " + import_of(type, damaged, ", numeric=1")),
                    testing::AnyOf(-1, 39, 55, 57))
            << k;
      }
    }
  }
};

// ---- The command, and text files.

using Import = import_test;

TEST_F(Import, RefusesBadRequests) {
  EXPECT_THAT(call("import('a';'b')"), HasSubstr("The only input required is the filename"));
  EXPECT_THAT(call("import(1)"), HasSubstr("File name expected in string format"));
  EXPECT_EQ(error_of("import('a', type=4)"), 27);
  EXPECT_EQ(error_of("import('a', 'b')"), 49);
  // The s suffix matters: looping over the plain literal would also visit its terminating zero.
  for (const char type : "0123"s) EXPECT_EQ(error_of("import('a', type="s + type + ")"), 28);
}

TEST_F(Import, APartOfATextFileDoesNotTakeItsName) {
  write_file("x.dat", "1 \"2.5\"\n");
  // Had this import, or the numeric one, taken the name x, then x + 0 would not see both columns
  // with "2.5" as a text, which arithmetic turns into missing.
  EXPECT_EQ(text_of("import('x', columns=2)"), "2.5");
  EXPECT_CELLS("import('x', numeric=1)", {{1, 2.5}});
  EXPECT_CELLS("x + 0", {{1, missing}});
  // The array x is already in memory with the old contents. Importing the whole file reads it
  // again, and x then gives the new value.
  write_file("x.dat", "3\n");
  EXPECT_EQ(text_of("import('x'), import('x'), x"), "3 3 3");
}

TEST_F(Import, TakesNamesWithBlanks) {
  write_file("my data.dat", "1 2\n");
  write_file("my data.nam", "\"a\"\n\"b\"\n");
  EXPECT_EQ(labels_of("import('my data', columns=(2,1))"), "b a");
}

// ---- Spreadsheets.

std::string record(int opcode, const std::string& body = "") {
  // Each record is its opcode and the length of its body as two words, followed by the body.
  return words({opcode, static_cast<int>(body.size())}) + body;
}

// The range C3..E4.
std::string worksheet(const std::string& cells, int version = 0x0406) {
  // The range gives first column, first row, last column and last row, counted from 0 and
  // inclusive. The record 0x96 is there to be stepped over.
  return record(0, words({version})) + record(0x96, "skipped") + record(6, words({2, 2, 4, 3})) +
         cells + record(1);
}

std::string worksheet_cell(int opcode, int row, int column, const std::string& contents) {
  // One format byte comes first, then the column before the row.
  return record(opcode, "\xFF" + words({column, row}) + contents);
}

// The range A2..C3.
std::string biff(int version, const std::string& cells) {
  // These ranges list rows before columns and end one past the last: 1, 3, 0, 3 means rows 1 and 2
  // and columns 0 to 2. The opcode of the opening record tells the version.
  const std::string start = version == 2
                                ? record(9, words({2, 0x10})) + record(0, words({1, 3, 0, 3}))
                                : record(version == 3 ? 0x209 : 0x409, words({0, 0x10, 0})) +
                                      record(0x200, words({1, 3, 0, 3, 0}));
  return start + cells + record(10);
}

std::string biff2_cell(int opcode, int row, int column, const std::string& contents) {
  // Version 2 puts three attribute bytes after the row and column, where later versions have one
  // word.
  return record(opcode, words({row, column}) + "abc" + contents);
}

std::string biff3_cell(int opcode, int row, int column, const std::string& contents) {
  return record(opcode, words({row, column, 15}) + contents);
}

struct ImportSheet : import_test {
  static std::string sheet(const std::string& bytes, const std::string& more = "") {
    return import_of(1, bytes, more);
  }

  // Covers integers, numbers, labels and formulas. The number followed by "xx" shows that a longer
  // body is accepted, and the infinite formula result must read as missing. The label needs its
  // closing zero, hence the s suffix.
  const std::string every_worksheet_cell = worksheet(
      worksheet_cell(13, 2, 2, words({-7})) + worksheet_cell(14, 2, 3, bytes_of(1.5)) +
      worksheet_cell(14, 2, 4, bytes_of(2.5) + "xx") + worksheet_cell(15, 3, 2, "'abc\0"s) +
      worksheet_cell(16, 3, 3, bytes_of(9.0) + "code") +
      worksheet_cell(16, 3, 4, bytes_of(infinity)));

  // In the packed number 1234 << 2 | 3, bit 1 marks an integer and bit 0 a division by 100, so it
  // reads as 12.34.
  const std::string every_biff3_cell =
      biff3_cell(0x203, 1, 0, bytes_of(1.5)) + biff3_cell(0x204, 1, 1, words({2}) + "ab") +
      biff3_cell(0x406, 1, 2, bytes_of(3.0) + "code") + worksheet_cell(2, 2, 0, words({-4})) +
      biff3_cell(0x27E, 2, 1, bytes_of(1234 << 2 | 3)) + biff3_cell(0x205, 2, 2, words({1}));
};

TEST_F(ImportSheet, ReadsWorksheetsWithARowToSpare) {
  // The range has two rows, yet the array gets a third one, wholly missing.
  EXPECT_EQ(text_of(sheet(every_worksheet_cell)), "-7 1.5 2.5; abc 9 *; * * *");
  EXPECT_EQ(results(), "Spreadsheet file is from 123 V2 or Symphony V1.1\n");
  // In this version a length byte follows the alignment mark and no closing zero is needed.
  EXPECT_EQ(text_of(sheet(worksheet(worksheet_cell(15, 2, 2, "'\3abc"), 0x5120), ", col=1")),
            "abc; *; *");
}

TEST_F(ImportSheet, ReadsExcel) {
  // 40000 shows that these integers are unsigned, unlike those of worksheets. A formula whose last
  // word is 0xFFFF has no number as its result and reads as missing.
  const std::string cells = biff2_cell(2, 1, 0, words({40000})) +
                            biff2_cell(3, 1, 1, bytes_of(1.5)) + biff2_cell(4, 2, 0, "\2ab") +
                            biff2_cell(6, 2, 1, bytes_of(3.0) + "code") +
                            biff2_cell(6, 2, 2, words({0, 0, 0, 0xFFFF}));
  EXPECT_EQ(text_of(sheet(biff(2, cells))), "40000 1.5 *; ab 3 *");
  EXPECT_EQ(text_of(sheet(biff(3, every_biff3_cell))), "1.5 ab 3; -4 12.34 *");
  EXPECT_EQ(text_of(sheet(biff(4, every_biff3_cell))), "1.5 ab 3; -4 12.34 *");
  // Three files were imported, but the output compared is that of the last one.
  EXPECT_EQ(results(), "Spreadsheet file is from Excel 4\n");
}

TEST_F(ImportSheet, DecodesRkNumbers) {
  // Without bit 1 the value is the upper part of a double: 0xBFF00001 is -1 divided by 100.
  // 0xFFFFFFEE has bit 1 set and is an integer; shifting out the two flag bits leaves -5.
  // Infinity, NaN and numbers as large as 2^99 become missing.
  const std::pair<std::uint32_t, double> cases[] = {
      {0x3FF00000, 1},       {0xBFF00001, -0.01},   {0xFFFFFFEE, -5},
      {0x7FF00000, missing}, {0x7FF80000, missing}, {0x46200000, missing}};  // the last is 2^99
  for (const auto& [rk, number] : cases) {
    EXPECT_CELLS(sheet(biff(3, biff3_cell(0x27E, 1, 0, bytes_of(rk)))) + "[1;1]", {{number}});
  }
}

TEST_F(ImportSheet, ConvertsOnlyTextsThatAreWhollyAValue) {
  // The '?' stands where the length byte goes. Its value, 63, is more than the text has, and the
  // text still ends with its record.
  const std::string file = biff(2, biff2_cell(4, 1, 0, "?12.5") + biff2_cell(4, 1, 1, "?12.5 kg") +
                                       biff2_cell(4, 1, 2, "?'tis"));
  EXPECT_CELLS(sheet(file) + "[1] + 0", {{missing, missing, missing}});
  EXPECT_CELLS(sheet(file, ", numeric=1") + "[1] + 0", {{12.5, missing, missing}});
  EXPECT_EQ(text_of(sheet(file, ", numeric=1") + "[1]"), "12.5 12.5 kg 'tis");
}

TEST_F(ImportSheet, StaysInStepAfterALongLabel) {
  // The label is cut to 239 characters, but the next record must be found by the stored length, or
  // the 5 would be lost.
  const std::string cells = worksheet_cell(15, 2, 2, "'" + std::string(400, 'x') + '\0') +
                            worksheet_cell(13, 2, 3, words({5}));
  EXPECT_EQ(text_of(sheet(worksheet(cells)) + "[1]"), std::string(239, 'x') + " 5 *");
}

TEST_F(ImportSheet, ChoosesColumns) {
  // Columns come in the order asked for. Unlike in text files, naming a column twice is refused.
  EXPECT_EQ(text_of(sheet(every_worksheet_cell, ", columns=(3,1)")), "2.5 -7; * abc; * *");
  EXPECT_EQ(error_of(sheet(every_worksheet_cell, ", columns=4")), 53);
  EXPECT_THAT(call(sheet(every_worksheet_cell, ", columns=(1,1)")), HasSubstr("Duplicate column"));
  EXPECT_THAT(call(sheet(every_worksheet_cell, ", columns=(1,,4)")), HasSubstr("this table = 3"));
}

TEST_F(ImportSheet, EmptyColumnsDoNotShareALabel) {
  // A sheet without cells still has the three columns of its range, all of them missing; the
  // single label must reach the first alone.
  run("$s := " + sheet(worksheet("")));
  run("$l := 'a'");
  run("%label $s $l");
  EXPECT_EQ(text_of("getlabels($s)"), "a; *; *");
}

TEST_F(ImportSheet, RefusesDamagedFiles) {
  // The cases below lack a range, give one of the wrong length, or give one whose first column is
  // after its last. Four cells then lie outside C3..E4, one on each side, and the others have
  // bodies too long, unterminated or too short.
  const std::string start = record(0, words({0x0404}));
  for (const std::string& file : {worksheet("", 0x5121), worksheet("", 0x10), "plain text"s}) {
    EXPECT_THAT(call(sheet(file)), HasSubstr("Unknown spreadsheet file format"));
  }
  for (const std::string& file : {
           start + record(1),
           start + record(6, std::string(16, '\0')),
           start + record(6, words({3, 0, 2, 0})),
           worksheet(worksheet_cell(13, 1, 2, words({1}))),
           worksheet(worksheet_cell(13, 5, 2, words({1}))),
           worksheet(worksheet_cell(13, 2, 1, words({1}))),
           worksheet(worksheet_cell(13, 2, 5, words({1}))),
           worksheet(worksheet_cell(13, 2, 2, words({1, 1}))),
           worksheet(worksheet_cell(15, 2, 2, "'")),
           worksheet(worksheet_cell(16, 2, 2, "short")),
           biff(3, record(0x204, "abc")),
       }) {
    EXPECT_THAT(call(sheet(file)), HasSubstr("Error found in spreadsheet file"));
  }
  // Rows count from 0 and one is added to spare: a last row of 32699 needs 32701 rows, one too
  // many, while 32698 needs exactly 32700.
  EXPECT_EQ(error_of(sheet(start + record(6, words({0, 0, 0, 32699})) + record(1))), 39);
  EXPECT_EQ(eval(sheet(start + record(6, words({0, 0, 0, 32698})) + record(1))).size(), 32700u);
  expect_robust(1, every_worksheet_cell);
  expect_robust(1, biff(3, every_biff3_cell));
}

// ---- dBASE.

struct dbase_table {
  struct field {
    std::string name;
    char type;
    int length;
  };
  std::vector<field> fields;
  std::vector<std::string> records;
  // Zero bytes put between the field list and the first record.
  int header_padding = 0;

  std::string bytes() const {
    // 32 bytes of fixed header, 32 for each field, and the end mark \r make 33 + 32n.
    const int header_length = 33 + 32 * static_cast<int>(fields.size()) + header_padding;
    // The record length is taken from the first record, so the records of a table should be
    // equally long. The values set here take 12 bytes and the rest of the 32 are zeros.
    std::string file = "\3ymd" + bytes_of(static_cast<std::uint32_t>(records.size())) +
                       words({header_length, records.empty() ? 1 : int(records[0].size())});
    file.resize(32);
    for (field f : fields) {
      f.name.resize(11);
      // 11 bytes of name, the type, four bytes of address, the length and 15 zeros make the 32
      // bytes of a field.
      file += f.name + f.type + "addr" + char(f.length) + std::string(15, '\0');
    }
    file += '\r' + std::string(header_padding, '\0');
    for (const std::string& r : records) file += r;
    return file;
  }
};

struct ImportDbase : import_test {
  static std::string table(const dbase_table& t, const std::string& more = "") {
    return import_of(2, t.bytes(), more);
  }

  // The first byte of a record is a blank, or * if it is deleted. The name ELEVENBYTES fills its
  // 11 bytes, so no zero ends it.
  const dbase_table people{
      {{"ELEVENBYTES", 'C', 4}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"KG", 'N', 5}},
      {" Ann 19950201y 61.5", "*Gone19950202T    1", " 12  00000000?     ", "  123        F'tis "}};
};

TEST_F(ImportDbase, ReadsEveryTypeAndSkipsDeletedRecords) {
  EXPECT_EQ(text_of(table(people, ", columns=(1,3,4)")), "Ann 1 61.5; 12 * *; 123 0 *");
  // The stored year, month and day are read without changing the day-first setting of the engine.
  // A date of zeros is kept as text, a blank one is missing.
  EXPECT_EQ(text_of(table(people, ", columns=2")), text_of("'1/2/1995'") + "; 00000000; *");
  EXPECT_EQ(val_settings.date_order, date_order::day_month_year);
  EXPECT_EQ(labels_of(table(people, ", columns=(4,1)")), "KG ELEVENBYTES");
  // "12  " has blanks after the digits and stays a text, while " 123" reaches the end of its field
  // and is converted.
  EXPECT_CELLS(table(people, ", columns=1, numeric=1") + " + 0", {{missing}, {missing}, {123}});
  EXPECT_TRUE(eval(table({{{"A", 'N', 1}}, {"*1"}})).empty());
}

TEST_F(ImportDbase, FindsTheFirstRecord) {
  // With 263 bytes of padding the header is 328 bytes long, so both bytes of its length word
  // count.
  dbase_table t{{{"A", 'N', 2}}, {" 12", " 34"}, 263};
  EXPECT_CELLS(table(t), {{12}, {34}});
  t.header_padding = 1;
  // Offset 8 holds the header length. With 0 there, the first record must be found from the end
  // mark of the field list and the zero byte after it.
  EXPECT_CELLS(import_of(2, t.bytes().replace(8, 2, words({0})), ""), {{12}, {34}});
}

TEST_F(ImportDbase, RefusesDamagedFiles) {
  const std::pair<dbase_table, const char*> cases[] = {
      {{{{"A", 'N', 1}}, {}}, "Database table is empty"},
      {{{}, {" "}}, "Database table is empty"},
      {{{{"A", 'N', 1}}, {32700, " 1"}}, "Database table is too big"},
      {{{{"A", 'C', 128}}, {std::string(129, ' ')}}, "field length too long"},
      {{{{"A", 'C', 2}}, {" 1"}}, "field length too long"},
      {{{{"A", 'N', 1}, {"B", 'F', 1}}, {" 12"}}, "Unknown dbase field type"},
  };
  // The unknown type of B is reported although just column 1 is asked for.
  for (const auto& [t, message] : cases) EXPECT_THAT(call(table(t, ", col=1")), HasSubstr(message));
  // One row fewer than an array can hold is the most accepted here; 32700 records are refused
  // above.
  EXPECT_EQ(eval(table({{{"A", 'N', 1}}, {32699, " 1"}})).size(), 32699u);
  expect_robust(2, people.bytes());
}

// ---- Velk.

struct ImportVelk : import_test {
  // Each field as "TYPE,OFFSET,LENGTH,0,NAME".
  static std::string database(int record_length, const std::vector<std::string>& fields,
                              const std::string& records, const std::string& more = "") {
    // The first line gives the record length and the number of fields. The remark before each
    // field line has to be skipped.
    std::string definition =
        "V " + std::to_string(record_length) + " " + std::to_string(fields.size()) + " 0 0 x\r\n";
    for (const std::string& field : fields) definition += "a remark\r\n@1,2," + field + "\r\n";
    write_file("v.def", definition);
    write_file("v.dat", records);
    return "import('v', type=3" + more + ")";
  }

  // One field, with one record for each stored value.
  template <class T>
  static std::string column(char type, std::initializer_list<T> stored) {
    std::string records;
    // The zero is the status byte that opens a record, which is why the field starts at offset 1.
    for (const T x : stored) records += '\0' + bytes_of(x);
    return text_of(database(1 + sizeof(T), {type + ",1,0,0,a"s}, records));
  }
};

TEST_F(ImportVelk, KnowsEachTypesMissingValue) {
  EXPECT_EQ(column<std::uint8_t>('B', {254, 255}), "254; *");
  EXPECT_EQ(column<std::int16_t>('W', {-1, -32768}), "-1; *");
  EXPECT_EQ(column<std::int32_t>('M', {-70000, INT32_MIN}), "-70000; *");
  // An exact 0 is a value, but 1e-13, too close to 0, and 1e40, too large, are missing.
  EXPECT_EQ(column<double>('F', {0, 1e-13, 2.5, 1e40}), "0; *; 2.5; *");
  EXPECT_EQ(column<float>('G', {-1e-13f, -2.5f}), "*; -2.5");
  // Dates are days from 1/1/1900, valid from 1800 to 2199. One day beyond either end is missing,
  // and so are the extreme integers, which must not overflow when an offset is added.
  EXPECT_EQ(column<std::int32_t>('T', {0, -36524, 109572, -36525, 109573, INT32_MAX, INT32_MIN}),
            text_of("'1/1/1900'; '1/1/1800'; '31/12/2199'; ?; ?; ?; ?"));
}

TEST_F(ImportVelk, ReadsBitsAndTextsOfTheRecordsThatCount) {
  // For L, N and Y the third entry is a bit number. In 0x0F bit 0 gives 1, bits 1 and 2 give 3,
  // and bits 3 and 4 give 1. In 0x10 bits 1 and 2 hold 0 and bits 3 and 4 hold 2, and both read as
  // missing.
  const std::vector<std::string> fields = {"L,1,0,0,@flag;remark", "N,1,1,0,choice", "Y,1,3,0,yes",
                                           "S,2,3,0,abcdefghijklmnopqrstuvwxyz"};
  // A status byte of 1 drops the record, 0 and 2 keep it. The text "a\0c" ends at its zero, and
  // the two bytes left at the end are no whole record. The literals are split so that the hex
  // escapes do not take in the characters after them.
  const std::string records =
      "\2\x0F"
      "a\0c"
      "\1\0del"
      "\0\x10"
      "123"
      "\0\0"s;
  EXPECT_EQ(text_of(database(5, fields, records)), "1 3 1 a; 0 * * 123");
  // The label loses its leading @ and what follows the semicolon, and is cut to 19 characters.
  EXPECT_EQ(labels_of(database(5, fields, records)), "flag choice yes abcdefghijklmnopqrs");
  EXPECT_CELLS(database(5, fields, records, ", columns=(4,1), numeric=1") + "[2]", {{123, 0}});
}

TEST_F(ImportVelk, SaysWhichFieldsItSkips) {
  // Fields a and b share an offset, and the first of them is skipped. Fields c and d lie outside
  // the record of three bytes, but as they are not read this is no error.
  EXPECT_EQ(text_of(database(
                3, {"B,1,1,0,a", "B,1,1,0,b", "V,7,9,0,c", "C,8,9,0,d", "X,2,0,0,e", "E,2,1,0,f"},
                "\0\5\6"s)),
            "5 6");
  EXPECT_EQ(results(),
            "Warning: field a is lookup only, not read in.\n"
            "Warning: field c is a variable length string, not read in.\n"
            "Warning: field d is a document field, not read in.\n"
            "Warning: field e is a table, therefore not read in.\n");
}

TEST_F(ImportVelk, RefusesDamagedDatabases) {
  const std::string record(4, '\0'), bad = "Error found in VELK definition file";
  // With records of four bytes, a field of 4 at offset 1 ends one byte too far. Offset 2147483647
  // plus 9 would overflow an int, and bit 8 does not exist in a byte.
  const std::pair<std::string, std::string> cases[] = {
      {"D,1,4,0,a", bad},
      {"B,-1,1,0,a", bad},
      {"S,2147483647,9,0,a", bad},
      {"B,99999999999,1,0,a", bad},
      {"L,1,8,0,a", bad},
      {"B,1,1,0,", bad},
      {"S,1,1024,0,a", "Fixed length field too long"},
      {"Q,1,1,0,a", "Unknown data field type"},
      {"C,1,1,0,a", "There are no records in v.dat that can be read in"},
  };
  for (const auto& [field, message] : cases) {
    EXPECT_THAT(call(database(4, {field}, record)), HasSubstr(message)) << field;
  }
  // The record length or field count is out of range, or the file is empty; the huge count must
  // fail without reserving room for that many fields.
  for (const char* start : {"V 0 0 0 0", "V 65536 0 0 0", "V 4 -1 0 0", "V 4 2000000000 0 0", ""}) {
    write_file("v.def", start);
    EXPECT_THAT(call("import('v', type=3)"), HasSubstr(bad)) << start;
  }
  const std::vector<std::string> field = {"B,0,1,0,a"};
  // Four bytes of data hold no whole record of five.
  EXPECT_THAT(call(database(5, field, record)),
              HasSubstr("no records in the velk data file v.dat"));
  // The field at offset 0 reads the status byte itself, which allows records of a single byte.
  EXPECT_THAT(call(database(1, field, std::string(32701, '\2'))), HasSubstr("Too many records"));
  EXPECT_EQ(eval(database(1, field, std::string(32700, '\2'))).size(), 32700u);
  // 76 characters and an extension of four make 80, which is too long for a path.
  EXPECT_EQ(error_of("import('" + std::string(76, 'v') + "', type=3)"), 10);
}

}  // namespace
}  // namespace durvomat
