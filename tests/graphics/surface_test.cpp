/*
 * Checks how scattered points become a surface of cells, and how its values are then divided into
 * bands. gr_grid_surface fills the cells from the points; the band functions give each filled cell
 * a band number and each band its lowest value; dithering and error diffusion change the values in
 * place. The expected numbers are small enough to work out by hand.
 */
#include "graphics/surface.h"

#include "support/engine_test.h"

namespace durvomat {
namespace {

using testing::ElementsAre;
using points = std::vector<surface_point>;

// One row for each y, from the lowest.
grid values_of(const surface& s) {
  // An empty cell is turned into the missing value, so that a comparison also shows which cells
  // were filled.
  grid rows(s.ny);
  for (int j = 0; j < s.ny; ++j) {
    for (int i = 0; i < s.nx; ++i) rows[j].push_back(s(i, j).is_filled() ? s(i, j).z : missing);
  }
  return rows;
}

surface level_surface(int nx, int ny, double z) { return {nx, ny, {z, 1}}; }

TEST(Surface, RampsBetweenTwoCellsAndAveragesWithinOne) {
  // The first two points share a cell, whose value is (1 + 3) / 2 = 2. From there to the 8 it
  // takes three steps along x, each adding 2.
  const points p{{0, 0, 1}, {0.1, 0.1, 3}, {3, 1, 8}};
  EXPECT_TRUE(cells_near(values_of(gr_grid_surface(p, 4, 2)),
                         {{2, 4, 6, missing}, {missing, missing, missing, 8}}));
}

TEST(Surface, FillsATriangleWithItsPlane) {
  // The plane is x + 10y, so cell (2, 1) must be 12. Cells beyond the long side stay empty.
  const points p{{0, 0, 0}, {3, 0, 3}, {0, 3, 30}};
  EXPECT_TRUE(cells_near(values_of(gr_grid_surface(p, 4, 4)), {{0, 1, 2, 3},
                                                               {10, 11, 12, missing},
                                                               {20, 21, missing, missing},
                                                               {30, missing, missing, missing}}));
}

TEST(Surface, AveragesTheEstimatesAlongXAndY) {
  // The long side steps through (1, 2), (2, 1) and (3, 1), where z is 9, 6 and 3. So cell (1, 1)
  // lies half way from 6 to 6 along x, and half way from 0 to 9 along y.
  const surface s = gr_grid_surface(points{{0, 0, 0}, {4, 0, 0}, {0, 2, 12}}, 5, 3);
  // The plane itself is 6y, which would give 6 here; the average of the two directions gives 5.25.
  EXPECT_EQ(s(1, 1).z, (6 + 4.5) / 2);
}

TEST(Surface, KeepsEveryPointOfALattice) {
  points p;
  for (int k = 0; k < 25; ++k) p.push_back({double(k % 5), double(k / 5), k == 12 ? 100.0 : 0});
  const surface s = gr_grid_surface(p, 21, 21);
  // Four intervals between points cover 20 cells, so point k lies 5 cells from its neighbours. The
  // peak, k = 12, must be found unchanged at cell (10, 10).
  for (int k = 0; k < 25; ++k) EXPECT_EQ(s(k % 5 * 5, k / 5 * 5).z, p[k].z) << k;
}

TEST(Surface, KeepsTheShorterOfALevelAndAnUprightSegment) {
  // The level segment is 8 long with value 100, the upright one 4 long with value 0, and they
  // cross at cell (4, 2).
  const points p{{0, 2, 100}, {8, 2, 100}, {4, 0, 0}, {4, 4, 0}};
  EXPECT_EQ(gr_grid_surface(p, 9, 5)(4, 2).z, 0);
}

TEST(Surface, PutsEdgesIntoTheBandAbove) {
  surface s = level_surface(6, 1, 0);
  // The bands are 10 wide. Values outside the scale go to the nearest band, and 30, the upper end,
  // stays in the last.
  s.cells = {{-1, 1}, {9.9, 1}, {10, 1}, {30, 1}, {31, 1}, {15, 0}};
  const band_map map = gr_bands_by_value(s, {0, 30, 3});
  EXPECT_THAT(map.band_of.cells, ElementsAre(0, 0, 1, 2, 2, no_band));
  EXPECT_THAT(map.lowest, ElementsAre(0, 10, 20));
}

TEST(Surface, GivesTheCellsLeftOverToTheLastBand) {
  surface s = level_surface(9, 1, 0);
  s.cells = {{8, 1}, {2, 1}, {2, 1}, {1, 1}, {0, 0}, {5, 1}, {6, 1}, {7, 1}, {4, 1}};
  // Eight cells are filled, so each band gets 8 / 3 = 2 and the last one 4. In order they are 1 2,
  // 2 4, 5 6 7 8: equal values may be parted, as the two 2s are.
  const band_map map = gr_bands_of_equal_count(s, 3);
  EXPECT_THAT(map.band_of.cells, ElementsAre(2, 0, 1, 0, no_band, 2, 2, 2, 1));
  EXPECT_THAT(map.lowest, ElementsAre(1, 2, 5));
  // With more bands than cells the share is 8 / 20 = 0, and even the smallest value lands in the
  // last band.
  EXPECT_EQ(gr_bands_of_equal_count(s, 20).band_of(3, 0), 19);
}

TEST(Surface, DithersAndDiffuses) {
  const band_scale bands{0, 32, 2};
  surface dithered = level_surface(5, 2, 0);
  // On a surface of zeros the offsets themselves can be read off. They lie from -8 to 7, within
  // half a band of 16, and the fifth column repeats the first.
  gr_dither(dithered, bands);
  EXPECT_TRUE(cells_near(values_of(dithered), {{7, -5, 4, -8, 7}, {-1, 3, -4, 0, -1}}));

  // 16 goes to 8, and its error makes the next cell 19, which goes to 24.
  surface diffused = level_surface(3, 4, 16);
  gr_diffuse_errors(diffused, bands);
  EXPECT_TRUE(
      cells_near(values_of(diffused),
                 {{19, 16.125, 14.75}, {6.75, 24.125, 17.125}, {14.125, 24, 8}, {16, 16, 16}}));
}

}  // namespace
}  // namespace durvomat
