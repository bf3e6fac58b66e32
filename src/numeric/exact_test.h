// Fisher's exact test of independence in an r x c table.
#pragma once

#include "store/array.h"

namespace durvomat {

// The total probability, under fixed margins, of the tables that are no more probable than this
// one. The cells are counts, truncated to whole numbers.
//
// Error 55 for more than 5 rows or 100 columns and when the search outgrows its tables, error 39
// when the total N is too large (10 N, or 2 N times the largest column sum, above 32700), error 38
// for a cell that is no number and error 47 for a negative one.
double xct_exact_pvalue(const array_handle& table);

}  // namespace durvomat
