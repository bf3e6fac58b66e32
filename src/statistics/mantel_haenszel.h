// The Mantel-Haenszel analysis of a series of 2 x 2 tables.
#pragma once

#include "store/array.h"

namespace durvomat {

// Each row of the data is one stratum's table: a, b, c, d. The result has a heading, each stratum's
// odds ratio, with several strata the crude and the common odds ratio and the test of homogeneity,
// and last the test of no association.
//
// Error 55 unless there are four columns or when a stratum is empty, error 38 for a cell that is no
// number and error 47 for a negative one.
array_ptr chisquare_mantel_haenszel(const array_handle& data);

}  // namespace durvomat
