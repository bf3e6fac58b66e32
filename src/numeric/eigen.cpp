// Householder reduction to tridiagonal form, then the QL method with explicit shifts (Wilkinson and
// Reinsch, Handbook for Automatic Computation II, contributions II/2 and II/3).
//
// The leading pairs are cut from the full solution. Inverse iteration would save a small factor at
// most, and this way they are the same figures, and orthogonal even when eigenvalues coincide.
#include "numeric/eigen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "numeric/orthogonal.h"

namespace durvomat {
namespace {

// A subdiagonal element this small in relation to the matrix counts as zero.
constexpr double negligible_ratio = 0x1p-44;
constexpr int max_iterations = 30;

struct tridiagonal {
  scratch<double> d;  // the diagonal
  scratch<double> e;  // e[i] joins rows i and i + 1; the last is 0
};

// The leading block of A, as large as u is long, becomes H A H with H = I - u u' / h. That is
// A - u q' - q u', where p = A u / h and q = p - (u'p / 2h) u.
void reflect_both_sides(matrix& a, std::span<const double> u, double h) {
  const int n = static_cast<int>(u.size());
  scratch<double> q(n);
  for (int j = 0; j < n; ++j) {
    q[j] = vec_dot(a.col(j).first(j + 1), u);
    vec_add_scaled(std::span(q).first(j), u[j], a.col(j));
  }
  for (double& x : q) x /= h;
  vec_add_scaled(q, -vec_dot(u, q) / (2 * h), u);
  for (int j = 0; j < n; ++j) {
    const std::span column = a.col(j);
    for (int i = 0; i <= j; ++i) column[i] -= u[j] * q[i] + q[j] * u[i];
  }
}

// Clears one column after another, from the last. Each is left holding its reflection: u above the
// diagonal and h on it, h = 0 standing for none.
tridiagonal eig_tridiagonalise(matrix& a) {
  const int n = a.rows();
  tridiagonal t{scratch<double>(n), scratch<double>(n)};
  for (int j = n - 1; j >= 0; --j) {
    err_check_interrupt();
    t.d[j] = std::exchange(a(j, j), 0);
    const std::span u = a.col(j).first(j);
    if (const reflection r = make_reflection(u, j - 1, zero_sign::negative); r.h != 0) {
      t.e[j - 1] = r.image;
      a(j, j) = r.h;
      reflect_both_sides(a, u, r.h);
    }
  }
  return t;
}

// The product Q of those reflections, for which A = Q T Q'.
matrix accumulate_reflections(const matrix& a) {
  matrix q = mat_identity(a.rows());
  for (int j = 1; j < a.cols(); ++j) {
    err_check_interrupt();
    if (a(j, j) == 0) continue;
    for (int k = 0; k < j; ++k) reflect(q.col(k).first(j), a.col(j).first(j), a(j, j));
  }
  return q;
}

// Shifts rows `first` and beyond by the eigenvalue of their leading 2 x 2 block that is nearer to
// d[first], and returns that shift.
double shift_diagonal(tridiagonal& t, int first) {
  const double p = (t.d[first + 1] - t.d[first]) / (2 * t.e[first]);
  const double r = std::hypot(p, 1.0);
  const double remainder = t.e[first] / (p > 0 ? p + r : p - r);
  const double shift = std::exchange(t.d[first], remainder) - remainder;
  for (double& x : std::span(t.d).subspan(first + 1)) x -= shift;
  return shift;
}

// One QL step on rows first..last, by plane rotations from the bottom up.
void ql_sweep(tridiagonal& t, int first, int last, matrix* vectors) {
  auto& [d, e] = t;
  double p = d[last], c = 1, s = 0;
  for (int i = last - 1; i >= first; --i) {
    const double g = c * e[i], h = c * p;
    const double r = std::copysign(std::hypot(p, e[i]), std::abs(p) >= std::abs(e[i]) ? p : e[i]);
    e[i + 1] = s * r;
    s = e[i] / r;
    c = p / r;
    p = c * d[i] - s * g;
    d[i + 1] = h + s * (c * g + s * d[i]);
    if (vectors) rotate(vectors->col(i + 1), vectors->col(i), c, s);
  }
  e[first] = s * p;
  d[first] = c * p;
}

// Below this a subdiagonal element is zero even among neighbours as small as itself: the products
// in a sweep would underflow, and its rotations not be orthogonal.
double underflow_guard(const tridiagonal& t) {
  constexpr double widest_range = 0x1p-300;
  double guard = std::numeric_limits<double>::min() / negligible_ratio;
  for (std::size_t i = 0; i < t.d.size(); ++i) {
    guard = std::max(guard, widest_range * (std::abs(t.d[i]) + std::abs(t.e[i])));
  }
  return guard;
}

// The eigenvalues, in no order. The rotations are also applied to the columns of `vectors`.
scratch<double> eig_ql_all(tridiagonal t, matrix* vectors) {
  const int n = static_cast<int>(t.d.size());
  double total_shift = 0;
  double negligible = underflow_guard(t);
  for (int l = 0; l < n; ++l) {
    err_check_interrupt();
    negligible = std::max(negligible, negligible_ratio * (std::abs(t.d[l]) + std::abs(t.e[l])));
    int last = l;
    while (last < n - 1 && !(std::abs(t.e[last]) <= negligible)) ++last;
    for (int iteration = 0; last > l && !(std::abs(t.e[l]) <= negligible); ++iteration) {
      if (iteration == max_iterations) err_raise(error_code::no_convergence, max_iterations);
      total_shift += shift_diagonal(t, l);
      ql_sweep(t, l, last, vectors);
    }
    t.d[l] += total_shift;
  }
  return std::move(t.d);
}

// By selection, which moves each vector at most once: ascending, and then reversed.
void sort_descending(eigen_pairs& pairs) {
  scratch<double>& values = pairs.values;
  const auto exchange = [&](int j, int k) {
    if (j == k) return;
    std::swap(values[j], values[k]);
    std::ranges::swap_ranges(pairs.vectors.col(j), pairs.vectors.col(k));
  };
  const int n = pairs.count();
  for (int j = 0; j < n; ++j) {
    const auto smallest = std::min_element(values.begin() + j, values.end());
    exchange(j, static_cast<int>(smallest - values.begin()));
  }
  for (int j = 0; j < n / 2; ++j) exchange(j, n - 1 - j);
}

void eig_orient_signs(matrix& vectors) {
  for (int j = 0; j < vectors.cols(); ++j) {
    if (eig_mostly_negative(vectors.col(j))) negate(vectors.col(j));
  }
}

eigen_pairs first_pairs(eigen_pairs all, int k) {
  matrix vectors(all.vectors.rows(), k);
  std::ranges::copy(all.vectors.cells().first(vectors.cells().size()), vectors.cells().begin());
  all.values.resize(k);
  return {std::move(all.values), std::move(vectors)};
}

}  // namespace

bool eig_mostly_negative(std::span<const double> vector) {
  int balance = 0;
  for (const double x : vector) balance += (x > 0) - (x < 0);
  return balance < 0;
}

eigen_pairs eig_all_pairs(matrix a) {
  tridiagonal t = eig_tridiagonalise(a);
  eigen_pairs pairs{.vectors = accumulate_reflections(a)};
  pairs.values = eig_ql_all(std::move(t), &pairs.vectors);
  sort_descending(pairs);
  eig_orient_signs(pairs.vectors);
  return pairs;
}

scratch<double> eig_values(matrix a) {
  scratch<double> values = eig_ql_all(eig_tridiagonalise(a), nullptr);
  std::ranges::sort(values, std::greater());
  return values;
}

eigen_pairs eig_leading(matrix a, int k) {
  k = std::min(std::max(k, 1), a.rows());
  return first_pairs(eig_all_pairs(std::move(a)), k);
}

eigen_pairs eig_leading_by_sum(matrix a, double threshold) {
  eigen_pairs all = eig_all_pairs(std::move(a));
  int k = 0;
  for (double sum = 0; k < all.count() && !(sum > std::abs(threshold)); ++k) {
    sum += std::abs(all.values[k]);
  }
  return first_pairs(std::move(all), k);
}

}  // namespace durvomat
