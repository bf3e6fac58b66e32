/*
 * Compares the printed stem-and-leaf display with expected lines, for real data from R and for
 * small columns chosen for their bin edges. A row shows the count, the percentage, the bin and one
 * digit per value. The cases cover signs, empty bins, inexact edges, limits and groups.
 */
#include "graphics/character_plot_test.h"

namespace durvomat {
namespace {

using Freqplot = character_plot_test;

// R: stem(faithful$waiting, scale = 0.5, width = 100)
TEST_F(Freqplot, IsTheStemAndLeafDisplayOfR) {
  // Of 272 values, 103 are within the limit. The percentages of the rows refer to those 103 and
  // are cut, not rounded: 21 / 103 is 20.38 and prints as 20.3. The share of omitted values refers
  // to all 272.
  load("faithful");
  EXPECT_THAT(
      printed("freqplot(faithful, col=2, max=69)"),
      ElementsAre("waiting", "Freq   %    Bin",  //
                  "  21   20.3  40 │355566666777788899999",
                  "  56   54.3  50 │00000111111222223333333444444444555555666677788889999999",
                  "  26   25.2  60 │00000022223334444555667899", " 103    100",
                  "169 [62.1%] data values omitted."));
  // Two numbers to a character; an odd one passes to the next digit.
  const text_lines halved = printed("freqplot(faithful, col=2)");
  EXPECT_EQ(halved[0], "Each character represents on average 2 data points.");
  // The single 3 joins the three 5s to make two characters; the odd 6 joins the 7s, and the odd 7
  // the 8s. The last odd 9 is dropped, so 21 values give 10 characters.
  EXPECT_EQ(halved[3], "  21   7.72  40 │5566778899");
}

TEST_F(Freqplot, NegativeBinsMirrorPositiveOnesAndGapsCollapse) {
  set_column("$x", {-18, -12, -10, -3, 0, 12, 18, 55});
  EXPECT_THAT(printed("freqplot($x)"), ElementsAre("$x", "Freq   %    Bin",  //
                                                   "   3   37.5 -10 │028",   //
                                                   "   1   12.5  -0 │3",     //
                                                   "   1   12.5   0 │0",     //
                                                   "   2   25.0  10 │28",    //
                                                   "   :      :   : │",      //
                                                   "   1   12.5  50 │5",     //
                                                   "   8    100"));
  const text_lines all = printed("freqplot($x, percent=1, collapse=?, symbol='#')");
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[1], "CuFq   Cu % Bin");
  EXPECT_EQ(all[7], "   7   87.5  30 │");
  EXPECT_EQ(all[9], "   8   100.  50 │#");
  EXPECT_EQ(all.back(), "   8   100.  70 │");
}

TEST_F(Freqplot, NumbersOnInexactEdgesFindTheirBins) {
  set_column("$x", {-6, -5.5});
  EXPECT_THAT(printed("freqplot($x)"), Contains("   1   50.0 -5.50000000 │0"));
  run("%decimal 6");
  // Neither 0.7 nor 0.1 is exact in binary, so their quotient can fall just short of 7; simply
  // cutting it would put -0.7 into the bin of 0.6.
  set_column("$x", {-0.7, 0, 0.35});
  EXPECT_THAT(printed("freqplot($x)"),
              ElementsAre("$x", "Freq   %     Bin", "   1   33.3 -0.7 │0", "   :      :    : │",
                          "   1   33.3  0.0 │0", "   :      :    : │", "   1   33.3  0.3 │5",
                          "   3    100"));
}

TEST_F(Freqplot, ConstantAndTinyColumnsGetTheirDigits) {
  set_column("$x", {-5, -5, -5});
  EXPECT_THAT(printed("freqplot($x)"), Contains("   3   100.  -5 │000"));
  set_column("$x", {1.2e-6, 1.7e-6, 9e-6});
  EXPECT_THAT(printed("freqplot($x)"), Contains("   2   66.6 0.000001 │27"));
}

TEST_F(Freqplot, LimitsGoWithTheListThatLacksTheByColumn) {
  set("$x", {{1, 5}, {1, 20}, {2, 30}, {2, missing}});
  // The limit 5 belongs to column 2, the first one left after the by column is taken out. So 20 is
  // omitted; with the limit 100 it would be shown. Percentages refer to all four rows.
  EXPECT_THAT(
      printed("freqplot($x, by=1, min=5, max=(5,100), title='T')"),
      ElementsAre("T", "", "Column 1 = 1", "", "Column 2", "Freq   %    Bin", "   1   100.   5 │0",
                  "   1    100", "1 [25  %] data values omitted.", "", "Column 1 = 2",
                  "1 [25  %] data values and 1 [25  %] missing values omitted."));
  EXPECT_EQ(run("freqplot($x, min=50)"), "");
}

}  // namespace
}  // namespace durvomat
