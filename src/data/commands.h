// The data-management commands; each returns an array, or none.
#pragma once

#include "store/array.h"

namespace durvomat {

// Data management
array_ptr fold_cmd(const array_handle& data);
array_ptr import_cmd(const array_handle& data);
array_ptr indicate_cmd(const array_handle& data);
array_ptr join_cmd(const array_handle& data);
array_ptr recode_cmd(const array_handle& data);
array_ptr select_cmd(const array_handle& data);
array_ptr sort_cmd(const array_handle& data);
array_ptr unique_cmd(const array_handle& data);

}  // namespace durvomat
