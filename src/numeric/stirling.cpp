#include "numeric/stirling.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "numeric/polynomial.h"

namespace durvomat {
namespace {

// s(k / 2) for k = 1 to 29, from the definition in 40-digit arithmetic (mpmath's loggamma). The
// shapes of every tail of a distribution with whole degrees of freedom or counts are halves, and
// the recurrence would spend up to 29 logarithms on each.
constexpr std::array<double, 29> stirling_error_of_halves{
    0.153426409720027345291,   0.0810614667953272582197,  0.0548141210519176538961,
    0.0413406959554092940938,  0.0331628735199362874851,  0.0276779256849983391488,
    0.0237461636562974959713,  0.0207906721037650931115,  0.0184884505326731852308,
    0.0166446911898211921632,  0.0151349732219173788735,  0.0138761288230707479987,
    0.0128104652429202269243,  0.0118967099458917700951,  0.0111045597582069173266,
    0.0104112652619720964975,  0.00979941612615880329839, 0.00925546218271273291773,
    0.00876870013413938546296, 0.00833056343336287125647, 0.00793411456431402054725,
    0.00757367548795184079497, 0.00724455430132038317955, 0.00694284010720952986566,
    0.00666524703270768244236, 0.00640899418800420706844, 0.00617171226303945764753,
    0.00595137011275884773562, 0.00574621651301011568203};

}  // namespace

// From 15 up, the asymptotic series 1/(12x) - 1/(360x^3) + 1/(1260x^5) - 1/(1680x^7) + 1/(1188x^9)
// - 691/(360360x^11), whose next term, 1/(156x^13), is at most 3.3e-18 there; below 15, the table
// at halves, else the recurrence s(x) = s(x + 1) + (x + 1/2) log(1 + 1/x) - 1.

double prb_stirling_error(double x) {
  constexpr double series_from = 15;
  const double twice = 2 * x;
  if (twice >= 1 && twice < 2 * series_from && twice == std::floor(twice)) {
    return stirling_error_of_halves[static_cast<std::size_t>(twice) - 1];
  }
  double sum = 0;
  for (; x < series_from; x += 1) sum += (x + 0.5) * std::log1p(1 / x) - 1;
  return sum + polynomial(1 / (x * x), {1.0 / 12, -1.0 / 360, 1.0 / 1260, -1.0 / 1680, 1.0 / 1188,
                                        -691.0 / 360360}) /
                   x;
}

}  // namespace durvomat
