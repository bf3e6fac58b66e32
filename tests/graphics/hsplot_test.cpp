/*
 * Checks the survival curves that hsplot draws in high resolution. Most tests draw on a PostScript
 * device, read the file back as a picture, and compare its strokes, labels and tables with
 * computed positions or with counts from R. A curve is picked out by its dash: colour=1 draws it
 * dashed among solid axes and ticks, so path_of can follow it from corner to corner. The test of
 * refusals compares error numbers instead, and the last one hands the file of each device to a
 * reader or a check of its format.
 */
#include "graphics/plot_test.h"

namespace durvomat {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using texts = std::vector<std::string>;

// A plot of times 0..5 has its origin at (25, 484), 130 points to the unit of time, and 480 to the
// whole of the probability.
class Hsplot : public plot_test {
 public:
  // The rows of $steps stand out of order, repeat 0.75 at the times 2 and 3, and end with one
  // whose group is missing. The paths expected below run in order of time and leave that last row
  // out.
  Hsplot() {
    run("%decimal 2");
    load("ovarian_curves");  // R: survfit(Surv(futime, fustat) ~ rx, ovarian)
    set("$steps", {{1, 5, 0.5}, {1, 1, 1}, {1, 3, 0.75}, {1, 2, 0.75}, {missing, 4, 0.1}});
  }

  static point at(double time, double p) { return {25 + int(130 * time), 484 - int(480 * p)}; }

  // The corners of the dashed lines, which must follow one from another.
  static std::vector<point> path_of(const std::string& line) {
    // A stroke without length adds no corner. Solid strokes are skipped, so a curve drawn without
    // a dash gives an empty path.
    std::vector<point> path;
    for (const picture::stroke& s : picture_of(line).lines) {
      if (s.dash.empty()) continue;
      if (path.empty()) path.push_back(s.from);
      EXPECT_EQ(s.from, path.back()) << line;
      if (s.to != s.from) path.push_back(s.to);
    }
    return path;
  }

