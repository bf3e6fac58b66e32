/*
 * Runs hmplot commands, which plot pairs of columns against each other in a square arrangement of
 * panels, and checks the boxes, markers and names on the page. The boxes and the circles come
 * panel by panel in the same order, so a test can match a block of circles with its box. Exact
 * places are tested on two columns, and the order of the points on a real data set. Constant,
 * empty and refused input follows.
 */
#include "graphics/plot_test.h"

namespace durvomat {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Hmplot = plot_test;

// Two panels each way are 342 x 252. An axis for 0..10 takes 340 of that width and 240 of that
// height, in the middle.
TEST_F(Hmplot, CentresEachPairInItsPanel) {
  set("$x", {{0, 0}, {10, 10}, {5, 2.5}, {99, missing}});
  const picture p = picture_of("hmplot($x, image=1, backcolour=8)");
  EXPECT_THAT(p.boxes, ElementsAre(rectangle{1, 258, 341, 498}, rectangle{343, 6, 683, 246}));
  // In the first panel 2.5 of 10 stands 60 above the bottom, 498 - 60 = 438; in the second the
  // columns change places, so 2.5 runs across, 343 + 85 = 428. The row with a missing value has no
  // marker and does not stretch the axis to 99.
  EXPECT_THAT(p.circles, ElementsAre(point{1, 498}, point{341, 258}, point{171, 438},  //
                                     point{343, 246}, point{683, 6}, point{428, 126}));
  ASSERT_EQ(p.shadings.size(), 2u);
  EXPECT_EQ(p.shadings[1].edges, p.boxes[1]);
  EXPECT_EQ(p.find("Col2").at, (point{342 + 6 + (342 - 25) / 2, 252 + 4 + 126}));
}

TEST_F(Hmplot, KeepsTheOrderOfTheDataAlongEveryAxis) {
  load("stackloss");
  const grid data = eval("stackloss");
  const picture p = picture_of("hmplot(stackloss, heading='Plant')");
  EXPECT_THAT(p.texts(),
              ElementsAre("Plant", "Air.Flow", "Water.Temp", "Acid.Conc.", "stack.loss"));
  const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  // Four columns make six pairs, and each panel holds all rows in the order of the data.
  ASSERT_EQ(p.circles.size(), 6 * data.size());
  for (int panel = 0; panel < 6; ++panel) {
    const auto [x, y] = pairs[panel];
    const rectangle box = p.boxes[panel];
    EXPECT_EQ(box.left / 171, x);
    // The heading takes 24, which leaves 480 / 4 = 120 for each row of panels.
    EXPECT_EQ((box.top - 24) / 120, y);
    const point* at = &p.circles[panel * data.size()];
    for (std::size_t a = 0; a < data.size(); ++a) {
      EXPECT_TRUE(box.contains(at[a]));
      for (std::size_t b = 0; b < a; ++b) {
        // Comparing signs and not places makes equal data share a place. Page y grows downwards,
        // so the operands for y are swapped.
        EXPECT_EQ(at[a].x <=> at[b].x, data[a][x] <=> data[b][x]);
        EXPECT_EQ(at[b].y <=> at[a].y, data[a][y] <=> data[b][y]);
      }
    }
  }
  expect_readers_accept("hmplot(stackloss, image=1, colour=4, backcolour=0, subhead='a')");
}

TEST_F(Hmplot, DrawsConstantColumnsAndEmptyPairs) {
  set("$x", {{1e20, 1, missing}, {1e20, 2, missing}});
  const picture p = picture_of("hmplot($x, xcolumns=(3, 1, 2))");
  EXPECT_THAT(p.texts(), ElementsAre("Col1", "Col2", "Col3"));
  ASSERT_EQ(p.boxes.size(), 3u);
  ASSERT_EQ(p.circles.size(), 2u);
  EXPECT_EQ(p.circles[0].x, p.circles[1].x);
  // The pairs with the empty column 3 come first and stay without markers; both circles belong to
  // the last pair, columns 1 and 2.
  EXPECT_TRUE(p.boxes[2].contains(p.circles[0]));
  // From five columns on, the markers are dots.
  EXPECT_THAT(picture_of("hmplot($x, xcolumns=(1, 2, 2, 2, 2))").circles, IsEmpty());
}

TEST_F(Hmplot, RefusesWhatItCannotDraw) {
  set("$x", {{1, 2}, {3, 4}});
  EXPECT_EQ(error_of("hmplot($x)"), 29);
  // Columns may be repeated, so the refusal is for the number of panels.
  EXPECT_EQ(plot_error_of("hmplot($x, xcolumns=(1, 2, 1, 2, 1, 2, 1, 2))"), 55);
  EXPECT_EQ(plot_error_of("hmplot($x, size=3)"), 27);
  EXPECT_EQ(plot_error_of("hmplot($x, view=(0, 0, 1, 1))"), 25);
  EXPECT_EQ(plot_error_of("hmplot($x, font=200, heading='a', subhead='b')"), 55);
}

}  // namespace
}  // namespace durvomat
