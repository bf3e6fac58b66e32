// What `histogram` and `freqplot` count: the numbers of chosen columns within a range, by groups.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/axis.h"
#include "runtime/groups.h"

namespace durvomat {

struct counted_columns {
  std::vector<int> columns;
  std::vector<double> minimums, maximums;  // one for each entry of `columns`; empty when not given
  std::optional<std::string> title;
  int by = no_column;
};

// Reads `minimum` and `maximum`, once the columns are known.
void arg_count_limits(counted_columns& chosen);

// Reads `title` and `by`, and takes the by column out of the columns. The limits stay where they
// are, and so go with the shortened list.
void arg_title_and_by(counted_columns& chosen, const array_handle& data);

// Prints the title; then, for each group, its header, and does the work. Returns the stack of the
// arrays that the work returned.
array_ptr gr_for_each_counted_group(const array_handle& data, const counted_columns& chosen,
                                    const std::function<array_ptr(const row_group&)>& work);

struct counted_sample {
  int column;               // of the data
  value_range range;        // empty when the limits cross, or one is lacking and there is no number
  scratch<double> numbers;  // those in the range, ends included
  int outside;              // the other numbers
  int missing;              // the cells that hold no number
};

// Of an entry (from 0) of the columns. The range is that of the group's numbers where no limit is
// given; when its ends are equal they move apart by `flat_margin`, if that is above 0.
counted_sample gr_counted_sample(const row_group& group, const counted_columns& chosen, int entry,
                                 double flat_margin = 0);

}  // namespace durvomat
