// Generalised linear models with their canonical link, whose score and information are
//   U = sum of r_i x_i,   I = sum of v_i x_i x_i'.
#pragma once

#include <functional>
#include <span>

#include "regression/diagnostics.h"
#include "regression/newton.h"

namespace durvomat {

// What one row contributes.
struct glm_terms {
  double log_likelihood;
  double mean;      // the expected count
  double residual;  // r: the observed count less that
  double variance;  // v
};

struct glm {
  const model_data& data;
  std::function<glm_terms(int row, double linear_predictor)> terms;
};

// A model at some coefficients, row by row.
struct glm_rows {
  double log_likelihood = 0;
  scratch<double> means, residuals, variances;
};

inline constexpr int no_row = -1;

// The model must outlive the functions that are made of it.
glm_rows glm_evaluate(const glm& model, std::span<const double> b, int left_out = no_row);
likelihood_function glm_likelihood(const glm& model, int left_out = no_row);

// The inverse of the information.
matrix glm_covariance(const glm& model, const glm_rows& at, const singular_handler& singular = {});

// The refits from b without one row, of at most that many iterations.
leave_out_refit glm_refits(const glm& model, std::span<const double> b, const newton_policy& policy,
                           int iterations);

}  // namespace durvomat
