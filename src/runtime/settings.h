// What the directives set and the commands read. See also val_settings and chs_settings.
#pragma once

namespace durvomat {

inline constexpr double default_tolerance = 1e-5;

struct engine_settings {
  bool verify = true;        // show included lines; ask before an interrupt aborts
  bool fixed_layout = true;  // arrays are printed and written in aligned columns
  bool header = true;        // data files get their header lines
  bool echo = false;         // compiled lines are copied to the echo or output file
  bool trace = false;        // iterative fits print every step

  double tolerance = default_tolerance;  // of iterative fits; every call of the host resets it

  int line_width = 4096;  // of printed tables
  int column_space = 1;   // blanks in front of every column
};

inline constinit engine_settings cmd_settings;

// The default size of a character plot.
inline constexpr int cmd_page_width = 80;
inline constexpr int cmd_page_lines = 20;

}  // namespace durvomat
