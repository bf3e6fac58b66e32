/*
 * Checks the layout descriptions that cut records into fields of fixed width, given by a /field
 * line in the file or by the %field directive. Cases read a small file under a layout and compare
 * its cells, or parse a faulty layout and compare the position reported. The directive serves as a
 * default that a file's own header overrides.
 */
#include "data/field_spec.h"

#include "data/text_file_test.h"

namespace durvomat {
namespace {

using FieldSpec = text_file_test;

// R: read.fwf(widths = c(3, 3, 3, 4), strip.white = TRUE) of the same lines.
TEST_F(FieldSpec, AgreesWithR) {
  EXPECT_EQ(cells_in("/field=(2n3,c3,n4)\n123456 ab 1.5\n  7-80xyz\n9     q  -.25\n"),
            "123 456 ab 1.5; 7 -80 xyz *; 9 * q -0.25");
}

TEST_F(FieldSpec, Records) {
  // A slash moves to the next line: "(n1,2/ n1/)" uses four lines per row, so of 1, 8, 2, 9 it
  // keeps 1 and 2. A z field turns blank or unreadable input into 0, where n gives missing, but *
  // is missing in both. In "(c2)" the ~ lies inside the field and is data.
  const file_case cases[] = {
      {"(2(N1,S1),C2) anything\n1-2-abc\n", "1 2 ab"},
      {"( 2 n 1 ,2(2(n1) ) )\n123456\n", "1 2 3 4 5 6"},
      {"(n1/n1)\n1\n2\n3\n", "1 2; 3 *"},
      {"(n1,/,n1)\n1\n2\n", "1 2"},
      {"(n1,2/ n1/)\n1\n8\n2\n9\n3\n8\n4\n", "1 2; 3 4"},
      {"(3z2,3n2)\n x * 5 x * 5\n1\n", "0 * 5 * * 5; 1 0 0 * * *"},
      {"(n5,n5,n10)\n 'abc 'ab''1/2/95'\n", "* ab 01/02/95"},
      {"(d9,d7,d9,d8,d8)\n01/02/95 010295x 0102200530/02/95\n", "01/02/95 01/02/95 01/02/2005 * *"},
      {"(c2)\na~\n! comment\nb\n", "a~; b"},
      {"(s239)\n1\n", ""},
  };
  for (const file_case& c : cases) {
    EXPECT_EQ(cells_in("/field=" + c.content), c.expected) << c.content;
  }
}

TEST_F(FieldSpec, AValueMustFillATextFieldToBeConverted) {
  const auto numeric = [](std::string_view field) {
    return dat_field_value(field_type::text, field, quoted_numbers::are_numbers);
  };
  EXPECT_EQ(numeric("1.5"), 1.5);
  // The blank after the digits belongs to the field, so the value does not fill it.
  EXPECT_EQ(numeric("15 "), text("15"));
  EXPECT_EQ(numeric("'ab"), text("'ab"));
}

TEST_F(FieldSpec, FaultsAreShownWhereTheyAre) {
  // Positions count from 0. A limit is reported at the item that breaks it: in "(16378n1,z1)" the
  // extra column z1 starts at 9, and of 101 nested parentheses the last stands at 100.
  const std::pair<std::string, int> cases[] = {
      {"n5", 0},           {"()", 1},
      {"(c)", 2},          {"(x5)", 1},
      {"(n0)", 2},         {"(n240)", 2},
      {"(0(n1))", 1},      {"(n5, 2n5)", 5},
      {"(n5 n5)", 4},      {"(n5,)", 4},
      {"(2(n5)", 6},       {"(2000000000n239)", 1},
      {"(n1,32701/)", 4},  {"(16378n1,z1)", 9},
      {"(200(100n1))", 1}, {repeated("(", 101) + "n1" + repeated(")", 101), 100},
  };
  for (const auto& [spec, position] : cases) {
    // Comparing with the whole message of an equal failure checks both the text and the marked
    // position.
    const failure expected(error_code::field_syntax, {spec, position});
    EXPECT_THAT([&] { dat_field_parse(spec, 0); },
                testing::ThrowsMessage<failure>(testing::StrEq(expected.what())));
  }
  // Skipped fields add no columns, so the column limit cannot stop this; the product, about
  // 3.5e13, also exceeds 32 bits.
  EXPECT_EQ(error_of("%field (32700(32700(32700(s1))))"), 39);
}

TEST_F(FieldSpec, TheDirectiveDescribesDataFilesWithoutALayoutOfTheirOwn) {
  write_file("x.nam", "'Age'\n'Code'\n");
  run("%field (n2,c2)");
  // A faulty directive leaves the earlier layout in force, as the status shows.
  EXPECT_EQ(error_of("%field (n2,"), 12);
  EXPECT_THAT(run("%status"), HasSubstr("field   : (n2,c2)\n"));
  EXPECT_EQ(cells_in("/nr=~\n2\n12a~\n34b\n56c\n"), "12 a~; 34 b");
  EXPECT_EQ(labels_of("x"), "Age Code");
  // Either /nc or /field in the file sets the directive aside.
  EXPECT_EQ(cells_in("/nc=1\n1234\n"), "1234");
  EXPECT_EQ(cells_in("/field=(n3)\n1234\n"), "123");

  run("%field");
  EXPECT_THAT(run("%status"), HasSubstr("field   : NONE\n"));
  EXPECT_EQ(cells_in("1234\n"), "1234");
}

}  // namespace
}  // namespace durvomat
