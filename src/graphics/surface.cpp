#include "graphics/surface.h"

#include <cmath>
#include <cstdint>

#include "errors/error.h"
#include "store/value.h"

namespace durvomat {
namespace {

// ---- The points in their cells.

// An occupied cell.
struct node {
  int i, j;
  double z;
};

int cell_of(double v, value_range range, int cells) {
  if (v == range.high) return cells - 1;  // which the quotient may miss by a rounding
  return static_cast<int>((v - range.low) * (cells - 1) / (range.high - range.low));
}

// Gives each cell the mean of its points, and returns the cells that have any.
scratch<node> bin_points(surface& grid, std::span<const surface_point> points) {
  value_range x, y;
  for (const surface_point& p : points) {
    x.include(p.x);
    y.include(p.y);
  }
  for (const surface_point& p : points) {
    surface_cell& cell = grid(cell_of(p.x, x, grid.nx), cell_of(p.y, y, grid.ny));
    cell.z += p.z;
    ++cell.count;
  }
  scratch<node> nodes;
  for (int i = 0; i < grid.nx; ++i) {
    for (int j = 0; j < grid.ny; ++j) {
      surface_cell& cell = grid(i, j);
      if (!cell.is_filled()) continue;
      cell = {cell.z / cell.count, 1, true};
      nodes.push_back({i, j, cell.z});
    }
  }
  return nodes;
}

// ---- The triangulation. All its tests are exact, in whole numbers.

// `from` comes before `to` in the order of i, then j.
struct segment {
  node from, to;

  std::int64_t di() const { return to.i - from.i; }
  std::int64_t dj() const { return to.j - from.j; }
  std::int64_t squared_length() const { return di() * di() + dj() * dj(); }

