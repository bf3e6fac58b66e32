// The command `svd`: the singular value decomposition of an array, as one labelled table.
#include <utility>

#include "numeric/commands.h"
#include "numeric/matrix_checks.h"
#include "numeric/singular_values.h"
#include "runtime/arguments.h"
#include "runtime/table.h"

namespace durvomat {
namespace {

constexpr int fewest_passes = 20;
constexpr int svd_line_width = 80;

struct svd_options {
  int max_passes;
  bool return_data;
};

svd_options read_options() {
  const svd_options options{.max_passes = arg_iterations("maxnit", fewest_passes),
                            .return_data = arg_flag("data")};
  arg_end();
  return options;
}

void add_factor(table& result, const char* title, const matrix& factor) {
  result.add_row({title});
  result.add_separator();
  for (int i = 0; i < factor.rows(); ++i) {
    result.add_row();
    for (int j = 0; j < factor.cols(); ++j) {
      result.put(result.rows(), j + 1, without_negative_zero(factor(i, j)));
    }
  }
  result.add_separator();
}

table tabulate(const svd_factors& factors) {
  table result = table::blank(0, factors.v.cols());
  result.style.line_width = svd_line_width;
  result.style.summary_row = true;
  add_factor(result, "U", factors.u);
  add_factor(result, "diag of W", mat_row(factors.w));
  add_factor(result, "V (not v`)", factors.v);
  return result;
}

}  // namespace

array_ptr svd_cmd(const array_handle& data) {
  const svd_options options = read_options();
  if (data.rows < data.cols) {
    err_raise(error_code::general, "You must augment the input array with extra zero rows");
  }
  matrix a = mat_from_array(data);
  mat_require_numbers(a);
  return print_or_return(tabulate(mat_svd(std::move(a), options.max_passes)), options.return_data);
}

}  // namespace durvomat
