// The drivers. Each takes over a new plot file and starts it with the prelude of its format.
#pragma once

#include <memory>

#include "graphics/devices/plotter.h"

namespace durvomat {

enum class orientation { landscape, portrait };

std::unique_ptr<plotter> open_postscript(file plot_file, orientation page);
std::unique_ptr<plotter> open_epsf(file plot_file, orientation page);
std::unique_ptr<plotter> open_hpgl(file plot_file, orientation page);
std::unique_ptr<plotter> open_pcl(file plot_file, orientation page);
std::unique_ptr<plotter> open_wpg(file plot_file, orientation page);

// Of the colour numbers, 20 to 36 are the filled forms of 0 to 16. Larger ones count as 36.
constexpr bool is_filled(int colour) { return colour >= first_filled_colour; }
constexpr int base_colour(int colour) {
  return is_filled(colour) ? std::min(colour, max_colour) - first_filled_colour : colour;
}

constexpr bool is_control(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7F'; }

// For the formats in which a control character would be obeyed and cannot be escaped.
inline std::string with_controls_blanked(std::string_view text) {
  std::string safe(text);
  std::ranges::replace_if(safe, is_control, ' ');
  return safe;
}

}  // namespace durvomat
