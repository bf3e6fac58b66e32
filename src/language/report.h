#pragma once

#include <string_view>

#include "store/array.h"

namespace durvomat {

// Prints a template (default extension ".rep") whose fields, runs of "#" and "!", are filled with
// the array's cells: one row for each template line that has fields.
void cmd_report(const array_handle& a, std::string_view template_name);

}  // namespace durvomat
