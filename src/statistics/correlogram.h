// The character plot of a correlation function: a bar for every lag, around a zero axis.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "graphics/axis.h"
#include "store/value.h"

namespace durvomat {

struct correlogram_style {
  int height;                        // in lines
  int width;                         // the lags of one block
  std::optional<value_range> range;  // that of the values when absent
  std::optional<std::string> title;
};

struct correlogram {
  std::string heading;
  std::span<const value> values;  // from the first lag on; a missing one has no bar
  int first_lag, last_lag;        // of those shown
  std::optional<double> limit;    // drawn as a line on either side of the axis
};

void cf_correlogram(const correlogram& plot, const correlogram_style& style);

}  // namespace durvomat
