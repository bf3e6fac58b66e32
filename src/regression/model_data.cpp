/*
 * Turns columns of an array into the dense matrices a fit works on, and puts figures found for the
 * fit's rows back onto the array's rows. Row selection comes first and fixes the model's row list;
 * x values and required vectors are then copied through that list, so row i of both matrices is
 * the same data row. Gaps are filled last, because means and indicators depend on which rows were
 * kept. Row numbers count from 1, matrix indices from 0.
 */
#include "regression/model_data.h"

#include <algorithm>

#include "numeric/moments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

scratch<int> usable_rows(const array_handle& data, std::span<const int> columns,
                         missing_treatment missing, const required_vectors& required) {
  row_mask mask(data.rows, true);
  for (const std::span<const value> vector : required) {
    for (int i = 0; i < data.rows; ++i) mask[i] &= val_is_number(vector[i]);
  }
  if (missing == missing_treatment::listwise) {
    arr_mark_invalid(data, columns, mask, value_class::number);
  } else if (!columns.empty()) {
    // Without x columns no row has an x value, so this test is skipped and the required vectors
    // alone decide.
    arr_mark_empty_rows(data, columns, mask, value_class::number);
  }
  return kept_rows(mask);
}

void gather(std::span<const value> column, std::span<const int> rows, std::span<double> to) {
  std::ranges::transform(rows, to.begin(), [&](int row) { return column[row - 1]; });
}

bool is_gap(value v) { return !val_is_number(v); }

void impute_column_means(model_data& model) {
  for (int j = 0; j < model.x.cols(); ++j) {
    const moments_record moments = sta_vec_moments(model.x.col(j));
    // A fully missing column is flagged, not raised, so that the caller decides. With no rows at
    // all nothing is flagged.
    if (moments.n == 0 && model.n() > 0) model.has_empty_column = true;
    std::ranges::replace_if(model.x.col(j), is_gap, moments.mean);
  }
}

// Appends the indicators behind the existing columns, in column order: if only index 2 of columns
// 0 to 2 has gaps, the result has four columns and index 3 marks them. The gaps are read from x,
// since `wider` already holds zeros in their place.
matrix with_missing_indicators(const matrix& x) {
  std::vector<int> with_gaps;
  for (int j = 0; j < x.cols(); ++j) {
    if (std::ranges::any_of(x.col(j), is_gap)) with_gaps.push_back(j);
  }
  matrix wider(x.rows(), x.cols() + static_cast<int>(with_gaps.size()));
  std::ranges::replace_copy_if(x.cells(), wider.cells().begin(), is_gap, 0.0);
  for (int indicator = x.cols(); const int j : with_gaps) {
    std::ranges::transform(x.col(j), wider.col(indicator++).begin(), is_gap);
  }
  return wider;
}

}  // namespace

model_data reg_gather(const array_handle& data, const model_terms& terms, missing_treatment missing,
                      const required_vectors& required) {
  model_data model{.rows = usable_rows(data, terms.x_columns, missing, required),
                   .data_rows = data.rows};
  // Every cell starts at 1, so the constant's column needs no filling; j below starts at 1 with a
  // constant, at 0 without.
  model.x = matrix(model.n(), terms.count(), 1.0);
  for (int j = terms.constant; const int column : terms.x_columns) {
    gather(arr_column(data, column), model.rows, model.x.col(j++));
  }
  model.required = matrix(model.n(), static_cast<int>(required.size()));
  for (int j = 0; const std::span<const value> vector : required) {
    gather(vector, model.rows, model.required.col(j++));
  }
  if (missing == missing_treatment::column_means) impute_column_means(model);
  if (missing == missing_treatment::indicators) model.x = with_missing_indicators(model.x);
  return model;
}

model_data reg_model_data(const array_handle& data, const model_terms& terms,
                          missing_treatment missing, const required_vectors& required) {
  model_data model = reg_gather(data, terms, missing, required);
  // Only column_means sets this flag. Under `indicators` an all-missing column becomes zeros
  // beside an indicator of ones.
  if (model.has_empty_column) err_raise(error_code::all_missing);
  return model;
}

void reg_check_weights(std::span<const double> weights) {
  if (std::ranges::any_of(weights, [](double w) { return w < 0; })) {
    err_raise(error_code::general, "negative value in weight column");
  }
}

scratch<value> binary_coding::codes(scratch<value> cells) const {
  for (value& v : cells) {
    const auto equals_cell = [v](value listed) { return val_compare(v, listed) == 0; };
    // `ones` is searched first, so a value in both lists is coded 1.
    v = std::ranges::any_of(ones, equals_cell)    ? 1
        : std::ranges::any_of(zeros, equals_cell) ? 0
                                                  : val_missing_value;
  }
  return cells;
}

array_ptr reg_on_data_rows(const matrix& figures, std::span<const int> rows, int data_rows) {
  matrix spread(data_rows, figures.cols(), val_missing_value);
  for (int j = 0; j < figures.cols(); ++j) {
    // With rows {2, 4} and five data rows, figures go to indices 1 and 3, and the other three rows
    // stay missing.
    for (int i = 0; i < figures.rows(); ++i) spread(rows[i] - 1, j) = figures(i, j);
  }
  return mat_to_array(spread);
}

array_ptr reg_residual_array(const model_data& model, std::span<const double> fitted,
                             std::span<const double> residuals) {
  matrix figures(model.n(), 2);
  std::ranges::copy(fitted, figures.col(0).begin());
  std::ranges::copy(residuals, figures.col(1).begin());
  return reg_on_data_rows(figures, model.rows, model.data_rows);
}

}  // namespace durvomat
