// The linear program: maximise cost . x subject to the rows and to 0 <= x <= bound.
//
// Rows and columns are numbered from 1, in the arrays as in the files. Variables are numbered
// 1..n for the columns and n + i for the slack of row i, which is b_i - A_i x.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace hobrantix {

inline constexpr int max_rows = 700;
inline constexpr int max_columns = 700;
inline constexpr int max_elements = 4000;

// The longest step, the open end of a range, and the right-hand side of a nonconstraining row.
inline constexpr double infinity = 1e11;

inline constexpr double no_bound = -1.0;
inline constexpr int all_bounded_by_one = -1;  // a value of lp_problem::ub

// Row types. The slack of an inequality is feasible when type * slack >= 0.
inline constexpr double less_or_equal = 1.0;
inline constexpr double equality = 0.0;
inline constexpr double greater_or_equal = -1.0;

template <typename T>
using per_row = std::array<T, max_rows + 1>;
template <typename T>
using per_column = std::array<T, max_columns + 1>;

// The name of a row or column: the first eight characters of a text.
class lp_name {
 public:
  static constexpr int width = 8;

  void assign(std::string_view text) { length_ = text.copy(characters_.data(), width); }

  // The name, or eight blanks when none was given.
  std::string_view text() const {
    return length_ == 0 ? "        " : std::string_view(characters_.data(), length_);
  }

 private:
  std::array<char, width> characters_{};
  std::size_t length_ = 0;
};

// The options that hold for one problem only.
struct lp_options {
  bool list_matrix;           // A
  bool omit_iteration_count;  // INVERSE
  bool names;                 // NAMES
};

struct lp_element {
  int column;
  double value;
};

struct lp_problem {
  int m;        // rows
  int n;        // columns
  int ub;       // positive when the input has a bound section
  int ITRMAX;   // iteration limit
  int IRMAX;    // only echoed in the report
  double sign;  // +1 for MAX, -1 for MIN
  lp_options options;

  per_column<double> cost;  // the input's cost times `sign`
  per_column<double> bound;
  per_column<lp_name> col_name;
  per_row<double> rowtype;
  per_row<double> rhs;
  per_row<lp_name> row_name;

  // The nonzero coefficients, row after row and by ascending column within a row. Row i is at the
  // positions aa_row_start[i] .. aa_row_start[i + 1] - 1; the first position is 1.
  std::array<lp_element, max_elements + 1> aa;
  std::array<int, max_rows + 3> aa_row_start;
  int rows_read;
  per_column<double> row_buffer;  // the row that is being read, in full
  bool overflowed;                // `aa` could not hold the rows, so they cannot be walked

  bool is_slack(int variable) const { return variable > n; }
  bool has_bound(int variable) const { return !is_slack(variable) && bound[variable] != no_bound; }

  std::span<const lp_element> elements(int i) const {
    return {aa.data() + aa_row_start[i], aa.data() + aa_row_start[i + 1]};
  }
};

// Appends `row_buffer` to the store as row `rows_read`; a row of zeros takes one position. Returns
// false, and sets `overflowed`, when the row runs into the end of the store. From then on nothing
// more is stored.
[[nodiscard]] bool lp_store_row(lp_problem& problem);

// The coefficient of column j in row i.
double lp_get_coefficient(const lp_problem& problem, int i, int j);

}  // namespace hobrantix
