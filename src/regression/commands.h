// The model commands; each returns an array, or none.
#pragma once

#include "store/array.h"

namespace durvomat {

// Whether a model is fitted (`lregr`), or the best subsets of its variables are sought (`blreg`).
enum class model_mode { fit, select };

// Linear models
array_ptr regress_cmd(const array_handle& data);
array_ptr best_cmd(const array_handle& data);

// Generalised linear models
array_ptr lregr_cmd(const array_handle& data, model_mode mode);
array_ptr preg_cmd(const array_handle& data, model_mode mode);

// Estimating equations
array_ptr gee_cmd(const array_handle& data, model_mode mode);

// Ordinal and polytomous models
array_ptr odreg_cmd(const array_handle& data, model_mode mode);
array_ptr plreg_cmd(const array_handle& data);

// Survival and matched sets
array_ptr coxreg_cmd(const array_handle& data, model_mode mode);
array_ptr scox_cmd(const array_handle& data, model_mode mode);
array_ptr tcox_cmd(const array_handle& data, model_mode mode);
array_ptr creg_cmd(const array_handle& data, model_mode mode);

}  // namespace durvomat
