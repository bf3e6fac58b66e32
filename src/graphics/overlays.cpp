#include "graphics/overlays.h"

#include <utility>

#include "runtime/arguments.h"
#include "store/strings.h"

namespace durvomat {
namespace {

constexpr int item_columns = 5;
constexpr int smallest_text = 4, largest_text = 100;

// In the units of the axes.
struct location {
  double x, y;
};

struct segment {
  location from, to;
};

int row_count(const array_handle* rows) { return rows ? rows->rows : 0; }

// Of the pair in columns j and j + 1.
std::optional<location> location_at(const array_handle& rows, int i, int j,
                                    const overlay_transforms& transforms) {
  const value x = arr_get(rows, i, j), y = arr_get(rows, i, j + 1);
  if (!val_is_number(x) || !val_is_number(y)) return std::nullopt;
  const location place{transforms.x(x), transforms.y(y)};
  if (!val_is_number(place.x) || !val_is_number(place.y)) return std::nullopt;
  return place;
}

// Visits the usable rows of a `line` or `bar` array with their two points and their colour.
void for_each_segment(const array_handle* rows, const overlay_target& target, auto visit) {
  for (int i = 1; i <= row_count(rows); ++i) {
    const auto from = location_at(*rows, i, 1, target.transforms);
    const auto to = location_at(*rows, i, 3, target.transforms);
    const value colour = arr_get(*rows, i, item_columns);
    if (from && to && val_is_number(colour)) visit(segment{*from, *to}, gr_style_number(colour));
  }
}

// Turns the segment to run up the coordinate `along`, and cuts off what lies beyond the ends of
// that axis. False when nothing is left.
bool clip(segment& s, const axis_record& axis, double location::*along, double location::*across) {
  if (s.from.*along > s.to.*along) std::swap(s.from, s.to);
  if (s.from.*along > axis.top || s.to.*along < axis.bottom) return false;
  const double run = s.to.*along - s.from.*along, rise = s.to.*across - s.from.*across;
  // From the nearer end, since the other may be so far away that the axis is lost in its rounding.
  const auto cut_at = [whole = s, run, rise, along, across](location& end, double bound) {
    const bool from_is_nearer = bound - whole.from.*along < whole.to.*along - bound;
    const location& near = from_is_nearer ? whole.from : whole.to;
    end.*across = near.*across + (bound - near.*along) * rise / run;
    end.*along = bound;
  };
  if (s.from.*along < axis.bottom) cut_at(s.from, axis.bottom);
  if (s.to.*along > axis.top) cut_at(s.to, axis.top);
  return true;
}

// The part of the interval between a and b that lies on the axis; it may be empty.
value_range on_axis(double a, double b, const axis_record& axis) {
  return {std::max(std::min(a, b), axis.bottom), std::min(std::max(a, b), axis.top)};
}

}  // namespace

overlays arg_overlays() {
  return {.text = arg_array("text", exactly(item_columns)),
          .polygon = arg_array("polygon"),
          .line = arg_array("line", exactly(item_columns)),
          .bar = arg_array("bar", exactly(item_columns))};
}

int gr_style_number(value cell) {
  return val_is_number(cell) && cell > 0 ? static_cast<int>(std::min<double>(cell, INT_MAX)) : 0;
}

void gr_overlay_text(const array_handle* rows, const overlay_target& target) {
  for (int i = 1; i <= row_count(rows); ++i) {
    const auto place = location_at(*rows, i, 1, target.transforms);
    const value colour = arr_get(*rows, i, 3), size = arr_get(*rows, i, 4);
    const value text = arr_get(*rows, i, 5);
    if (!place || !val_is_string(text)) continue;
    const point at = target.scale.at(place->x, place->y);
    if (!target.device.area().contains(at)) continue;
    const bool is_legible = size >= smallest_text && size <= largest_text;
    target.device.set_text_size(is_legible ? static_cast<int>(size) : default_font);
    target.device.text(at, chs_text_of_code(text), gr_style_number(colour));
  }
}

void gr_overlay_line(const array_handle* rows, const overlay_target& target) {
  const plot_scale& scale = target.scale;
  for_each_segment(rows, target, [&](segment s, int colour) {
    if (!clip(s, scale.x, &location::x, &location::y)) return;
    if (!clip(s, scale.y, &location::y, &location::x)) return;
    target.device.line(scale.at(s.from.x, s.from.y), scale.at(s.to.x, s.to.y), colour);
  });
}

void gr_overlay_bar(const array_handle* rows, const overlay_target& target) {
  const plot_scale& scale = target.scale;
  for_each_segment(rows, target, [&](segment diagonal, int pattern) {
    const value_range x = on_axis(diagonal.from.x, diagonal.to.x, scale.x);
    const value_range y = on_axis(diagonal.from.y, diagonal.to.y, scale.y);
    if (x.empty() || y.empty()) return;
    target.device.fill_box(spanned_by(scale.at(x.low, y.low), scale.at(x.high, y.high)), pattern);
  });
}

void gr_overlay_polygon(const array_handle* rows, const overlay_target& target) {
  scratch<point> vertices;
  for (int i = 1; i <= row_count(rows); ++i) {
    vertices.clear();
    for (int j = 2; j < rows->cols; j += 2) {
      if (const auto place = location_at(*rows, i, j, target.transforms)) {
        vertices.push_back(target.scale.at(place->x, place->y));
      }
    }
    target.device.polygon(vertices, gr_style_number(arr_get(*rows, i, 1)));
  }
}

void gr_draw_overlays(const overlays& items, const overlay_target& target) {
  gr_overlay_text(items.text.get(), target);
  gr_overlay_line(items.line.get(), target);
  gr_overlay_bar(items.bar.get(), target);
  gr_overlay_polygon(items.polygon.get(), target);
}

}  // namespace durvomat
