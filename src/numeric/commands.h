// The commands of the numerical library; each returns an array, or none.
#pragma once

#include "store/array.h"

namespace durvomat {

// Distributions and random numbers
array_ptr prob_cmd(const array_handle& data);
enum class random_family { uniform, normal, poisson, binomial };
array_ptr rnd_cmd(const array_handle& data, random_family family);
array_ptr srandom_cmd(const array_handle& data);

// Decompositions
array_ptr svd_cmd(const array_handle& data);

}  // namespace durvomat
