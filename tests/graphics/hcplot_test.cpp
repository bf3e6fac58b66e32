/*
 * Runs hcplot commands and checks the tables they draw: a label for each band, bars on a scale,
 * and columns of text beside them. The first row of xcolumns names the bars, and the later rows
 * name the text columns. chart_reading gets the two ends of the scale, so bars can be compared as
 * data values, while widths and places of text are checked in page units. The later tests cover
 * wrapped labels, further pages and refused calls.
 */
#include "graphics/chart_test.h"

namespace durvomat {
namespace {

using testing::Contains;
using testing::ElementsAre;
using Hcplot = chart_test;

int right_end(const picture::label& label) {
  // A character is 0.54 of its size wide. The product is formed before the division, so only the
  // total is cut: 61 characters of size 10 give 32940 / 100 = 329.
  return label.at.x + static_cast<int>(label.text.size()) * label.size * 27 / 50;
}

// The figures of death_rates are those of R's VADeaths.
TEST_F(Hcplot, BarsStandOnAScaleOfAtLeast100) {
  load("death_rates");
  const std::string line =
      "hcplot(death_rates, xcolumns=(2,4; 3,5), legend=1, gtitle='Deaths', xtitles='Women', "
      "number=(2,4), ntitle='Men', heading='Virginia', backcolour=11)";
  const chart_reading chart(picture_of(line), 0, 100);
  const int y = chart.line_of("70-74");
  chart.expect_at(chart.boxes_on(y), {0, 66});
  chart.expect_at(chart.boxes_on(y + 10), {0, 71.1});
  EXPECT_EQ(chart.line_of("66"), y);
  // 50 belongs to column 5, the second of the text columns 3 and 5, so it stands on the second
  // line of the band.
  EXPECT_EQ(chart.line_of("50"), y + 10);
  EXPECT_EQ(y - chart.line_of("65-69"), 30);
  // boxes_on gives both ends of each box, so two numbers are one box.
  EXPECT_EQ(chart.boxes_on(chart.line_of("Urban Male")).size(), 2u);  // its key

  const std::vector<int> across{chart.page.find("Age").at.x,
                                chart.page.find("Men").at.x,
                                chart.x_of(0),
                                chart.page.find("Deaths").at.x,
                                chart.x_of(100),
                                chart.page.find("Women").at.x};
  EXPECT_TRUE(std::ranges::is_sorted(across));
  expect_readers_accept(line);
}

TEST_F(Hcplot, AValueOffTheScaleHasNoBarAndAMissingOneNoText) {
  set("$x", {{101, 10, 7, 71}, {102, 50, missing, 72}, {103, 51, 9, 73}, {104, missing, 9, 74}});
  const chart_reading chart(picture_of("hcplot($x, xcolumns=(2;3;4), xmaximum=50)"), 0, 50);
  // A value equal to the maximum still has its bar, but 51 in the next row has none at all, rather
  // than one cut at 50.
  chart.expect_at(chart.boxes_on(chart.line_of("102")), {0, 50});
  EXPECT_TRUE(chart.boxes_on(chart.line_of("103")).empty());
  EXPECT_TRUE(chart.boxes_on(chart.line_of("104")).empty());
  EXPECT_THAT(chart.page.texts(), Not(Contains("*")));

  // By hand: the columns need 28, 17 and 22 points, and each gets (342 - 67) / 4 - 1 = 67 more.
  const rectangle table = chart.page.boxes.at(0);
  EXPECT_EQ(right_end(chart.page.find("72")), table.right - 6);
  // The last column is 22 + 67 = 89 wide and the one before it 17 + 67 = 84, so the text columns
  // begin 173 from the right. Texts end 6 units before the edge of their column.
  EXPECT_EQ(right_end(chart.page.find("7")), table.right - 89 - 6);
  EXPECT_TRUE(chart.page.has_line({95, table.top}, {95, table.bottom}));
  const int between = chart.line_of("101") + 10;
  // The rule between two bands runs under the label and under the text columns, but leaves out the
  // graph.
  EXPECT_THAT(chart.level_strokes_on(between), ElementsAre(0, 95, table.right - 173, table.right));
}

TEST_F(Hcplot, WrapsLongLabelsAtBlanksAndHyphens) {
  // The column gets (342 - 12) / 2 - 1 = 164 points, which hold 30 characters.
  const std::string a(25, 'a'), b(20, 'b'), c(30, 'c');
  run("$x := ('" + a + " " + b + "-" + c + "dd', 1)");
  const auto lines = [](const std::string& row) {
    std::vector<std::string> found;
    for (const picture::label& label :
         picture_of("hcplot($x, xcolumns=2, row=" + row + ")").labels) {
      // Only the labels of the bands start at 6; the other texts on the page are passed over.
      if (label.at.x == 6) found.push_back(label.text);
    }
    return found;
  };
  // The blank moves to the next line with its word, the hyphen stays at the end of its line, and a
  // word of more than 30 characters is cut.
  EXPECT_THAT(lines("9"), ElementsAre(a, " " + b + "-", c, "dd"));
  // The row count limits the lines, and the rest of the label is dropped without an error.
  EXPECT_THAT(lines("2"), ElementsAre(a, " " + b + "-"));
}

// A column that was just wide enough must not shrink when there is little left to share.
TEST_F(Hcplot, ALabelOfAlmostHalfTheWidthStaysWhole) {
  // Sharing out the rest would give (342 - 341) / 2 - 1 = -1, one point less than the label needs.
  const std::string label(61, 'a');  // 329 + 12 of 342 points
  run("$x := ('" + label + "', 1)");
  EXPECT_THAT(picture_of("hcplot($x, xcolumns=2)").texts(), Contains(label));
}

// The table ends at 32 + 30 for each band, and above 504 - 28: 14 to a page.
TEST_F(Hcplot, ContinuesOnNumberedPages) {
  const std::string line = "hcplot($x, xcolumns=2, row=2)";
  set_rows("$x", 14);
  EXPECT_THAT(rows_on_pages(line), ElementsAre(14));
  set_rows("$x", 30);
  // A fifteenth band would end at 32 + 15 x 30 = 482, below the limit of 476.
  EXPECT_THAT(rows_on_pages(line), ElementsAre(14, 14, 2));
  EXPECT_EQ(pages_of(line).back().boxes.at(0).bottom, 32 + 2 * 30);
  expect_readers_accept(line, false);
}

TEST_F(Hcplot, RefusesWhatItCannotDraw) {
  set("$x", {{1, 2, missing}, {2, 1e20, missing}});
  run("$wide := ('" + std::string(120, 'a') + "', 1)");
  EXPECT_EQ(error_of("hcplot($x, xcolumns=2)"), 29);
  // With xminimum=150 the scale would start above its end, as the values 1 and 2 leave that end at
  // 100. Titles for text columns that are not there are accepted, but a title for missing numbers
  // is not.
  expect_errors({{"hcplot($x)", 58},
                 {"hcplot($x, xcolumns=(2;4))", 0},
                 {"hcplot($x, xcolumns=(1,2,3))", 26},
                 {"hcplot($x, xcolumns=(1,2), row=1)", 27},
                 {"hcplot($x, xcolumns=3)", 20},
                 {"hcplot($x, xcolumns=1, xminimum=150)", 27},
                 {"hcplot($x, xcolumns=1, ntitle='n')", 25},
                 {"hcplot($x, xcolumns=1, xtitles='unused')", -1},
                 {"hcplot($x, xcolumns=1, row=16378)", 55},
                 {"hcplot($wide, xcolumns=(2;1))", 55}});
  expect_any_room_is_safe("hcplot($x, xcolumns=(1,2; 2,3), legend=1, xtitles='a title'");
}

}  // namespace
}  // namespace durvomat
