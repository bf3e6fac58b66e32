/*
 * Takes the quartiles of a sorted sample and cuts the sample in three at fences by binary search;
 * the spans returned view the caller's numbers, which must outlive them.
 */
#include "graphics/box_statistics.h"

#include <algorithm>

#include "numeric/quantile.h"
#include "store/value.h"

namespace durvomat {

quartiles gr_quartiles(std::span<const double> sorted) {
  const auto at = [&](double fraction) { return val_stored(sta_quantile(sorted, fraction)); };
  return {at(0.25), at(0.5), at(0.75)};
}

fenced_sample gr_split_at_fences(std::span<const double> sorted, const quartiles& box,
                                 double factor) {
  const auto fence = [](double x) { return val_is_number(x) ? val_stored(x) : x; };
  // A box from 2 to 6 with factor 1 has its fences at -2 and 10.
  const double reach = factor * (box.upper - box.lower);
  const auto first = std::lower_bound(sorted.begin(), sorted.end(), fence(box.lower - reach));
  const auto last = std::upper_bound(first, sorted.end(), fence(box.upper + reach));
  return {{sorted.begin(), first}, {first, last}, {last, sorted.end()}};
}

}  // namespace durvomat
