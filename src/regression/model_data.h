// Model data: the rows of an array that can take part in a fit, as dense columns of doubles.
//
// Dates and texts count as missing here. Besides its x columns a model has "required" vectors (a
// response, a weight, a group code), one element for each data row; a row is never kept unless all
// of those are ordinary numbers.
#pragma once

#include <span>
#include <vector>

#include "numeric/matrix.h"

namespace durvomat {

// The values of the `missing` qualifier. All but the first keep a row that has any x value.
enum class missing_treatment {
  listwise = 0,      // only complete rows
  column_means = 1,  // a gap gets its column's mean over the kept rows
  indicators = 2,    // a gap becomes 0, and each column with gaps gets a 0/1 column that marks them
  pairwise = 3,      // gaps stay as they are
};

// What a model is made of, in the data's column numbers.
struct model_terms {
  int y_column = 1;
  std::vector<int> x_columns;
  bool constant = true;

  int x_count() const { return static_cast<int>(x_columns.size()); }

  // The coefficients that are reported: the constant, then the x columns.
  int count() const { return constant + x_count(); }
};

using required_vectors = std::vector<std::span<const value>>;

struct model_data {
  matrix x;           // a column of ones for the constant, the x columns, the indicator columns
  matrix required;    // the required vectors, in the order given
  scratch<int> rows;  // the data row (from 1) of each model row, ascending
  int data_rows = 0;
  bool has_empty_column = false;  // with column_means: one had no mean, and is all 0

  int n() const { return static_cast<int>(rows.size()); }
};

// When no row is kept the matrices have their columns, and no rows.
model_data reg_gather(const array_handle& data, const model_terms& terms, missing_treatment missing,
                      const required_vectors& required);

// The same for a fit that cannot drop a column: an empty one is error 48.
model_data reg_model_data(const array_handle& data, const model_terms& terms,
                          missing_treatment missing, const required_vectors& required);

// Error 55 when a weight is negative.
void reg_check_weights(std::span<const double> weights);

// The values that stand for the two outcomes of a response or a status.
struct binary_coding {
  std::vector<value> ones, zeros;

  // 1 where a cell equals one of `ones`, else 0 where it equals one of `zeros`, else missing.
  scratch<value> codes(scratch<value> cells) const;
};

// Row i of the figures at data row rows[i]; every other row is missing.
array_ptr reg_on_data_rows(const matrix& figures, std::span<const int> rows, int data_rows);

// The usual result of `residual`: two such columns.
array_ptr reg_residual_array(const model_data& model, std::span<const double> fitted,
                             std::span<const double> residuals);

}  // namespace durvomat
