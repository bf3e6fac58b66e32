/*
 * Fetches a block of an operand's column for the cell loops: as floats where they lie ready, else,
 * after an empty span, as broadcast values.
 */
#include "language/elementwise.h"

namespace durvomat {

void read_broadcast(const array_handle& a, int j, int first, std::span<value> to) {
  if (a.cols == 1) j = 1;
  if (a.rows == 1 || j > a.cols) {
    std::ranges::fill(to, arr_get_bcast(a, 1, j));
    return;
  }
  // With 5 rows, `first` 4 and room for 8, 2 cells are read and 6 become missing; past the last
  // row the clamp gives 0.
  const std::size_t present = std::clamp<std::ptrdiff_t>(a.rows - first + 1, 0, std::ssize(to));
  vec_read(vec_arr(a, j), first, to.first(present));
  std::ranges::fill(to.subspan(present), val_missing_value);
}

std::span<const float> plain_block(const array_handle& a, int j, int first, std::size_t n,
                                   float_block& buffer) {
  if (a.cols == 1) j = 1;
  if (j > a.cols) return {};
  const std::span block = vec_block_to_read<float>(vec_arr(a, j), a.rows == 1 ? 1 : first);
  // A column that ends early is refused, since its missing cells need read_broadcast.
  if (a.rows > 1 || block.empty()) return block.size() == n ? block : std::span<const float>();
  std::fill_n(buffer.begin(), n, block.front());
  return {buffer.data(), n};
}

value label_of_column(const array_handle& a, int j) {
  return j >= 1 && j <= a.cols ? vec_arr(a, j).name : val_missing_value;
}

}  // namespace durvomat
