/*
 * Turns the usable data rows into the cases that a Cox fit works on. The rows are first taken once
 * each, with time, failure and stratum; under competing risks that set is then stacked once for
 * each cause, its covariates spread over blocks of columns. The copies keep the row order of the
 * single set, which lets a case number be split into copy and row. The labels number the cause
 * indicators just as the stacking does, so the two must change together.
 */
#include "regression/cox_cases.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "store/selection.h"
#include "store/sorting.h"
#include "store/strings.h"

namespace durvomat {
namespace {

cox_cases one_case_per_row(const array_handle& data, const cox_design& design,
                           missing_treatment missing, required_vectors required) {
  const scratch<value> times = arr_column(data, design.terms.y_column);
  // Under competing risks one_case_per_cause sets the failures from the cause column, so this
  // status decides nothing.
  const scratch<value> status = design.compete
                                    ? scratch<value>(data.rows)
                                    : design.coding.codes(arr_column(data, design.status));
  const scratch<value> strata =
      arr_column_or(data, design.causes_are_strata() ? no_column : design.strata, 1);
  // These go before the caller's own vectors, so columns 0, 1 and 2 of model.required are time,
  // status and stratum below.
  required.insert(required.begin(), {times, status, strata});
  model_data model = reg_model_data(data, design.terms, missing, required);
  if (model.n() == 0) err_raise(error_code::all_missing);

  cox_cases cases{.x = std::move(model.x),
                  .columns = design.terms.x_columns,
                  .strata = vec_levels(model.required.col(2)).of_row,
                  .rows = std::move(model.rows)};
  const levels distinct = vec_levels(model.required.col(0));
  // Levels count from 1. Taking each time from its level makes all times of one level exactly
  // equal, so in_order sees them as tied.
  for (const int level : distinct.of_row) cases.times.push_back(distinct.values[level - 1]);
  for (const double code : model.required.col(1)) cases.failed.push_back(code == 1);
  return cases;
}

// The columns are block 1, indicator 2, block 2, ..., and last each copy's missing-value
// indicators.
matrix blocks_by_cause(const cox_cases& single, int causes, bool with_indicators) {
  const int n = single.n(), shown = static_cast<int>(single.columns.size());
  const int hidden = single.x.cols() - shown;
  const int stride = shown + with_indicators;
  // With 2 covariates, 3 causes and indicators the stride is 3: blocks start at columns 0, 3 and
  // 6, indicators are at 2 and 5, and the hidden columns begin at 9 - 1 = 8, as the first cause
  // has no indicator.
  const int first_hidden = causes * stride - with_indicators;
  matrix x(n * causes, first_hidden + causes * hidden);
  for (int k = 0; k < causes; ++k) {
    const auto part = [&](int column) { return x.col(column).subspan(k * n, n); };
    if (with_indicators && k > 0) std::ranges::fill(part(k * stride - 1), 1.0);
    for (int j = 0; j < single.x.cols(); ++j) {
      const int column = j < shown ? k * stride + j : first_hidden + k * hidden + j - shown;
      std::ranges::copy(single.x.col(j), part(column).begin());
    }
  }
  return x;
}

cox_cases one_case_per_cause(const array_handle& data, const cox_design& design,
                             const cox_cases& single) {
  // The causes come from the whole column, so one of them may have no failure among the used rows.
  const levels causes = vec_levels(arr_column(data, design.compete), present_classes);
  if (causes.size() == 0) err_raise(error_code::insufficient_rows);
  const bool with_indicators = !design.causes_are_strata();
  cox_cases cases{.x = blocks_by_cause(single, causes.size(), with_indicators),
                  .rows = single.rows,
                  .causes = causes.values};
  for (int k = 0; k < causes.size(); ++k) {
    err_check_interrupt();
    if (with_indicators && k > 0) cases.columns.push_back(data.cols + k);
    cases.columns.insert(cases.columns.end(), single.columns.begin(), single.columns.end());
    // Copy k is appended as a whole, to match rows k n onwards of the matrix from blocks_by_cause.
    for (int i = 0; i < single.n(); ++i) {
      cases.times.push_back(single.times[i]);
      cases.failed.push_back(causes.of_row[single.rows[i] - 1] == k + 1);
      cases.strata.push_back(with_indicators ? single.strata[i] : k);
    }
  }
  return cases;
}

}  // namespace

int cox_cases::failures() const { return static_cast<int>(std::ranges::count(failed, 1)); }

scratch<int> cox_cases::in_order() const {
  scratch<int> order = indices_below(n());
  // False sorts before true, which puts failures first. The case number settles what is still
  // equal, so the order is fully determined.
  std::ranges::sort(order, {},
                    [&](int c) { return std::tuple(strata[c], times[c], !failed[c], c); });
  return order;
}

cox_cases cox_model_data(const array_handle& data, const cox_design& design,
                         missing_treatment missing, required_vectors also_required) {
  cox_cases single = one_case_per_row(data, design, missing, std::move(also_required));
  if (design.compete) return one_case_per_cause(data, design, single);
  return single;
}

void cox_check_cases(const cox_cases& cases, int columns) {
  // Copies count as cases: 10 rows with 3 causes give 30.
  if (cases.n() <= columns) err_raise(error_code::insufficient_rows);
  if (cases.failures() == 0) err_raise(error_code::no_fail_case);
}

scratch<value> cox_labels(const array_handle& data, const cox_design& design,
                          const cox_cases& cases) {
  scratch<value> labels = arr_column_labels(data);
  if (labels.empty() || !design.compete || design.causes_are_strata()) return labels;
  const std::string prefix = chs_text_of_code(arr_label(labels, design.compete)) + " = ";
  // Padding to the data's width puts the label of indicator k at data.cols + k: with 5 columns and
  // causes 1, 2 and 3, labels 6 and 7 are for causes 2 and 3.
  labels.resize(data.cols, val_missing_value);
  for (const value cause : std::span(cases.causes).subspan(1)) {
    labels.push_back(chs_label_with_number(prefix, cause));
  }
  return labels;
}

}  // namespace durvomat
