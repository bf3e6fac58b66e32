// Lifts functions of cells to functions of arrays. The function is a template argument, so it is
// chosen outside the cell loop and inlined into it.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>
#include <utility>

#include "language/instruction.h"
#include "store/array.h"

namespace durvomat {

// The cells of column j from row `first` on, with broadcasting (see arr_get_bcast).
void read_broadcast(const array_handle& a, int j, int first, std::span<value> to);

// The label of column j; the missing value when there is no such column.
value label_of_column(const array_handle& a, int j);

// Most blocks hold nothing but ordinary numbers, as floats, and give nothing else. For those, a
// function may come with a `Plain` form that looks at no class and that the compiler can vectorise.
// It must give the same result wherever both it and its operands are ordinary numbers; a sum,
// difference, product, quotient or square root of floats is the same as that of doubles, rounded.
struct no_plain_form {};

using float_block = std::array<float, vec_block_length>;

// The block of column j that starts at row `first`, as n floats, with a one-row array's cell spread
// over `buffer`; empty when it cannot be had so cheaply.
std::span<const float> plain_block(const array_handle& a, int j, int first, std::size_t n,
                                   float_block& buffer);

// Fills `to` by the plain form; false when it met something that is no ordinary number.
template <class Plain, class... Operands>
bool computed_plainly(std::span<float> to, Operands... from) {
  if (to.empty() || (from.empty() || ...)) return false;
  const auto is_code = [](float x) { return int(!(std::abs(x) < float(val_code_base))); };
  int codes = 0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    const float result = Plain()(from[i]...);
    codes |= (is_code(result) | ... | is_code(from[i]));
    to[i] = result;
  }
  return codes == 0;
}

// Fills one block of a result's column j with F of the operands' cells.
template <auto F, class Plain, std::size_t... K>
void compute_block(vector_record& column, int j, int first, std::index_sequence<K...>,
                   const auto&... operands) {
  const std::size_t n = std::min(vec_block_length, column.length - first + 1);
  if constexpr (!std::is_same_v<Plain, no_plain_form>) {
    float_block buffers[sizeof...(K)];
    const std::span<const float> from[] = {plain_block(operands, j, first, n, buffers[K])...};
    if (computed_plainly<Plain>(vec_block_to_write<float>(column, first), from[K]...)) return;
  }
  std::array<value, vec_block_length> cells[sizeof...(K)];
  (read_broadcast(operands, j, first, {cells[K].data(), n}), ...);
  for (std::size_t i = 0; i < n; ++i) cells[0][i] = F(cells[K][i]...);
  vec_write(column, first, {cells[0].data(), n});
}

// F of the operands, cell by cell, with broadcasting. A column takes the label of the first operand
// that has one for it.
template <auto F, class Plain>
array_ptr cell_by_cell(const auto&... operands) {
  array_ptr result = arr_new(std::max({operands.rows...}), std::max({operands.cols...}));
  for (int j = 1; j <= result->cols; ++j) {
    vector_record& column = vec_arr(*result, j);
    for (const value label : {label_of_column(operands, j)...}) {
      if (!val_is_string(column.name)) column.name = label;
    }
    if (column.length == 1) {
      vec_put_real(column, 1, F(arr_get_bcast(operands, 1, j)...));
      continue;
    }
    for (int first = 1; first <= column.length; first += vec_block_length) {
      compute_block<F, Plain>(column, j, first, std::make_index_sequence<sizeof...(operands)>(),
                              operands...);
    }
  }
  return result;
}

template <value (*F)(value), class Plain = no_plain_form>
array_ptr let_elementwise(const array_handle& a) {
  return cell_by_cell<F, Plain>(a);
}

template <value (*F)(value, value), class Plain = no_plain_form>
array_ptr let_binary_op(const array_handle& a, const array_handle& b) {
  return cell_by_cell<F, Plain>(a, b);
}

// Such an operator, which can also be applied to two scalars directly.
template <value (*F)(value, value), class Plain = no_plain_form>
inline constexpr op::binary cell_operator{let_binary_op<F, Plain>, F};

}  // namespace durvomat
