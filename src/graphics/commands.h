// The plot commands; each returns an array, or none.
#pragma once

#include "store/array.h"

namespace durvomat {

// The general plot
array_ptr hplot_cmd(const array_handle& data);

// Charts
array_ptr hdplot_cmd(const array_handle& data);
array_ptr hcplot_cmd(const array_handle& data);
array_ptr haplot_cmd(const array_handle& data);
array_ptr hboxplot_cmd(const array_handle& data);

// Matrices, maps and curves
array_ptr hmplot_cmd(const array_handle& data);
array_ptr hcontour_cmd(const array_handle& data);
array_ptr hsplot_cmd(const array_handle& data);

// Character plots
array_ptr histogram_cmd(const array_handle& data);
array_ptr boxplot_cmd(const array_handle& data);
array_ptr freqplot_cmd(const array_handle& data);
array_ptr plot_cmd(const array_handle& data);
array_ptr splot_cmd(const array_handle& data);

}  // namespace durvomat
