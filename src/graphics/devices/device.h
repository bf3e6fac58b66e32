// The current plot device: at most one plot file is open, and every high-resolution command draws
// into it.
#pragma once

#include <string>

namespace durvomat {

class plotter;

// The numbers are those of `%device type=`.
enum class device_type { none = 0, postscript = 1, hpgl = 2, pcl = 3, epsf = 4, wpg = 5 };

struct device_request {
  device_type type = device_type::none;
  bool landscape = true;
  std::string file_name;  // with its extension; empty when none was given
};

// Creates the plot file and writes its prelude. A type without a file opens nothing; no type is
// error 29.
void gr_open_device(const device_request& request);

// Writes the trailer and closes the plot file, if one is open. The device is gone even when that
// fails (error 40), so nothing can ever be drawn behind a trailer.
void gr_close_device();

// Hands everything drawn so far to the system.
void gr_flush_device();

// The device, made ready for one command's drawing, which ends with its end_plot(). Error 29 when
// no plot is open.
plotter& gr_begin_plot();

}  // namespace durvomat
