// A least-squares problem in a form in which variables can be reordered cheaply.
//
// X'WX = R'DR with R unit upper triangular, and theta the response rotated with it (Gentleman's
// rotations without square roots). The variables stand at positions 0, 1, ...; the residual sum of
// squares (RSS) of the first k is that of all, plus d_i theta_i^2 for every later position i.
#pragma once

#include <optional>
#include <span>

#include "numeric/matrix.h"

namespace durvomat {

class subset_factor {
 public:
  // Of the first `variables` columns of x. A negative weight takes its row out again.
  subset_factor(const matrix& x, int variables, std::span<const double> y,
                std::span<const double> weights);

  int variables() const { return static_cast<int>(order_.size()); }

  // The number of variables, or of the rows that carry weight if those are fewer.
  int rank() const { return rank_; }

  // The variables (columns of x) at the first k positions, and the RSS of the fit on them.
  std::span<const int> leading(int k) const { return std::span(order_).first(k); }
  double rss(int k) const { return rss_[k]; }

  int variable_at(int position) const { return order_[position]; }

  // Whether the variable there adds nothing to those before it.
  bool is_redundant(int position) const { return d_[position] <= tolerance_[order_[position]]; }

  // The variables in between shift by one.
  void move(int from, int to);

  // How far the RSS of the first k falls when the variable at a later position joins them; none
  // when it depends on them.
  std::optional<double> gain(int k, int position) const;

  // How far it rises when the one at an earlier position leaves.
  double loss(int k, int position) const;

 private:
  // Row i of R beyond the diagonal, and theta_i, are elements i + 1 and on of this.
  std::span<double> row(int i) { return rows_.col(i); }
  std::span<const double> row(int i) const { return rows_.col(i); }
  double theta(int i) const { return row(i).back(); }

  void include(double weight, std::span<double> incoming, int first);
  void clear_row(int i);
  void exchange(int upper);

  int rank_ = 0;
  scratch<int> order_;
  scratch<double> tolerance_;  // by variable
  scratch<double> d_;
  matrix rows_;
  scratch<double> rss_;
};

}  // namespace durvomat
