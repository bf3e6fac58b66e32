// What a box plot shows of a sample, whatever it is drawn with. The samples are ascending ordinary
// numbers, and the figures have the precision of a cell, like the numbers they are compared with.
#pragma once

#include <span>

namespace durvomat {

struct quartiles {
  double lower, median, upper;
};

// Of at least one number, by the rule of sta_quantile.
quartiles gr_quartiles(std::span<const double> sorted);

// The three stretches of a sample. The whiskers end on the first and the last of `inside`.
struct fenced_sample {
  std::span<const double> low_outliers, inside, high_outliers;
};

// The fences stand `factor` times the length of the box beyond its ends; a number on a fence is
// inside.
fenced_sample gr_split_at_fences(std::span<const double> sorted, const quartiles& box,
                                 double factor = 1);

}  // namespace durvomat