  // The lines of the table, as texts of numbers.
  static texts at_risk(const std::string& line) {
    const picture p = picture_of(line);
    const int first = p.find("Number at Risk").at.y + 12;
    texts table;
    for (const picture::label& l : p.labels) {
      if (l.at.y < first) continue;
      EXPECT_LE(l.at.y + 12, 504) << "below the page";
      // Rows are 12 points high: a label 30 points below `first` belongs to row 30 / 12 = 2. The
      // labels of a row are joined in the order drawn, and a row without labels stays an empty
      // text.
      const std::size_t row = (l.at.y - first) / 12;
      table.resize(std::max(table.size(), row + 1));
      table[row] += (table[row].empty() ? "" : " ") + l.text;
    }
    return table;
  }
};

TEST_F(Hsplot, StepsWhereTheProbabilityChanges) {
  EXPECT_THAT(path_of("hsplot($steps, colour=1)"),
              ElementsAre(at(0, 1), at(1, 1), at(2, 1), at(2, 0.75), at(5, 0.75), at(5, 0.5)));
  EXPECT_THAT(picture_of("hsplot($steps)").texts(),
              ElementsAre("0", "1", "2", "3", "4", "5", "1", "0.8", "0.6", "0.4", "0.2", "0"));
  // The probability rises here, from 0.25 to 0.5, and the curve starts at 0 instead of 1.
  EXPECT_THAT(path_of("hsplot((1, 1, 0.25; 1, 5, 0.5), colour=1)"),
              ElementsAre(at(0, 0), at(1, 0), at(1, 0.25), at(5, 0.25), at(5, 0.5)));
  // A single row gives no curve at all.
  EXPECT_THAT(path_of("hsplot((1, 5, 0.5), colour=1)"), IsEmpty());
}

TEST_F(Hsplot, RunsLevelBeyondTheTimeAxis) {
  EXPECT_THAT(path_of("hsplot((1, 1, 0.75; 1, 9, 0.25), maximum=5, colour=1)"),
              ElementsAre(at(0, 1), at(1, 1), at(1, 0.75), at(5, 0.75)));
  // Both rows lie beyond the axis, so the curve keeps its starting value of 1 over the full width.
  EXPECT_THAT(path_of("hsplot((1, 8, 0.75; 1, 9, 0.25), xmaximum=5, colour=1)"),
              ElementsAre(at(0, 1), at(5, 1)));
}

TEST_F(Hsplot, MarksTheMediansThatAreReached) {
  // R: the medians are 638 and NA. The axis has 645 points for 1500 days.
  const picture p = picture_of("hsplot(ovarian_curves, median=1, colour=(0, 0))");
  // In whole numbers 638 * 645 / 1500 is 274, so x is 299; the height 244 is 484 - 240, a
  // probability of 0.5. Colour 0 leaves the curves solid, so the two strokes counted below are
  // those of the one median that is reached.
  const int x = 25 + 638 * 645 / 1500;
  EXPECT_TRUE(p.has_line({x, 244}, {x, 484}));
  EXPECT_TRUE(p.has_line({25, 244}, {x, 244}));
  EXPECT_EQ(std::ranges::count_if(p.lines, [](const auto& s) { return !s.dash.empty(); }), 2);
}

// R: summary(fit, times = ..., extend = TRUE)$n.risk
TEST_F(Hsplot, CountsThoseAtRiskAsRDoes) {
  const std::string plot = "hsplot(ovarian_curves, nrisk=4";
  EXPECT_THAT(at_risk(plot + ")"), ElementsAre("13 9 5 2 0 0", "13 13 6 3 2 0"));
  // The total adds the groups tick by tick: 13 + 13 = 26, 9 + 13 = 22, 5 + 6 = 11.
  EXPECT_THAT(at_risk(plot + ", total=1, xtitle='Days')"), ElementsAre("26 22 11 5 2 0"));
  EXPECT_THAT(at_risk(plot + ", step=400)"), ElementsAre("13 8 4 0 0", "13 10 3 2 0"));
  EXPECT_THAT(at_risk(plot + ", xminimum=400, maximum=900)"),
              ElementsAre("8 5 5 4 4 2", "10 7 6 6 3 3"));
}

// R: summary(survfit(Surv(time, status) ~ sex, lung), times = 300 * 0:4, extend = TRUE)$n.risk
TEST_F(Hsplot, TakesTheCurvesOfKm) {
  load("lung");
  run("$curves := km(lung, ycolumn=2, status=3, fail=2, group=5, sc=1)");
  EXPECT_THAT(at_risk("hsplot($curves, nrisk=4)"), ElementsAre("138 49 13 2 0", "90 43 11 1 0"));
}

TEST_F(Hsplot, SubtractsTheLastRowsAndLeavesOutNegativeCounts) {
  set("$x", {{1, 0.1, 1, 9.9},
             {1, 0.2, 1, -4},
             {1, 0.4, 1, missing},
             {1, 0.6, 0.5, 1},
             {1, 0.6, 0.5, 1}});
  // 9.9 is cut to 9. The negative and the missing count are passed over, so the next two ticks
  // take the 1 of time 0.6. Two rows share that last time, and after it 1 - 2 = -1 remain.
  EXPECT_THAT(at_risk("hsplot($x, nrisk=4, maximum=1)"), ElementsAre("9 1 1 -1 -1"));
}

TEST_F(Hsplot, CountsARowAtItsTickInDoublePrecision) {
  use_double_precision();
  set("$x", {{1, 0.4, 0.75, 4}, {1, 0.6, 0.5, 3}, {1, 0.8, 0.25, 2}, {1, 1, 0, 1}});
  // In double precision 3 * 0.2 comes out just above 0.6. Compared without any allowance, that
  // tick would pass the row at 0.6 and show 2 instead of 3.
  EXPECT_THAT(at_risk("hsplot($x, nrisk=4)"), ElementsAre("4 4 4 3 2 1"));
}

TEST_F(Hsplot, ListsSeveralGroupsInOrder) {
  run("$x := ('b', 1, 0.5; 'a', 1, 0.5; 7, 5, 0.5)");
  const picture p = picture_of("hsplot($x, legend=3)");
  // The legend has four lines of 12 points, the heading and three groups, and ends 8 points above
  // the axis. The number 7 comes before the texts, which are sorted.
  EXPECT_EQ(p.find("Group").at, (point{25 + 12, 484 - 4 * 12 - 8}));
  EXPECT_EQ(p.find("7").at.y + 12, p.find("a").at.y);
  EXPECT_EQ(p.find("a").at.y + 12, p.find("b").at.y);
  EXPECT_THAT(picture_of("hsplot($x, legend=0)").texts(), Not(Contains("Group")));
}

TEST_F(Hsplot, CarriesCurvesTextsAndLinesToTheLogMinusLogScale) {
  // -ln(-ln p) is 1.246 for 0.75 and 0.367 for 0.5; the axis has 95 points to the unit.
  const std::string plot = "hsplot($steps, loglog=1, yminimum=-2, ymaximum=3";
  // A probability of 1 is infinite on this scale, so the curve is held at the top edge, y = 4. The
  // value 0.75 stands (1.246 + 2) * 95 = 308 points above the lower edge at 479.
  const std::vector<point> path = path_of(plot + ", colour=1)");
  ASSERT_EQ(path.size(), 6u);
  EXPECT_EQ(path[2].y, 4);
  EXPECT_EQ(path[3].y, 479 - 308);
  EXPECT_EQ(path[5].y, 479 - 224);
  // Texts and lines give their heights as probabilities and are converted like the curve; the text
  // at 1 has no finite place and is dropped. The bar is given in units of the scale, and its 5
  // units make 475 points.
  const picture p = picture_of(plot + ", text=(2, 0.75, 0, 9, 'in'; 2, 1, 0, 9, 'out'), " +
                               "line=(2, 0.75, 5, 0.5, 0), bar=(0, -2, 5, 3, 7))");
  EXPECT_EQ(p.find("in").at, path[3]);
  EXPECT_THAT(p.texts(), Not(Contains("out")));
  EXPECT_TRUE(p.has_line(path[3], path[5]));
  EXPECT_EQ(p.shadings.at(0).edges.height(), 475);
}

TEST_F(Hsplot, RefusesWhatItCannotDraw) {
  const std::pair<std::string, int> cases[] = {
      {"group=0", 27},    {"nrisk=1, loglog=1", 25}, {"maximum=4, xmaximum=4", 25},
      {"xminimum=6", 27}, {"maximum=-1", 27},        {"yminimum=2", 27},
      {"view=0.5", 27},   {"line=(1, 2)", 26},       {"nrisk=1, font=200", 55},
  };
  for (const auto& [qualifiers, error] : cases) {
    EXPECT_EQ(plot_error_of("hsplot($steps, " + qualifiers + ")"), error) << qualifiers;
  }
  // The last failure above closed the plot, so no device is open from here on. The two lines below
  // do not get as far as needing one: the first has too few columns, the second no row with a
  // usable time.
  EXPECT_EQ(error_of("hsplot($steps)"), 29);
  EXPECT_EQ(error_of("hsplot((1, 2))"), 17);
  EXPECT_EQ(error_of("hsplot((1, 'never', 0.5))"), -1);
}

// Coordinates of enormous size, and curves that are infinite throughout on the log scale, must
// still end up as numbers that the formats allow.
TEST_F(Hsplot, IsReadOnEveryDevice) {
  set("$wild", {{1, 1e20, 1e25, 1e29}, {1, -3e29, -1e25, 0}, {2, 0, 1, 1}});
  expect_readers_accept(
      "hsplot(ovarian_curves, nrisk=4, median=1, heading='a', ytitle='b', backcolour=11)\n"
      "hsplot($wild, nrisk=4, step=2, ymaximum=1, yminimum=0)\n"
      "hsplot((1, 1, 1; 1, 2, 1), loglog=1)\n"
      "hsplot((1, 0, 0; 1, 0, 0), loglog=1)");
}

}  // namespace
}  // namespace durvomat
