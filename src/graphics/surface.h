// A surface z(x, y) known at scattered points, carried to a grid of cells and cut into bands.
#pragma once

#include <span>

#include "graphics/axis.h"
#include "store/memory.h"

namespace durvomat {

struct surface_point {
  double x, y, z;
};

// Cell (i, j) counts from 0, with i along x and j along y.
template <class Cell>
struct cell_grid {
  cell_grid(int x_cells, int y_cells, Cell fill = {})
      : nx(x_cells), ny(y_cells), cells(static_cast<std::size_t>(nx) * ny, fill) {}

  Cell& operator()(int i, int j) { return cells[static_cast<std::size_t>(i) * ny + j]; }
  const Cell& operator()(int i, int j) const { return cells[static_cast<std::size_t>(i) * ny + j]; }

  int nx, ny;
  scratch<Cell> cells;
};

struct surface_cell {
  double z = 0;
  int count = 0;         // of the points or estimates in z; the map leaves out a cell without any
  bool is_seed = false;  // it holds a point, or lies on a segment between two

  bool is_filled() const { return count > 0; }
};

using surface = cell_grid<surface_cell>;

// Puts the points into nx by ny cells (at least 2 each way), of which the first holds their least x
// or y and the last their greatest; neither range may be flat. The occupied cells are joined by the
// greedy triangulation: all segments from the shortest up, each unless it crosses one already
// taken. z is interpolated linearly along those, and then between them along x and along y; a cell
// takes the mean of the two. Time grows with the cube of the number of points.
surface gr_grid_surface(std::span<const surface_point> points, int nx, int ny);

// Bands of equal width, which count from 0.
struct band_scale {
  double bottom, top;
  int count;

  double width() const { return (top - bottom) / count; }
  double lower_edge(int band) const;
};

// Cuts a range, widened to round numbers, into the bands wanted, or into somewhat fewer.
band_scale gr_band_scale(value_range z, int wanted);

// Both disturb the values so that a place between two bands gets a mixture of them: by passing each
// cell's distance from the middle of its band on to its neighbours, or by adding a 4 x 4 pattern.
void gr_diffuse_errors(surface& grid, const band_scale& bands);
void gr_dither(surface& grid, const band_scale& bands);

inline constexpr int no_band = -1;

struct band_map {
  cell_grid<int> band_of;  // no_band for an empty cell
  scratch<double> lowest;  // of each band
};

// A value on an edge belongs to the band above it, and one beyond the scale to the band at its end.
band_map gr_bands_by_value(const surface& grid, const band_scale& bands);

// Every band gets the same number of cells, and the last one those left over too.
band_map gr_bands_of_equal_count(const surface& grid, int count);

}  // namespace durvomat
