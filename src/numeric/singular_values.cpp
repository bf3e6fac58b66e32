// Golub and Reinsch's method (Numerische Mathematik 14, 1970): Householder reflections from both
// sides make the matrix bidiagonal, and QR sweeps with implicit shifts make that diagonal.
#include "numeric/singular_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/orthogonal.h"

namespace durvomat {
namespace {

// A = U B V' throughout, with B upper bidiagonal.
struct bidiagonal_form : svd_factors {
  scratch<double> e;  // e[i] stands above w[i]; the first is 0
};

// Column j holds the u of reflection j from the diagonal down, and h[j] is its h. The columns
// become the leading ones of the product H_0 H_1 ..., which is built from the last factor back.
void accumulate_reflections(matrix& a, std::span<const double> h) {
  for (int j = a.cols() - 1; j >= 0; --j) {
    err_check_interrupt();
    std::ranges::fill(a.col(j).first(j), 0.0);
    const std::span u = a.col(j).subspan(j);
    if (h[j] != 0) {
      for (int k = j + 1; k < a.cols(); ++k) reflect(a.col(k).subspan(j), u, h[j]);
      const double factor = -u[0] / h[j];
      for (double& x : u) x *= factor;
    }
    u[0] += 1;
  }
}

// The block of A from row and column `first` on is multiplied from the right by I - u u' / h.
void reflect_rows(matrix& a, int first, std::span<const double> u, double h) {
  const auto column = [&](int k) { return a.col(k).subspan(first); };
  scratch<double> product(a.rows() - first);
  for (int k = first; k < a.cols(); ++k) vec_add_scaled(product, u[k - first], column(k));
  for (int k = first; k < a.cols(); ++k) vec_add_scaled(column(k), -u[k - first] / h, product);
}

bidiagonal_form bidiagonalise(matrix a) {
  const int n = a.cols();
  scratch<double> w(n), e(n), left_h(n), right_h(n);
  matrix v(n, n);
  for (int j = 0; j < n; ++j) {
    err_check_interrupt();
    // From the left: clears column j below the diagonal.
    const std::span column = a.col(j).subspan(j);
    const reflection left = make_reflection(column, 0, zero_sign::positive);
    w[j] = left.image;
    left_h[j] = left.h;
    const int next = j + 1;
    if (next == n) break;
    for (int k = next; k < n && left.h != 0; ++k) reflect(a.col(k).subspan(j), column, left.h);

    // From the right: clears row j beyond the superdiagonal.
    for (int k = next; k < n; ++k) v(k, next) = a(j, k);
    const std::span row = v.col(next).subspan(next);
    const reflection right = make_reflection(row, 0, zero_sign::positive);
    e[next] = right.image;
    right_h[next] = right.h;
    if (right.h != 0) reflect_rows(a, next, row, right.h);
  }
  accumulate_reflections(a, left_h);
  accumulate_reflections(v, right_h);
  return {{std::move(a), std::move(w), std::move(v)}, std::move(e)};
}

// With w[first - 1] negligible, rotations from the left chase e[first] out of that row.
void cancel_superdiagonal(bidiagonal_form& b, int first, int last, auto is_negligible) {
  double c = 0, s = 1;
  for (int i = first; i <= last; ++i) {
    const double f = s * b.e[i];
    b.e[i] *= c;
    if (is_negligible(f)) return;
    const double h = std::hypot(f, b.w[i]);
    c = b.w[i] / h;
    s = -f / h;
    b.w[i] = h;
    rotate(b.u.col(first - 1), b.u.col(i), c, s);
  }
}

// The first row of the block that ends in row `last` and is joined to no row above it.
int split_off_block(bidiagonal_form& b, int last, double norm) {
  const auto is_negligible = [norm](double x) { return std::abs(x) + norm == norm; };
  int first = last;
  for (; first > 0 && !is_negligible(b.e[first]); --first) {
    if (is_negligible(b.w[first - 1])) {
      cancel_superdiagonal(b, first, last, is_negligible);
      break;
    }
  }
  return first;
}

// (w[first]^2 - shift) / w[first], the shift being the eigenvalue of the last 2 x 2 block of B'B
// that is nearer to its corner.
double shifted_start(const bidiagonal_form& b, int first, int last) {
  const double x = b.w[first], y = b.w[last - 1], z = b.w[last], g = b.e[last - 1], h = b.e[last];
  const double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
  const double root = std::hypot(f, 1.0);
  return ((x - z) * (x + z) + h * (y / (f >= 0 ? f + root : f - root) - h)) / x;
}

// One QR step on rows first..last: rotations from the right and the left in turn chase the bulge
// that the shift makes down and out of the block.
void qr_sweep(bidiagonal_form& b, int first, int last) {
  double f = shifted_start(b, first, last), x = b.w[first], c = 1, s = 1;
  // Sets the rotation that takes (f, bulge) to (length, 0).
  const auto turn = [&](double bulge) {
    const double length = std::hypot(f, bulge);
    if (length != 0) {
      c = f / length;
      s = bulge / length;
    }
    return length;
  };
  for (int j = first, i = j + 1; j < last; ++j, ++i) {
    const double above = c * b.e[i];
    b.e[j] = turn(s * b.e[i]);
    rotate(b.v.col(j), b.v.col(i), c, s);
    f = x * c + above * s;

    const double g = above * c - x * s, y = b.w[i] * c;
    b.w[j] = turn(b.w[i] * s);
    rotate(b.u.col(j), b.u.col(i), c, s);
    f = c * g + s * y;
    x = c * y - s * g;
  }
  b.e[first] = 0;
  b.e[last] = f;
  b.w[last] = x;
}

void diagonalise(bidiagonal_form& b, int max_passes) {
  const int n = b.v.cols();
  double norm = 0;
  for (int j = 0; j < n; ++j) norm = std::max(norm, std::abs(b.w[j]) + std::abs(b.e[j]));

  for (int k = n - 1; k >= 0; --k) {
    for (int pass = 1;; ++pass) {
      err_check_interrupt();
      const int first = split_off_block(b, k, norm);
      if (first == k) break;
      if (pass >= max_passes) err_raise(error_code::no_convergence, max_passes);
      qr_sweep(b, first, k);
    }
    if (b.w[k] < 0) negate(b.v.col(k));
    b.w[k] = std::abs(b.w[k]);
  }
}

}  // namespace

svd_factors mat_svd(matrix a, int max_passes) {
  // The shifts are made of squares. Scaling by a power of two, which is exact, keeps them in range.
  double largest = 0;
  for (const double x : a.cells()) largest = std::max(largest, std::abs(x));
  const int exponent = largest > 0 ? std::ilogb(largest) : 0;
  for (double& x : a.cells()) x = std::ldexp(x, -exponent);

  bidiagonal_form b = bidiagonalise(std::move(a));
  diagonalise(b, max_passes);
  for (double& x : b.w) x = std::ldexp(x, exponent);
  return {std::move(b.u), std::move(b.w), std::move(b.v)};
}

}  // namespace durvomat