  // Positive to the left of its line, negative to the right, and 0 on it.
  std::int64_t side(const node& p) const { return di() * (p.j - from.j) - dj() * (p.i - from.i); }
};

bool comes_before(const node& a, const node& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; }

// Whether they cross inside both, or lie on one line and share more than a point.
bool conflict(const segment& s, const segment& t) {
  const std::int64_t side_of_start = s.side(t.from), side_of_end = s.side(t.to);
  if (side_of_start == 0 && side_of_end == 0) {
    return comes_before(s.from, t.to) && comes_before(t.from, s.to);
  }
  return side_of_start * side_of_end < 0 && t.side(s.from) * t.side(s.to) < 0;
}

// From the shortest to the longest.
scratch<segment> triangulate(std::span<const node> nodes) {
  scratch<segment> candidates, taken;
  for (std::size_t a = 0; a < nodes.size(); ++a) {
    for (std::size_t b = a + 1; b < nodes.size(); ++b) candidates.push_back({nodes[a], nodes[b]});
  }
  std::ranges::stable_sort(candidates, {}, &segment::squared_length);
  for (const segment& t : candidates) {
    if (std::ranges::none_of(taken, [&](const segment& s) { return conflict(s, t); })) {
      taken.push_back(t);
    }
  }
  return taken;
}

// ---- The interpolation.

// The value after k of n equal steps.
double between(double from, double to, int k, int n) {
  return k == n ? to : from + k * (to - from) / n;
}

void seed_segment(surface& grid, const segment& s) {
  const int di = s.to.i - s.from.i, dj = s.to.j - s.from.j;
  const int n = std::max(std::abs(di), std::abs(dj));
  for (int k = 1; k <= n; ++k) {
    grid(s.from.i + k * di / n, s.from.j + k * dj / n) = {between(s.from.z, s.to.z, k, n), 1, true};
  }
}

// Adds an estimate to every cell that lies between two seeds on a line of `length` cells.
void bridge_seeds(int length, auto cell_at) {
  err_check_interrupt();
  int previous = -1;
  for (int next = 0; next < length; ++next) {
    if (!cell_at(next).is_seed) continue;
    for (int k = previous + 1; previous >= 0 && k < next; ++k) {
      cell_at(k).z += between(cell_at(previous).z, cell_at(next).z, k - previous, next - previous);
      ++cell_at(k).count;
    }
    previous = next;
  }
}

// ---- The bands.

// A whole number of band widths, kept on the scale.
int clamped_band(double whole, const band_scale& bands) {
  return static_cast<int>(std::clamp(whole, 0.0, bands.count - 1.0));
}

double in_band_widths(double z, const band_scale& bands) {
  return (z - bands.bottom) / bands.width();
}

}  // namespace

surface gr_grid_surface(std::span<const surface_point> points, int nx, int ny) {
  surface grid(nx, ny);
  for (const segment& s : triangulate(bin_points(grid, points))) seed_segment(grid, s);
  for (int i = 0; i < nx; ++i) bridge_seeds(ny, [&](int j) -> surface_cell& { return grid(i, j); });
  for (int j = 0; j < ny; ++j) bridge_seeds(nx, [&](int i) -> surface_cell& { return grid(i, j); });
  for (surface_cell& cell : grid.cells) {
    if (cell.is_filled()) cell.z /= cell.count;
  }
  return grid;
}

double band_scale::lower_edge(int band) const {
  const double edge = bottom + band * width();
  return std::abs(edge) < 1e-9 * width() ? 0 : edge;  // what is left of 0 after the additions
}

band_scale gr_band_scale(value_range z, int wanted) {
  constexpr int round_steps = 10;
  const nice_scale scale = gr_nice_scale(z.low, z.high, round_steps * wanted + 1, wanted);
  return {scale.min, scale.max, scale.interval};
}

// The rows are walked to and fro, without the first and the last; the error goes 3/8 to the next
// cell, 3/8 to the cell below, and 1/4 to the one below the next.
void gr_diffuse_errors(surface& grid, const band_scale& bands) {
  for (int j = 1; j < grid.ny - 1; ++j) {
    err_check_interrupt();
    const int ahead = j % 2 == 1 ? 1 : -1;
    for (int k = 0; k < grid.nx - 1; ++k) {
      const int i = ahead > 0 ? k : grid.nx - 1 - k;
      surface_cell& cell = grid(i, j);
      if (!cell.is_filled()) continue;
      // Here a value on an edge counts to the band below.
      const int band = clamped_band(std::ceil(in_band_widths(cell.z, bands)) - 1, bands);
      const double middle = bands.bottom + (band + 0.5) * bands.width(), error = cell.z - middle;
      cell.z = middle;
      grid(i + ahead, j).z += 3 * error / 8;
      grid(i, j - 1).z += 3 * error / 8;
      grid(i + ahead, j - 1).z += error / 4;
    }
  }
}

void gr_dither(surface& grid, const band_scale& bands) {
  constexpr int bayer[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
  for (int i = 0; i < grid.nx; ++i) {
    for (int j = 0; j < grid.ny; ++j) {
      grid(i, j).z += (8 - bayer[i % 4][j % 4]) * bands.width() / 16;
    }
  }
}

band_map gr_bands_by_value(const surface& grid, const band_scale& bands) {
  band_map map{{grid.nx, grid.ny, no_band}, {}};
  for (int band = 0; band < bands.count; ++band) map.lowest.push_back(bands.lower_edge(band));
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    if (!grid.cells[k].is_filled()) continue;
    map.band_of.cells[k] = clamped_band(std::floor(in_band_widths(grid.cells[k].z, bands)), bands);
  }
  return map;
}

band_map gr_bands_of_equal_count(const surface& grid, int count) {
  // In the precision of the data, so that the last bits of an interpolation do not order a plateau.
  const auto value_of = [&](std::size_t k) { return val_stored(grid.cells[k].z); };
  scratch<std::size_t> order;
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    if (grid.cells[k].is_filled()) order.push_back(k);
  }
  std::ranges::stable_sort(order, {}, value_of);

  band_map map{{grid.nx, grid.ny, no_band}, {}};
  const std::size_t share = order.size() / count;
  for (int band = 0; band < count; ++band) {
    const std::size_t first = band * share, end = band == count - 1 ? order.size() : first + share;
    map.lowest.push_back(value_of(order[first]));
    for (std::size_t rank = first; rank < end; ++rank) map.band_of.cells[order[rank]] = band;
  }
  return map;
}

}  // namespace durvomat
