/*
 * Fits covariates that change with time into ordinary risk sets by cutting time wherever a
 * covariate may change its source column. Within an interval the covariates are constant, so an
 * interval becomes a stratum, with covariates read at its start. The change lists must be built
 * and sorted first, since both the cut points and the lookups come from them. The covariate matrix
 * is filled last, once the strata have fixed which case is in which row.
 */
#include "regression/cox_intervals.h"

#include <algorithm>
#include <limits>
#include <ranges>

#include "store/sorting.h"

namespace durvomat {
namespace {

// The distinct data columns that the cells name.
std::vector<int> source_columns(const array_handle& tcols, int data_columns) {
  // Kept in order of first appearance; a change refers to a column by its position here.
  std::vector<int> columns;
  for (int j = 1; j <= tcols.cols; ++j) {
    for (const value named : arr_column(tcols, j)) {
      if (!val_is_number(named)) continue;
      const int column = val_check_subscript(named, 1, data_columns);
      if (std::ranges::count(columns, column) == 0) columns.push_back(column);
    }
  }
  return columns;
}

// The cases that have every value at the interval's start. The first `ending` of them end within
// it; the others are censored with the last of those.
scratch<cox_risk_sets::member> interval_members(const cox_cases& cases,
                                                const timed_covariates& timed,
                                                std::span<const int> alive, int ending,
                                                double start) {
  scratch<cox_risk_sets::member> members;
  for (int position = 0; const int c : alive) {
    // The position counts cases that are skipped below too, because `ending` was counted over all
    // of `alive`.
    const bool ends = position++ < ending;
    const auto has_value = [&](int i) {
      return timed.value_at(i, start, cases.data_row(c)).has_value();
    };
    if (!std::ranges::all_of(std::views::iota(0, timed.count()), has_value)) continue;
    // If cases end at 3 and 5 and another at 9, with the next cut at 6, the last enters as
    // censored at 5. It is thus still at risk for both failures.
    members.push_back({c, cases.times[ends ? c : alive[ending - 1]], ends && cases.failed[c]});
  }
  return members;
}

void fill_covariates(interval_risk_sets& intervals, const cox_cases& cases,
                     const timed_covariates& timed) {
  cox_risk_sets& sets = intervals.sets;
  sets.take_covariates(cases.x, cases.copies() * timed.count());
  for (int k = 0; const cox_stratum& stratum : sets.strata) {
    err_check_interrupt();
    const double start = intervals.starts[k++];
    for (int row = stratum.first; row < stratum.end; ++row) {
      const int c = sets.cases[row];
      // With 4 columns in cases.x and 2 timed covariates, copy 1 of a row writes to columns 6 and
      // 7.
      const int block = cases.x.cols() + cases.copy_of(c) * timed.count();
      for (int i = 0; i < timed.count(); ++i) {
        // There is a value to read because interval_members admitted only cases that have them all
        // at this same start.
        sets.x(row, block + i) = *timed.value_at(i, start, cases.data_row(c));
      }
    }
  }
  // The centres depend on the timed columns, so this waits until they are filled.
  sets.centre();
}

}  // namespace

timed_covariates::timed_covariates(const array_handle& data, const array_handle& tcols,
                                   const array_handle& times)
    : changes_(tcols.rows), usable_rows_(data.rows, val_missing_value) {
  const std::vector<int> columns = source_columns(tcols, data.cols);
  for (const int column : columns) {
    sources_.push_back(arr_column(data, column));
    for (int row = 0; row < data.rows; ++row) {
      // One number in any source column is enough; a row with none stays missing.
      if (val_is_number(sources_.back()[row])) usable_rows_[row] = 0;
    }
  }
  for (int i = 0; i < count(); ++i) {
    for (int j = 0; j < tcols.cols; ++j) {
      const value time = arr_get(times, i + 1, j + 1);
      if (!val_is_number(time)) continue;
      const auto source =
          std::ranges::find(columns, val_to_int(arr_get(tcols, i + 1, j + 1), data.cols));
      if (source == columns.end()) {
        err_raise(error_code::general, "Column 0 specified in tcol is not specified in tcols");
      }
      changes_[i].push_back({time, j, static_cast<int>(source - columns.begin())});
    }
    // Being stable, the sort keeps changes at equal times in the order of the tcols columns, and
    // value_at then prefers the last.
    std::ranges::stable_sort(changes_[i], {}, &change::time);
  }
}

scratch<double> timed_covariates::cut_points() const {
  scratch<double> cuts;
  for (const change& next : changes_ | std::views::join) cuts.push_back(next.time);
  vec_sort_real(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// A change at exactly `time` is included, so it already holds at the start of the interval it
// opens.
std::span<const timed_covariates::change> timed_covariates::changes_by(int i, double time) const {
  return {changes_[i].begin(), std::ranges::upper_bound(changes_[i], time, {}, &change::time)};
}

std::optional<double> timed_covariates::value_at(int i, double time, int row) const {
  // A missing value falls back on an earlier change: with column 3 from time 0 and column 4 from
  // 5, a row without column 4 still has column 3's value at 7.
  for (const change& latest : changes_by(i, time) | std::views::reverse) {
    if (const value v = sources_[latest.source][row - 1]; val_is_number(v)) return v;
  }
  return std::nullopt;
}

interval_risk_sets cox_intervals(const cox_cases& cases, const timed_covariates& timed) {
  const auto time_of = [&](int c) { return cases.times[c]; };
  const scratch<int> order = cases.in_order();
  scratch<double> cuts = timed.cut_points();
  // Closes the interval that starts at the last real cut.
  cuts.push_back(std::numeric_limits<double>::infinity());

  // Cases that end at or before the first cut are dropped. The searches by time need cases that
  // share one stratum, since in_order sorts by stratum first.
  std::span<const int> alive(std::ranges::upper_bound(order, cuts[0], {}, time_of), order.end());
  if (alive.empty()) {
    err_raise(error_code::general, "Values in the time column of the data are all too large");
  }
  interval_risk_sets intervals;
  for (std::size_t q = 0; q + 1 < cuts.size(); ++q) {
    err_check_interrupt();
    // A case that ends exactly at the next cut is left for the interval that starts there.
    const int ending =
        static_cast<int>(std::ranges::lower_bound(alive, cuts[q + 1], {}, time_of) - alive.begin());
    // interval_members reads the last case that ends, so there must be one.
    if (ending == 0) continue;
    const auto members = interval_members(cases, timed, alive, ending, cuts[q]);
    if (std::ranges::none_of(members, &cox_risk_sets::member::failed)) continue;
    intervals.sets.add_stratum(members);
    // Pushed along with the stratum, because fill_covariates pairs the two by position.
    intervals.starts.push_back(cuts[q]);
    alive = alive.subspan(ending);
  }
  if (intervals.starts.empty()) err_raise(error_code::no_fail_case);
  fill_covariates(intervals, cases, timed);
  return intervals;
}

}  // namespace durvomat
