/*
 * Runs hcontour commands, reads the PostScript back as a picture and compares cells, boxes and
 * labels with positions worked out by hand. The fixture picks greys that band_of can turn back
 * into band numbers, so a test can check which band a cell got. Cells come first in the shadings
 * and the keys of the legend after them, so a cell is found by its index, and exact counts include
 * the keys. Refused calls and the readers of the output come last.
 */
#include <cmath>
#include <map>
#include <tuple>

#include "graphics/plot_test.h"

namespace durvomat {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class Hcontour : public plot_test {
 public:
  Hcontour() {
    load("volcano100");  // R: volcano[seq(1, 82, 9), seq(1, 55, 6)], 10 m apart
    set("$slope", {{0, 0, 0}, {10, 0, 30}, {0, 10, 0}, {10, 10, 30}});
  }

  // In PostScript, colour 20 + b is the grey log10(b + 1).
  static inline const std::string greys = "colour=(20, 21, 22)";
  // Undoes the grey scale: band 2 has the grey log10(3) = 0.477, ten to that power rounds to 3,
  // and less 1 that is 2. Without the rounding, a power just below 3 would be cut to band 1.
  static int band_of(const picture::shading& s) { return std::lround(std::pow(10, s.grey)) - 1; }
};

// Without numbers and legend, 0..10 by 0..10 has its origin at (12, 492), and is 660 by 480. The
// lines between the cells lie half a cell from their centres: at x = 12 + (k + 0.5) 33 and
// y = 492 - (k + 0.5) 20, truncated, and the outer ones are held one unit inside the frame.
TEST_F(Hcontour, TilesTheDataWithCells) {
  const picture p =
      picture_of("hcontour($slope, labels=0, legend=0, xresolution=20, yres=24, " + greys + ")");
  EXPECT_THAT(p.boxes, ElementsAre(rectangle{6, 8, 678, 496}));
  EXPECT_THAT(p.labels, IsEmpty());
  EXPECT_THAT(p.lines, IsEmpty());
  ASSERT_EQ(p.shadings.size(), 20u * 24);
  // This cell lies between the lines k = 0 and k = 1: x from 28.5 to 61.5 and y from 482 up to
  // 462. The last cell starts at 12 + 19.5 x 33 = 655.5, and stops at 677 because the frame ends
  // at 678.
  EXPECT_EQ(p.shadings.front().edges, (rectangle{28, 462, 61, 482}));
  EXPECT_EQ(p.shadings.back().edges, (rectangle{655, 8 + 1, 678 - 1, 22}));
  EXPECT_EQ(band_of(p.shadings.front()), 0);
  EXPECT_EQ(band_of(p.shadings.back()), 2);
}

// Each cell shares its edges with its neighbours, whatever the resolution, and stays inside the
// frame. The cells are drawn column by column, from the bottom up.
TEST_F(Hcontour, FillsTheFrameWithoutSeams) {
  grid lattice;
  for (int x = 1; x <= 5; ++x) {
    for (int y = 1; y <= 5; ++y)
      lattice.push_back({double(x), double(y), x == 3 && y == 3 ? 100. : 0});
  }
  set("$lattice", lattice);
  // Only the first entry names std::tuple; the other braces are converted to it. The entry with
  // legend=5 gives no resolution, and so tests the default of 80 by 80.
  for (const auto& [qualifiers, nx, ny] : {std::tuple{"xres=20, yres=20", 20, 20},
                                           {"legend=5", 80, 80},
                                           {"xres=23, yres=37", 23, 37},
                                           {"xres=61, yres=29, heading='Peak'", 61, 29},
                                           {"xres=300, yres=300, legend=1", 300, 300}}) {
    const std::string line = "hcontour($lattice, " + greys + ", " + qualifiers + ")";
    SCOPED_TRACE(line);
    const picture p = picture_of(line);
    const rectangle frame = p.boxes.at(0);
    // Not an exact count, because a legend adds its keys behind the cells.
    ASSERT_GE(p.shadings.size(), static_cast<std::size_t>(nx * ny));
    const auto cell = [&](int i, int j) {
      return p.shadings[static_cast<std::size_t>(i * ny + j)].edges;
    };
    int seams = 0, outside = 0;
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        const rectangle c = cell(i, j);
        // A cell that touches the frame, or that truncation leaves without width or height, counts
        // as outside too.
        outside += c.left <= frame.left || c.right >= frame.right || c.top <= frame.top ||
                   c.bottom >= frame.bottom || c.left >= c.right || c.top >= c.bottom;
        // Page y grows downwards, so the bottom of the next cell up must equal the top of this
        // one, to the unit.
        if (j + 1 < ny) seams += cell(i, j + 1).bottom != c.top;
        if (i + 1 < nx) seams += cell(i + 1, j).left != c.right;
      }
    }
    EXPECT_EQ(seams, 0);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(Hcontour, GivesEveryPointOfTheVolcanoItsBand) {
  // The heights 94..190 are widened to 90..200, and cut in 5 though 6 colours are offered.
  const picture p = picture_of("hcontour(volcano100, colour=(20, 21, 22, 23, 24, 25))");
  const std::vector<std::string> texts = p.texts();
  EXPECT_THAT(std::vector(texts.end() - 5, texts.end()),
              ElementsAre("90", "112", "134", "156", "178"));
  ASSERT_EQ(p.shadings.size(), 80u * 80 + 5);
  for (const std::vector<double>& row : eval("volcano100")) {
    // 80 cells have 79 steps between them: x = 90 gives 90 x 79 / 810 = 8.78, so column 8, and x =
    // 810 gives the last column, 79.
    const int i = int(row[0] * 79 / 810), j = int(row[1] * 79 / 540);
    EXPECT_EQ(band_of(p.shadings[80 * i + j]), int((row[2] - 90) / 22)) << row[0] << ' ' << row[1];
  }
}

TEST_F(Hcontour, MakesBandsOfEqualArea) {
  const picture p =
      picture_of("hcontour(volcano100, histogram=1, colour=(20, 21, 22, 23))");  // 3 bands
  std::map<int, int> cells;
  for (const picture::shading& s : p.shadings) ++cells[band_of(s)];
  // 6400 cells do not divide by 3, so one band holds a cell more than the others.
  EXPECT_EQ(cells, (std::map<int, int>{{0, 2133 + 1}, {1, 2133 + 1}, {2, 2134 + 1}}));  // + legend
  EXPECT_EQ(p.boxes.size(), 1u);
}

TEST_F(Hcontour, PlacesTheLegend) {
  // The bands start at 0, 10 and 20, so the box is 10 + 14 points wide and 3 x 15 high.
  const auto legend = [](int place) {
    return picture_of("hcontour($slope, labels=0, " + greys + ", legend=" + std::to_string(place) +
                      ")")
        .boxes.at(1);
  };
  // Places 1 to 4 are the corners of the frame (6, 8, 678, 496), 12 units in from the sides and 8
  // from top and bottom. Place 5 is level with the top of that frame.
  EXPECT_EQ(legend(1), (rectangle{18, 16, 42, 61}));
  EXPECT_EQ(legend(2), (rectangle{18, 443, 42, 488}));
  EXPECT_EQ(legend(3), (rectangle{642, 16, 666, 61}));
  EXPECT_EQ(legend(4), (rectangle{642, 443, 666, 488}));
  EXPECT_EQ(legend(5), (rectangle{648, 8, 672, 53}));
}

TEST_F(Hcontour, ScalesTheAxesToThePointsTaken) {
  const picture p = picture_of("hcontour(volcano100, xminimum=400, labels=1, legend=0)");
  // The points lie at x = 0, 90, ... 810, so the first one taken is 450. The axis still starts at
  // the bound, 400, and its steps of 80 end at 880, the first one past 810.
  EXPECT_THAT(p.texts(), ElementsAre("400", "480", "560", "640", "720", "800", "880"));
}

TEST_F(Hcontour, RefusesBeforeItDraws) {
  grid many;
  // The points fill rows of 16, so only the last, k = 256, has y = 16.
  for (int k = 0; k < 257; ++k) many.push_back({double(k % 16), double(k / 16), double(k)});
  set("$many", many);
  const std::pair<std::string, int> cases[] = {
      {"$many", 39},
      {"$slope, histogram=1, xres=200, yres=200", 39},
      {"(1, 2; 3, 4)", 17},
      {"(1, 2, 3)", 20},
      {"$slope, xminimum=11", 20},
      {"$slope, ymaximum=5", 20},
      {"$slope, labels=0, legend=0, view=(0, 0, 0.03, 1)", 20},
      {"$slope, view=(0, 0, 0.01, 0.01)", 55},
      {"$slope, xcolumn=1", 25},
      {"$slope, xresolution=19", 27},
  };
  // The heading is in each call, so a page without labels shows that the refusal came first. With
  // ymaximum=5, the points left are (0, 0) and (10, 0), which have no extent in y.
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(plot_error_of("hcontour(" + arguments + ", heading='Map')"), error) << arguments;
    EXPECT_THAT(read_postscript(read_file(plot_file))[0].labels, IsEmpty()) << arguments;
  }
  EXPECT_EQ(error_of("hcontour($slope)"), 29);
  // The bound drops the one point at y = 16, and the 256 that are left are accepted.
  EXPECT_EQ(plot_error_of("hcontour($many, ymaximum=15)"), -1);
}

TEST_F(Hcontour, IsReadOnEveryDevice) {
  set("$wild", {{-3e29, 1e-30, 3.1e29}, {3e29, 2e-30, -3.1e29}});
  // Closes the call and ends its line, so that several calls form one script.
  const std::string coarse = ", xres=20, yres=20)\n";
  expect_readers_accept("hcontour(volcano100, heading='a', xtitle='b', backcolour=19" + coarse +
                        "hcontour(volcano100, err=1, size=4, " + greys + coarse +
                        "hcontour(volcano100, err=2, histogram=1" + coarse +
                        "hcontour($wild)\nhcontour((0, 0, 1e20; 1, 1, 1e20), colour=5)");
  EXPECT_THAT(picture_of("hcontour($wild)").texts(), Contains("-4e29"));
}

}  // namespace
}  // namespace durvomat
