/*
 * Keeps the one open plot in module state and picks its driver from a table by device type.
 * Opening closes the previous plot first; gr_begin_plot then hands out the driver for drawing,
 * until closing writes the trailer.
 */
#include "graphics/devices/device.h"

#include <algorithm>
#include <utility>

#include "errors/error.h"
#include "graphics/devices/drivers.h"
#include "platform/module_state.h"

namespace durvomat {
namespace {

struct driver_row {
  device_type type;
  std::unique_ptr<plotter> (*open)(file plot_file, orientation page);
};

constexpr driver_row gr_device_table[] = {
    {device_type::postscript, open_postscript},
    {device_type::hpgl, open_hpgl},
    {device_type::pcl, open_pcl},
    {device_type::epsf, open_epsf},
    {device_type::wpg, open_wpg},
};

struct device_state {
  std::unique_ptr<plotter> open_plot;
};

std::unique_ptr<plotter>& open_plot() { return module_state<device_state>().open_plot; }

[[noreturn]] void no_device() { err_raise(error_code::cannot_open_output, ", no output device"); }

}  // namespace

void gr_open_device(const device_request& request) {
  gr_close_device();
  const auto driver = std::ranges::find(gr_device_table, request.type, &driver_row::type);
  // Checked before fio_open, so a type without a driver leaves no new file behind, though the
  // previous plot is already closed.
  if (driver == std::end(gr_device_table)) no_device();
  if (request.file_name.empty()) return;
  open_plot() = driver->open(fio_open(request.file_name, file_mode::write),
                             request.landscape ? orientation::landscape : orientation::portrait);
  open_plot()->flush();
}

void gr_close_device() {
  // Moving the plotter out empties the shared slot before close() runs; if that throws, the local
  // pointer still destroys the plotter.
  if (const std::unique_ptr<plotter> closing = std::move(open_plot())) closing->close();
}

void gr_flush_device() {
  if (open_plot()) open_plot()->flush();
}

plotter& gr_begin_plot() {
  if (!open_plot()) no_device();
  open_plot()->begin_plot();
  return *open_plot();
}

}  // namespace durvomat
