/*
 * Runs hplot commands on small data sets and compares points, lines, bars, texts and frames with
 * places on the page. The fixture supplies a square of known scale, bare draws it without numbers,
 * and at turns data coordinates into the page units to expect. Some tests replace $square before
 * they call bare, and must keep its range of 0 to 10, or at would no longer fit. Some tests look
 * into the text of the file instead, for what the picture does not show.
 */
#include "graphics/plot_test.h"

namespace durvomat {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using stroke = picture::stroke;

// Without numbers, ticks and sides, a plot of 0..10 by 0..10 has its origin at (12, 484), and
// 66 points to the unit across and 48 upwards.
class Hplot : public plot_test {
 public:
  Hplot() { set("$square", {{0, 0}, {10, 10}}); }

  // Page y grows downwards, so it is subtracted. Each product is truncated before it is added:
  // at(2, 4) is (12 + 132, 484 - 192) = (144, 292).
  static point at(double x, double y) { return {12 + int(66 * x), 484 - int(48 * y)}; }

  static picture bare(const std::string& qualifiers) {
    return picture_of("hplot($square, labels=0, " + qualifiers + ")");
  }
};

TEST_F(Hplot, PutsPointsWhereTheAxesSay) {
  load("women");
  const picture p = picture_of("hplot(women)");
  EXPECT_THAT(p.texts(), ElementsAre("57", "60", "63", "66", "69", "72",  //
                                     "170", "160", "150", "140", "130", "120", "110"));
  const int x57 = p.find("57").at.x, x72 = p.find("72").at.x;
  // The numbers of the y axis are placed 6 units above the level they mark.
  const int y110 = p.find("110").at.y + 6, y170 = p.find("170").at.y + 6;
  const grid women = eval("women");
  ASSERT_EQ(p.circles.size(), women.size());
  for (std::size_t i = 0; i < women.size(); ++i) {
    // The labels give the scale, so the test holds whatever room they take; one unit is allowed
    // for truncation.
    EXPECT_NEAR(p.circles[i].x, x57 + (women[i][0] - 57) / 15 * (x72 - x57), 1);
    EXPECT_NEAR(p.circles[i].y, y110 + (women[i][1] - 110) / 60 * (y170 - y110), 1);
  }
  const int bottom = y110 + 4, left = x57 - 6;
  EXPECT_TRUE(p.has_line({left, bottom}, {x72 + 6, bottom}));
  EXPECT_TRUE(p.has_line({x72, bottom}, {x72, bottom - 2}));
  EXPECT_TRUE(p.has_line({left, y170}, {left + 3, y170}));
}

TEST_F(Hplot, IsReadOnEveryDevice) {
  load("women");
  // Brackets and the backslash have a meaning inside PostScript strings, so these texts would
  // break the file if they were not escaped.
  run("$keys := ('f(x)', 1, 2; 'C:\\', 5, 23)\n$text := (60, 150, 1, 20, 'note')");
  const std::string all =
      "hplot(women, type=15, zcol=1, size=1, colour=2, backcolour=(1, 9), logy=1, xgrid=65, "
      "xtitle='x', ytitle='y', heading='Head', subhead='Sub', keys=$keys, text=$text, "
      "line=(0, 1, 99, 200, 3), bar=(60, 1, 62, 130, 4), polygon=(2, 60, 120, 1e9, 130, 70, 1))";
  expect_readers_accept(all);
  expect_readers_accept(all, false);

  file_of("hplot(women)", device_type::wpg);
  // One ellipse for each of the 15 rows of women.
  EXPECT_EQ(occurrences(libwpg_reads(plot_file), "<ellipse"), 15);
  file_of("hplot(women, heading='a\\) (quit')", device_type::epsf);
  EXPECT_THAT(run_shell("gs -q -dBATCH -dNOPAUSE -sDEVICE=txtwrite -o - " + plot_file).output,
              HasSubstr("a\\) (quit"));
}

TEST_F(Hplot, GivesTitlesTheirRoom) {
  const picture p = bare("heading='H', subhead='S', ytitle='Y', xtitle='X', view=(0.5, 0.5, 1, 1)");
  // The view starts in the middle of the page, at (342, 252), and the titles are centred at 342 +
  // 171 = 513.
  EXPECT_EQ(p.find("H").at, (point{513, 252}));
  EXPECT_EQ(p.find("H").size, 16);
  EXPECT_EQ(p.find("S").at, (point{513, 252 + 24}));
  // The heading takes 24 and the second title 21, so the title of the y axis starts 45 below the
  // top of the view, and 2 more.
  EXPECT_EQ(p.find("Y").at, (point{342, 252 + 24 + 21 + 2}));
  EXPECT_THAT(p.circles, ElementsAre(point{354, 477}, point{674, 317}));
  EXPECT_EQ(p.find("X").at, (point{513, 477 + 4 + 4 + 12}));

  // Titles that are numbers are ignored, and the other qualifiers ask for what is drawn anyway, so
  // the files must be identical.
  EXPECT_EQ(file_of("hplot($square, heading=1, xtitle=2, view=(0, 0, 1, 1), backcolour=5)"),
            file_of("hplot($square)"));
}

TEST_F(Hplot, DrawsThePartsOfTheFrameThatAreAskedFor) {
  EXPECT_THAT(bare("type=0").lines, IsEmpty());
  EXPECT_THAT(bare("type=0").labels, IsEmpty());
  // 48 is 16 + 32, the top and the right side of the frame.
  EXPECT_THAT(picture_of("hplot($square, labels=48)").lines,
              ElementsAre(stroke{{6, 0}, {678, 0}}, stroke{{678, 0}, {678, 488}}));
  // One axis line, six ticks at 0, 2, ... 10, and four small ones in each of the five spaces
  // between.
  EXPECT_EQ(picture_of("hplot($square, labels=4)").lines.size(), 1u + 6 + 5 * 4);
  EXPECT_THAT(picture_of("hplot($square, labels=2)").texts(),
              ElementsAre("10", "8", "6", "4", "2", "0"));
  EXPECT_EQ(bare("backcolour=(0, 2)").shadings.at(0).edges, (rectangle{6, 0, 678, 488}));
  // Grid lines beyond the axes, at 11 and at -1e20, are left out.
  EXPECT_THAT(bare("xgrid=(5, 11), ygrid=(-1e20, 2)").lines,
              ElementsAre(stroke{at(5, 10), at(5, 0), "4 2 2"},
                          stroke{at(0, 2), {678, at(0, 2).y}, "4 2 2"}));
}

TEST_F(Hplot, JoinsTheRowsOfEachGroup) {
  // x, y, group, size, colour
  set("$square", {{0, 0, 32, 8, 0},
                  {2, 4, 16, missing, 0},
                  {3, 3, missing, 8, 0},
                  {4, missing, 16, 8, 0},
                  {6, 8, 16, 0, 3},
                  {10, 10, 32, 8, -1}});
  const picture p = bare("type=3, zcolumn=3, size=4, colour=5");
  // The groups come in ascending order, 16 before 32, whatever the order of the rows. Rows without
  // a group or a y are skipped, and the line passes over them.
  EXPECT_THAT(p.lines,
              ElementsAre(stroke{at(2, 4), at(6, 8), "5 2"}, stroke{at(0, 0), at(10, 10), "2"}));
  // The size 0 at (6, 8) removes the marker but not the end of the line; a missing size still
  // gives one.
  EXPECT_THAT(p.circles, ElementsAre(at(2, 4), at(0, 0), at(10, 10)));
  // Two groups, each with its joining line and a fitted one.
  EXPECT_EQ(bare("type=2, zcolumn=3, regress=1").lines.size(), 4u);
  // The stroke is 8 long, the size in the first row, and centred on the point at y = 484.
  EXPECT_TRUE(bare("type=4, size=4").has_line({12, 480}, {12, 488}));

  const picture bars = bare("type=8, zcolumn=3");
  ASSERT_EQ(bars.shadings.size(), 2u);
  // A bar ends at the x of the row that gives its height, and the first row of neither group adds
  // one. The second bar starts at 6, where the first one ended, and not at the 0 of its own group.
  EXPECT_EQ(bars.shadings[0].edges, spanned_by(at(2, 0), at(6, 8)));
  EXPECT_EQ(bars.shadings[1].edges, spanned_by(at(6, 0), at(10, 10)));
}

TEST_F(Hplot, TakesSymbolsFromTheGroups) {
  set("$groups", {{0, 0, -3}, {1, 1, -2}, {2, 2, 21.7}});
  const std::string file = file_of("hplot($groups, zcolumn=3)");
  // Each of the three group values must lead to a different shape, the fraction 21.7 included.
  for (const char* shape : {" cs\n", " rl stroke\n", " rs\n"})
    EXPECT_EQ(occurrences(file, shape), 1);
}

TEST_F(Hplot, ScalesToItsBoundsAndToLogarithms) {
  set("$x", {{0, 1}, {1, 1}, {1000, 2}, {1e5, 3}, {1e6, 4}});
  const picture p = picture_of(
      "hplot($x, logx=1, xmax=1e5, ymin=0, ymax=5, labels=1, "
      "text=(100, 1, 0, 3, 'in'; 0, 1, 0, 12, 'out'))");
  // The text at x = 0 has no place on a logarithmic axis and is dropped without an error. The same
  // holds for the row with x = 0, and the one at 1e6 lies beyond the maximum.
  EXPECT_THAT(p.texts(), ElementsAre("1", "10", "100", "1000", "10000", "100000", "in"));
  ASSERT_EQ(p.circles.size(), 3u);
  EXPECT_EQ(p.circles[1].x, p.find("1000").at.x);
  EXPECT_EQ(p.find("in").at, (point{p.find("100").at.x, p.circles[0].y}));
  EXPECT_EQ(p.find("in").size, 12);

  // A single value has no range, so the axis reaches one unit to either side.
  EXPECT_THAT(picture_of("hplot((7, 7), labels=1)").texts(),
              ElementsAre("6", "6.5", "7", "7.5", "8"));
  // The step that arrives at zero must be printed as 0, not as a small remainder of the additions.
  EXPECT_THAT(picture_of("hplot((-0.3, 0; 0.5, 1), labels=1)").texts(), Contains("0"));
}

TEST_F(Hplot, PutsTheLegendInItsCorner) {
  run("$keys := ('first', 0, 1; 'second', 0, -4)");
  // 38 for the widest text and 36 for the samples, by 46, within a margin.
  const rectangle corners[] = {{586, 4, 672, 56},
                               {586, 4, 672, 56},
                               {18, 4, 104, 56},
                               {586, 426, 672, 478},
                               {18, 426, 104, 478}};
  // 0 and 1 both mean the top right. The box is 38 + 36 + 12 = 86 wide and 46 + 6 = 52 high.
  for (int legend = 0; legend <= 4; ++legend) {
    const picture p = bare("keys=$keys, legend=" + std::to_string(legend));
    EXPECT_THAT(p.boxes, ElementsAre(corners[legend]));
    EXPECT_THAT(p.texts(), ElementsAre("Legend", "first", "second"));
    // Two points of the data and one sample for each key.
    EXPECT_EQ(p.circles.size(), 4u);
  }
  EXPECT_THAT(bare("legend=1").labels, IsEmpty());
  // A tenth of the page is 68 units, less than the 86 of the box, so the legend is left out
  // without an error.
  EXPECT_THAT(bare("keys=$keys, view=(0, 0, 0.1, 1)").labels, IsEmpty());
}

TEST_F(Hplot, CutsLinesAndBarsAtTheAxes) {
  set("$lines", {{-5, -10, 15, 30, 0},
                 {5, 99, 5, -99, 0},
                 {-1e20, 2, 4, 2, 0},
                 {-5, 8, 2, 15, 0},  // passes outside a corner
                 {-5, 5, -1, 6, 0},
                 {1, 1, 2, 2, missing}});
  // The first line is y = 2x, which enters at (0, 0) and reaches the top at x = 5. The fourth is
  // at y = 13 where it crosses x = 0, so no part of it is inside.
  EXPECT_THAT(bare("line=$lines").lines,
              ElementsAre(stroke{at(0, 0), at(5, 10)}, stroke{at(5, 0), at(5, 10)},
                          stroke{at(0, 2), at(4, 2)}));

  set("$bars", {{1, -5, 2, 3, 1}, {12, 9, 8, 7, 1}, {11, 0, 12, 5, 1}});
  const picture p = bare("bar=$bars");
  ASSERT_EQ(p.shadings.size(), 2u);
  EXPECT_EQ(p.shadings[0].edges, spanned_by(at(1, 0), at(2, 3)));
  // The corners may be given in any order: from (12, 9) and (8, 7) only x from 8 to 10 remains.
  EXPECT_EQ(p.shadings[1].edges, spanned_by(at(8, 7), at(10, 9)));
}

TEST_F(Hplot, DrawsTextsOnThePageAndPolygonsAnywhere) {
  // x = -0.1 is left of the axis but still on the page, at 12 - 6 = 6, while -1 would be at -54.
  // The last entry is a number and not a text, so it is not drawn.
  EXPECT_THAT(bare("text=(-0.1, 5, 0, 9, 'margin'; -1, 5, 0, 9, 'off'; 1, 1, 0, 9, 7)").texts(),
              ElementsAre("margin"));
  set("$shapes", {{1, 0, 0, missing, 1, 1, 1e9, 5}, {1, missing, 0, 0, missing, missing, 0, 0}});
  // PostScript counts y from the bottom, so 484 becomes 504 - 484 = 20. The point with a missing x
  // is skipped, the odd 5 at the end has no partner, and 1e9 is held at 16020. The second row has
  // no complete point and draws nothing.
  EXPECT_THAT(file_of("hplot($square, labels=0, polygon=$shapes)"),
              HasSubstr("\nnp 12 20 moveto 78 16020 lineto 12 20 lineto fill\nrestore"));
}

TEST_F(Hplot, RefusesWhatItCannotDraw) {
  const std::pair<std::string, int> cases[] = {
      {"view=(0.5, 0, 0.5, 1)", 27},
      {"view=(0, 0, 1.2, 1)", 27},
      {"view=0.5", 27},
      {"view=(0, 0, 1)", 26},
      {"font=201", 27},
      {"type=16", 27},
      {"ycolumn=3", 27},
      {"logx=1, xminimum=0", 27},
      {"keys=(1, 2)", 26},
      {"line=(1, 2, 3, 4)", 26},
      {"xminimum=11", 20},
      {"view=(0, 0, 0.01, 0.01)", 55},
      {"font=200, heading='a', subhead='b'", 55},
  };
  for (const auto& [qualifiers, error] : cases) {
    EXPECT_EQ(plot_error_of("hplot($square, " + qualifiers + ")"), error) << qualifiers;
    // A refused plot must still leave a finished page behind.
    EXPECT_THAT(read_file(plot_file), EndsWith("showpage\n\4"));
  }
  EXPECT_EQ(plot_error_of("hplot((1; 2))"), 20);
}

TEST_F(Hplot, TakesExtremeData) {
  set("$flat", {{1e20, -3e29, 1e20}, {1e20, 3e29, -1e20}});
  expect_readers_accept("hplot($flat, type=5, size=3)");
  set("$wide", {{1e-38, 1}, {3e29, 2}});
  // The labels go past the data to 1e40, which is more than a float can hold.
  EXPECT_THAT(picture_of("hplot($wide, logx=1)").texts(), Contains("1e40"));
}

}  // namespace
}  // namespace durvomat
