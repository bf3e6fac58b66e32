#pragma once

#include "store/array.h"

namespace durvomat {

// assign(target, indices, values): writes into the rows and columns of the target that the indices
// list, as in a subscript. It is the one command that changes its first argument.
array_ptr assign_cmd(const array_handle& data);

}  // namespace durvomat
