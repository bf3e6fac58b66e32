// The reductions. Each folds its arguments, in order, into one array: an argument without selector
// cell by cell, one under `cols` down its columns, under `rows` along its rows, under `whole` all
// of it. Smaller contributions are broadcast.
#pragma once

#include "language/instruction.h"

namespace durvomat {

// Of the numbers; missing when there is none, and from the moment a total overflows.
array_ptr let_sum(std::span<const selected_array> arguments);
array_ptr let_product(std::span<const selected_array> arguments);
array_ptr let_minimum(std::span<const selected_array> arguments);
array_ptr let_maximum(std::span<const selected_array> arguments);

// Of the values that are present.
array_ptr let_count(std::span<const selected_array> arguments);  // their number
array_ptr let_and(std::span<const selected_array> arguments);    // 1 when all are
array_ptr let_nand(std::span<const selected_array> arguments);   // 1 when not all are
array_ptr let_or(std::span<const selected_array> arguments);     // the first
array_ptr let_nor(std::span<const selected_array> arguments);    // 1 when none is
array_ptr let_xor(std::span<const selected_array> arguments);  // the last, when their number is odd

}  // namespace durvomat
