// The studentized range, by Gauss-Legendre quadrature in two directions.
//
// With s = sqrt(chi-square(df) / df), of density f(s) = 2 (df/2)^(df/2) s^(df-1) exp(-df s^2 / 2)
// / Gamma(df/2), and W the distribution of the range of k standard normal values,
//   P(Q <= q) = integral of f(s) W(q s) ds, and P(Q > q) the same with 1 - W,
//   W(w) = k integral of phi(z) (Phi(z) - Phi(z - w))^(k-1) dz,
//   1 - W(w) = k integral of phi(z) (Phi(z)^(k-1) - (Phi(z) - Phi(z - w))^(k-1)) dz,
// z being the largest of the values. The outer integral is taken over t = log s. Every integrand is
// formed in logarithms, and the difference of powers as Phi(z)^(k-1) (1 - (1 - r)^(k-1)) with
// r = Phi(z - w) / Phi(z), so that neither tail is ever 1 minus the other.
//
// Each integral runs over panels of the 12-point Gauss-Legendre rule. They are laid out from the
// peak of the integrand, the first one to three times as wide as the peak (1 / sqrt(-d2 log f /
// dx2) there) and each some 15% to 70% wider than the one before, outwards on each side until the
// next panel would add less than a part in 1e15, which the integrand at the outermost node bounds
// once past the peak. From 100 degrees of freedom the outer integrand is so nearly normal in t
// that a Gauss-Hermite rule about its peak does instead, while W changes slowly over the peak: of
// 30 points, and where it changes more slowly, from 500 of 16, from 5000 of 10 and from 15000 of
// 8, each the fewest that keep the tails to about 1e-12 of themselves. From 20, the 40-point rule
// does in the cube root of chi-square, on the same condition, and from 100 the 16- or 20-point
// one in place of the 30 where W changes more slowly still.
#include "numeric/studentized_range.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "numeric/normal.h"
#include "numeric/polynomial.h"
#include "numeric/root_search.h"
#include "numeric/stirling.h"

namespace durvomat {
namespace {

constexpr int largest_df = 32766;
// Below this Phi is near the smallest doubles, and its logarithm comes from the asymptotic series.
constexpr double far_below = -prb_normal_far_out;

// The 12-point Gauss-Legendre rule on [-1, 1]: its positive nodes and their weights.
constexpr std::array<std::array<double, 2>, 6> legendre = {{
    {0.98156063424671925, 0.047175336386511827},
    {0.90411725637047486, 0.10693932599531843},
    {0.76990267419430469, 0.16007832854334623},
    {0.58731795428661745, 0.20316742672306592},
    {0.36783149899818019, 0.23349253653835481},
    {0.12523340851146892, 0.24914704581340278},
}};

// Gauss-Hermite rules for the mean of a function of a standard normal value z: the positive nodes
// of exp(-x^2) (z = sqrt(2) x) and their weights over sqrt(pi), of 40, 30, 20, 16, 10 and 8 points
// (by the eigenvalues of the Jacobi matrix of the Hermite polynomials, Golub and Welsch 1969, in
// 40-digit arithmetic).
constexpr std::array<std::array<double, 2>, 20> hermite_40 = {{
    {0.17453721459758238, 0.19105900966199048},   {0.52387471383227719, 0.14992111176357066},
    {0.87400661235708808, 0.09217657917006081},   {1.225480109046289, 0.044274555202276816},
    {1.5788698949316139, 0.016537844142569403},   {1.9347914722822958, 0.0047735448818233609},
    {2.2939171418750834, 0.0010558790169018152},  {2.6569959984428958, 1.7707292879924016e-4},
    {3.0248798839012844, 2.2211771432475837e-5},  {3.3985582658596283, 2.0488974360814608e-6},
    {3.7792067534352235, 1.3603424215748757e-7},  {4.1682570668325002, 6.3258971885488634e-9},
    {4.5675020728443949, 1.9891185260277627e-10}, {4.9792609785452559, 4.0376385816951862e-12},
    {5.4066542479701276, 4.9680885291977833e-14}, {5.8540950560304001, 3.389853443248325e-16},
    {6.328255351220082, 1.1222752068271139e-18},  {6.8402373052493554, 1.4486094315515919e-21},
    {7.4115825314854688, 4.8204679402008124e-25}, {8.0987611392508501, 1.4618398738694167e-29},
}};
constexpr std::array<std::array<double, 2>, 15> hermite_30 = {{
    {0.20112857654887149, 0.21799997181557725},
    {0.60392105862555231, 0.15804695320902071},
    {1.0083382710467235, 0.082786836715621844},
    {1.4155278001981885, 0.031111770183501277},
    {1.826741143603688, 0.0082957475577232948},
    {2.2433914677615041, 0.0015447073398660852},
    {2.6671321245356172, 1.965129439848264e-4},
    {3.0999705295864417, 1.6579981630673452e-5},
    {3.5444438731553499, 8.9090888686211944e-7},
    {4.0039086038612288, 2.8821751540476444e-8},
    {4.4830553570925183, 5.17845946718971e-10},
    {4.9889189685899439, 4.5734258713262034e-12},
    {5.5331471515674957, 1.624080129972397e-14},
    {6.1382792201239346, 1.5855609449662979e-17},
    {6.8633452935298916, 1.6408070081178414e-21},
}};
constexpr std::array<std::array<double, 2>, 10> hermite_20 = {{
    {0.24534070830090124, 0.2607930634495549},
    {0.7374737285453944, 0.16173933398399995},
    {1.234076215395323, 0.061506372063976904},
    {1.7385377121165861, 0.013997837447101003},
    {2.2549740020892757, 0.0018301031310804928},
    {2.7888060584281305, 0.00012882627996192944},
    {3.3478545673832163, 4.402121090230853e-06},
    {3.944764040115625, 6.127490259982948e-08},
    {4.603682449550744, 2.4820623623151786e-10},
    {5.387480890011233, 1.257800672437927e-13},
}};
constexpr std::array<std::array<double, 2>, 8> hermite_16 = {{
    {0.27348104613815245, 0.28656852123801212},
    {0.82295144914465589, 0.15833837275094962},
    {1.3802585391988808, 0.047284752354014029},
    {1.951787990916254, 0.0072669376011847334},
    {2.5462021578474814, 5.2598492657390924e-4},
    {3.176999161979956, 1.5300032162487272e-5},
    {3.8694479048601227, 1.3094732162868227e-7},
    {4.6887389393058184, 1.4978147231618397e-10},
}};
constexpr std::array<std::array<double, 2>, 5> hermite_10 = {{
    {0.34290132722370714, 0.3446423349320184},
    {1.0366108297895167, 0.13548370298026777},
    {1.7566836492998803, 0.019111580500770425},
    {2.5327316742327897, 0.00075807093431221485},
    {3.4361591188377374, 4.3106526307182776e-06},
}};
constexpr std::array<std::array<double, 2>, 4> hermite_8 = {{
    {0.38118699020732212, 0.37301225767907735},
    {1.1571937124467802, 0.11723990766175902},
    {1.9816567566958429, 0.0096352201207882672},
    {2.930637420257244, 1.1261453837536777e-4},
}};

// ---- The normal distribution (numeric/normal.h), as the formulas above name it. Phi and 1 - Phi
// take x / sqrt 2 as rounded; log Phi, and with it phi / Phi, is corrected for that rounding.
// Correcting Phi and 1 - Phi too would move the tails of the range by up to 2.3e-13 of themselves,
// and the lower tails of thousands of means, whose integrands raise Phi to the power k - 1, by up
// to 6e-13, for an eighth more time: against a quadrature in 34 digits, those lower tails miss by
// up to 7.1e-13 as rounded and 4.8e-13 corrected, within the 1e-12 that the rules keep.

double log_density(double x) { return prb_log_normal_density(x); }
double density(double x) { return prb_normal_density(x); }
double lower(double x) { return prb_normal_tail_of_rounded(-x); }  // Phi(x)
double upper(double x) { return prb_normal_tail_of_rounded(x); }
double log_lower(double x) { return prb_log_normal_tail(-x); }

// phi(x) / Phi(x).
double mills(double x) { return std::exp(log_density(x) - log_lower(x)); }

// Below this w the two tails of below_by would cancel.
constexpr double narrow = 0.02;

// P(z - w < X <= z) for w >= 0. Where two tails would cancel, the integral of Taylor's series of
// phi about the middle c = z - w/2: w phi(c) (1 + (c^2 - 1) w^2 / 24 + (c^4 - 6 c^2 + 3) w^4 / 1920
// + (c^6 - 15 c^4 + 45 c^2 - 15) w^6 / 322560).
double below_by(double z, double w) {
  if (w < narrow) {
    const double c = z - w / 2, c2 = c * c, w2 = w * w;
    const double series = polynomial(w2, {1, (c2 - 1) / 24, polynomial(c2, {3, -6, 1}) / 1920,
                                          polynomial(c2, {-15, 45, -15, 1}) / 322560});
    return w * density(c) * series;
  }
  const double lo = z - w;
  if (lo >= 0) return upper(lo) - upper(z);
  if (z <= 0) return lower(z) - lower(lo);
  return 1 - lower(lo) - upper(z);
}

// log Phi(z), r = Phi(z - w) / Phi(z) and 1 - r, for w > 0. While both tails are ordinary
// doubles, r is their ratio, which needs no further log and exp; 1 - r comes from r while r is
// small, and otherwise from P(z - w < X <= z) as below_by forms it, of the tails at hand.
struct top_and_rest {
  double log_top, ratio, rest;
  double log_rest() const { return ratio < 0.5 ? std::log1p(-ratio) : std::log(rest); }
};

top_and_rest top_and_ratio(double z, double w) {
  const double lo = z - w;
  if (lo <= far_below) {
    const double log_top = log_lower(z), r = std::exp(log_lower(lo) - log_top);
    return {log_top, r, r < 0.5 ? 1 - r : std::exp(std::log(below_by(z, w)) - log_top)};
  }
  double top = 0, bottom = 0, within = 0, log_top = 0;
  if (lo >= 0) {
    const double above = upper(z), above_lo = upper(lo);
    top = 1 - above;
    bottom = 1 - above_lo;
    within = above_lo - above;
    log_top = std::log1p(-above);
  } else if (z > 0) {
    const double above = upper(z);
    top = 1 - above;
    bottom = lower(lo);
    within = 1 - bottom - above;
    log_top = std::log1p(-above);
  } else {
    top = lower(z);
    bottom = lower(lo);
    within = top - bottom;
    log_top = std::log(top);
  }
  const double r = bottom / top;
  if (r < 0.5) return {log_top, r, 1 - r};
  return {log_top, r, (w < narrow ? below_by(z, w) : within) / top};
}

// ---- Integration about a peak.

struct peak {
  double at, width;
};

// The maximum of a smooth function with one peak, by Newton's method on its derivative within a
// bracket that each step narrows; `derivatives`(x) gives the first and second.
template <typename Derivatives>
peak find_peak(const Derivatives& derivatives, double x) {
  constexpr int max_steps = 200;
  constexpr double largest_step = 2, precision = 1e-6;
  double below = -HUGE_VAL, above = HUGE_VAL;  // the derivative is positive below, negative above
  for (int n = 0; n < max_steps; ++n) {
    const auto [d1, d2] = derivatives(x);
    const double width = d2 < 0 ? 1 / std::sqrt(-d2) : 1;
    if (d1 == 0 || !std::isfinite(d1)) return {x, width};
    (d1 > 0 ? below : above) = x;
    double next = d2 < 0 ? x - std::clamp(d1 / d2, -largest_step, largest_step)
                         : x + std::copysign(largest_step, d1);
    if (!(next > below && next < above) && std::isfinite(below + above)) {
      next = (below + above) / 2;
    }
    if (std::abs(next - x) <= precision * width) return {next, width};
    x = next;
  }
  return {x, 1};
}

// The sums of exp(g - top) and of exp(g - top) h over the line, for the pairs {g, h} that
// `integrand`(x) gives, g peaking near `centre`, and the top that they were scaled by (moved up
// when some g would overflow).
struct integral {
  double sum = 0, weighted = 0, top = 0;
};

template <bool weighted, typename Integrand>
integral integrate_about(const Integrand& integrand, peak centre, double top,
                         double widths_per_panel, double growth) {
  constexpr int max_panels = 200;
  constexpr double negligible = 1e-15, headroom = 300;
  const double half = widths_per_panel * centre.width / 2;
  integral result{.top = top};
  // Adds a node, and gives the integrand there over the top.
  const auto add = [&](double x, double weight) {
    const auto [g, h] = integrand(x);
    if (g > result.top + headroom) {
      const double shrink = std::exp(result.top - g);
      result.sum *= shrink;
      result.weighted *= shrink;
      result.top = g;
    }
    const double value = std::exp(g - result.top), term = weight * value;
    result.sum += term;
    // (A term that underflows adds nothing, though its h may be infinite there.)
    if constexpr (weighted) result.weighted += term > 0 ? term * h : 0;
    return value;
  };
  // The increase of the sum over the panel about x, and the integrand at its outermost node on
  // each side.
  struct panel_sum {
    double added, below, above;
  };
  const auto panel = [&](double x, double half_width) {
    const double before = result.sum * std::exp(result.top - top);
    panel_sum p{};
    for (const auto& [node, weight] : legendre) {
      const double below = add(x - half_width * node, weight * half_width);
      const double above = add(x + half_width * node, weight * half_width);
      if (node == legendre[0][0]) p = {0, below, above};
    }
    p.added = result.sum * std::exp(result.top - top) - before;
    return p;
  };
  const auto negligible_beside_sum = [&](double x) { return !(x > negligible * result.sum); };
  const panel_sum middle = panel(centre.at, half);
  for (const double side : {-1.0, 1.0}) {
    double edge = centre.at + side * half, width = 2 * half;
    // Past the peak the integrand falls: the next panel adds at most its width times the
    // integrand at the outermost node so far, and where that is negligible, so is all beyond.
    double outermost = side < 0 ? middle.below : middle.above;
    for (int n = 1; n <= max_panels && !negligible_beside_sum(width * outermost);
         ++n, width *= growth) {
      const panel_sum p = panel(edge + side * width / 2, width / 2);
      edge += side * width;
      outermost = side < 0 ? p.below : p.above;
      if (negligible_beside_sum(p.added * std::exp(top - result.top))) break;
    }
  }
  return result;
}

// ---- The range of k normal values.

// log W(w) or log(1 - W(w)), and with it d log / d log w when asked.
struct log_tail {
  double value, slope;
};

class normal_range {
 public:
  explicit normal_range(int k)
      : m_(k - 1),
        log_k_(std::log(k)),
        mode_(find_peak(
                  [m = m_](double z) {
                    const double r = mills(z);
                    return std::pair{-z + m * r, -1 - m * r * (z + r)};
                  },
                  std::sqrt(2 * std::log(k)))
                  .at) {}

  template <bool with_slope>
  log_tail lower_tail(double w) const {
    constexpr double certain = 60;
    if (w <= 0) return {-HUGE_VAL, m_};
    if (w >= certain) return {0, 0};
    const auto derivatives = [&](double z) {
      const double d = below_by(z, w), at_top = density(z), at_bottom = density(z - w);
      if (!(d > 0)) return std::pair{w / 2 - z, -1.0};
      const double d1 = (at_top - at_bottom) / d, d2 = (-z * at_top + (z - w) * at_bottom) / d;
      return std::pair{-z + m_ * d1, -1 + m_ * (d2 - d1 * d1)};
    };
    const peak centre = find_peak(derivatives, std::min(w / 2, mode_));
    const auto integrand = [&](double z) {
      const double d = below_by(z, w);
      const double g = log_k_ + log_density(z) + m_ * std::log(d);
      return std::pair{g, with_slope ? m_ * w * density(z - w) / d : 0};
    };
    return finish<with_slope>(integrand, centre);
  }

  template <bool with_slope>
  log_tail upper_tail(double w) const {
    constexpr double impossible = 60;
    if (w <= 0) return {0, 0};
    if (w >= impossible) return {-w * w / 4, -w * w / 2};
    // The peak of k (k - 1) phi(z) Phi(z)^(k-2) Phi(z - w), which the integrand approaches where
    // it is small.
    const auto derivatives = [&](double z) {
      const double top = mills(z), bottom = mills(z - w);
      return std::pair{-z + (m_ - 1) * top + bottom,
                       -1 - (m_ - 1) * top * (z + top) - bottom * (z - w + bottom)};
    };
    const peak centre = find_peak(derivatives, std::max(w / 2, mode_));
    const auto integrand = [&](double z) {
      const top_and_rest t = top_and_ratio(z, w);
      // log(1 - (1 - r)^m): for few means as log(r (1 + (1 - r) + ... + (1 - r)^(m-1))), a sum of
      // positive terms, which spares the log1p and the expm1.
      double log_either = 0;
      if (few_) {
        double sum = 1;
        for (int j = 1; j < m_; ++j) sum = 1 + t.rest * sum;
        log_either = std::log(t.ratio * sum);
      } else {
        log_either = std::log(-std::expm1(m_ * t.log_rest()));
      }
      const double log_top = t.log_top;
      const double g = log_k_ + log_density(z) + m_ * log_top + log_either;
      if (!with_slope) return std::pair{g, 0.0};
      const double log_rest = t.log_rest();
      // (Of two means the power is 1, and 0 times a log(1 - r) that is -inf would be NaN.)
      const double power = m_ > 1 ? (m_ - 1) * (log_rest + log_top) : 0;
      const double slope =
          log_k_ + log_density(z) + power + std::log(m_ * w) + log_density(z - w) - g;
      return std::pair{g, -std::exp(slope)};
    };
    return finish<with_slope>(integrand, centre);
  }

 private:
  template <bool with_slope, typename Integrand>
  log_tail finish(const Integrand& integrand, peak centre) const {
    const integral i = integrate_about<with_slope>(integrand, centre, integrand(centre.at).first,
                                                   panel_widths_, growth_);
    return {i.top + std::log(i.sum), with_slope ? i.weighted / i.sum : 0};
  }

  double m_, log_k_, mode_;
  // Of few values the integrand is nearly normal; of many it is skewed, with a steep side. Panels
  // that grow by 70% keep it to a few parts in 1e13 up to 50 values; beyond, the steep side needs
  // the slower growth (by 70% the tails of 1000 values are off by 7e-11).
  double panel_widths_ = m_ < 10 ? 3 : 1;
  double growth_ = m_ >= 10 && m_ < 49 ? 1.7 : 1.3;
  bool few_ = m_ < 10;
};

// ---- The studentized range.

enum class tail { lower, upper };

constexpr int nearly_normal_df = 100;

// log f(e^t) e^t - df (t - (e^(2t) - 1) / 2) = log(2) + a log(a) - a - lgamma(a) with a = df/2,
// which is log(2) + log(a) / 2 - log sqrt(2 pi) - s(a) by Stirling's formula: the large terms
// cancel before they are formed.
double log_weight_base(double v) {
  const double a = v / 2;
  return std::log(2) + std::log(a) / 2 - prb_log_root_two_pi - prb_stirling_error(a);
}

// The outer integral over t = log s at one q > 0: the log of its integrand, f(e^t) e^t times the
// chosen tail of the range at w = q e^t, and the slope of that log.
struct outer_integral {
  const normal_range& range;
  double q;
  int df, k;
  tail which;
  double v = df, base = log_weight_base(v);

  template <bool with_slope>
  log_tail inner(double w) const {
    return which == tail::lower ? range.lower_tail<with_slope>(w) : range.upper_tail<with_slope>(w);
  }
  double log_range_tail(double t) const { return inner<false>(q * std::exp(t)).value; }
  double log_weight(double t) const { return base + v * (t - std::expm1(2 * t) / 2); }
  // The width of the weight's peak at t = 0, 1 / sqrt(2 df).
  double weight_width() const { return 1 / std::sqrt(2 * v); }
  double at(double t) const { return log_weight(t) + log_range_tail(t); }
  // v (1 - e^(2t)) + d log W / d log w.
  double slope(double t) const {
    return v * -std::expm1(2 * t) + inner<true>(q * std::exp(t)).slope;
  }
};

// The peak of the outer integrand, and whether a secant step settled it.
struct outer_peak {
  peak centre;
  bool settled = false;
};

// From 100 degrees of freedom the slope of the weight, about -2 df t, is far steeper than that of
// W: a step of Newton's method with that curvature, and the secant through the two points, find
// the peak while it lies within a few widths of t = 0. It is settled when the secant step moved it
// by a small part of its width. s_0 is the slope at 0.
std::optional<outer_peak> peak_by_secant(const outer_integral& o, double s_0) {
  const double width = o.weight_width();
  if (!(o.df >= nearly_normal_df && std::abs(s_0) <= 3 * width * 2 * o.v)) return std::nullopt;
  const double t_1 = s_0 / (2 * o.v), s_1 = o.slope(t_1);
  const double curvature = t_1 == 0 ? -2 * o.v : (s_1 - s_0) / t_1;
  const peak newton{t_1 - s_1 / curvature, 1 / std::sqrt(-curvature)};
  if (!(curvature < 0 && std::isfinite(newton.at))) return std::nullopt;
  return outer_peak{newton, std::abs(newton.at - t_1) <= 0.1 * newton.width};
}

// The slope falls: bracket its root by steps that double from t = 0 (numeric/root_search.h), up to
// |t| = 1e4, then close in by false position (the Illinois variant). From 100 degrees of freedom
// the peak and its width once more, from the slope at three points.
peak peak_by_false_position(const outer_integral& o, double s_0) {
  constexpr double farthest = 1e4;
  // The last two points tried, b the later, and the slope at each: the ends of the bracket, or
  // where the search for one stopped.
  double a_t = 0, s_a = s_0, b_t = 0, s_b = s_0;
  const auto past = [&](double t) {
    a_t = std::exchange(b_t, t);
    s_a = std::exchange(s_b, o.slope(t));
    return !(s_a * s_b > 0);
  };
  prb_widen_bracket(past, 0, std::copysign(o.weight_width(), s_0), -farthest, farthest);
  const double step = std::abs(b_t - a_t);
  peak centre{b_t, step};
  // The width from the slope as it is at a_t: the halved one of the Illinois step is no curvature
  // (it would make the peak four times too wide where the slope at 0 is all but 0).
  double s_a_found = s_a;
  for (int n = 0; n < 100 && s_a * s_b < 0; ++n) {
    const double curvature = (s_b - s_a) / (b_t - a_t);
    const double found_curvature = (s_b - s_a_found) / (b_t - a_t);
    centre = {b_t - s_b / curvature, found_curvature < 0 ? 1 / std::sqrt(-found_curvature) : step};
    if (std::abs(b_t - a_t) <= centre.width / 4) break;
    const double s = o.slope(centre.at);
    if (s * s_b < 0) {
      a_t = b_t;
      s_a = s_a_found = s_b;
    } else {
      s_a /= 2;
    }
    b_t = centre.at;
    s_b = s;
  }
  if (o.df < nearly_normal_df) return centre;
  const double h = centre.width / 2, s_centre = o.slope(centre.at);
  const double curvature = (o.slope(centre.at + h) - o.slope(centre.at - h)) / (2 * h);
  if (curvature < 0) centre = {centre.at - s_centre / curvature, 1 / std::sqrt(-curvature)};
  return centre;
}

// The peak of the outer integrand: where its slope is 0.
outer_peak find_outer_peak(const outer_integral& o) {
  const double s_0 = o.slope(0);
  if (const std::optional<outer_peak> found = peak_by_secant(o, s_0)) return *found;
  return {peak_by_false_position(o, s_0)};
}

// The search for the peak can end on a point it never tried, and for a far upper tail, whose slope
// changes fast, that point can lie many widths from the peak. So climb the log integrand itself
// from there, by steps of a width that halve, until no neighbour one step away is higher and the
// step is no more than the width that the three points show. A centre that holds keeps its width.
// So does one that the secant step settled: the climb moves only from more than half a width off.
peak climb(const outer_integral& o, outer_peak found) {
  constexpr int max_steps = 400;
  peak c = found.centre;
  if (found.settled) return c;
  double step = c.width, g = o.at(c.at);
  bool moved = false;
  for (int n = 0; n < max_steps; ++n) {
    const double up = o.at(c.at + step), down = o.at(c.at - step);
    if (up > g || down > g) {
      c.at += up >= down ? step : -step;
      g = std::max(up, down);
      moved = true;
      continue;
    }
    const double curvature = (up + down - 2 * g) / (step * step);
    const double width = curvature < 0 ? 1 / std::sqrt(-curvature) : step;
    if (step <= 1.5 * width || !std::isfinite(g)) {
      if (moved) c.width = width;
      break;
    }
    step /= 2;
  }
  return c;
}

using hermite_rule = std::span<const std::array<double, 2>>;

// From 100 degrees of freedom the outer integrand is all but normal in t about its peak: its
// integral is the mean of its ratio to that normal density, by Gauss-Hermite. Below, the same in
// u = e^(2t / 3), in which the weight is that of the cube root of chi-square / df, far nearer
// normal (Wilson and Hilferty 1931); then dt = 3 du / (2u), the peak lies at u = e^(2t / 3) and
// is 2u / 3 times as wide, and no u <= 0 is ever reached but with a weight that underflows.
double by_hermite(const outer_integral& o, peak centre, hermite_rule hermite, bool in_cube_root) {
  constexpr double cube = 1.5;
  const double u_0 = std::exp(centre.at / cube), u_width = centre.width * u_0 / cube;
  const auto log_term = [&](double z) {
    if (!in_cube_root) return o.at(centre.at + centre.width * z) + std::log(centre.width);
    const double u = u_0 + u_width * z;
    if (!(u > 0)) return -HUGE_VAL;
    return o.at(cube * std::log(u)) + std::log(cube / u) + std::log(u_width);
  };
  double top = -HUGE_VAL;
  std::array<double, 2 * hermite_40.size()> logs{};
  for (std::size_t i = 0; i < hermite.size(); ++i) {
    for (const int side : {0, 1}) {
      const double z = (side == 0 ? -1 : 1) * std::sqrt(2.0) * hermite[i][0];
      logs[2 * i + side] = log_term(z) + z * z / 2 + prb_log_root_two_pi;
      top = std::max(top, logs[2 * i + side]);
    }
  }
  double sum = 0;
  for (std::size_t i = 0; i < 2 * hermite.size(); ++i) {
    sum += hermite[i / 2][1] * std::exp(logs[i] - top);
  }
  return top + std::log(sum);
}

// A Gauss-Hermite rule of the outer integral, and where it serves: from `least_df` degrees of
// freedom and up to `most_means` means, while the spread of the peak is no more than the given
// part of the rise of W, of the lower and of the upper tail.
struct outer_rule {
  int least_df;
  double lower_within, upper_within;
  int most_means;
  hermite_rule nodes;
  bool in_cube_root;
};

constexpr double any_spread = HUGE_VAL;
constexpr int any_means = std::numeric_limits<int>::max();

// The first row that serves is taken. W rises from 0 to 1 within about 0.5 / log k of log w: the
// rules hold while the peak is no wider than that, and the panels resolve both otherwise. Of either
// tail, the peak of the weight alone: a W that rises steeply narrows the peak of the product, but
// is no low polynomial across it (the rules would miss by 1e-10 of the lower tail of 5000 means at
// 21 df). An upper tail near 1, where 1 - W falls from 1 across the peak, asks more: 16 points only
// to half the rise, from 500 df too, and 30 in t to three quarters of it (else they would miss by
// 4e-10 at 500 df and by 3e-11 at 250, of 32766 means); the lower one keeps to 6e-13 of itself
// without.
// From 5000 the peak is narrower than 0.01 in t, over which W is all but a low polynomial; 8
// points miss tails of 1e-65 by 2e-11 of themselves until 15000. In the cube root, 16 points do
// as well as 30 in t where the peak is no wider than half the rise, and 20 up to 100 means (to
// 1e-13 of either tail, against 40 in t); of more, W is so skewed that 20 would miss by 1e-10.
constexpr std::array<outer_rule, 7> outer_rules{{
    {15000, any_spread, 0.5, any_means, hermite_8, false},
    {5000, any_spread, 0.5, any_means, hermite_10, false},
    {500, any_spread, 0.5, any_means, hermite_16, false},
    {nearly_normal_df, 0.5, 0.5, any_means, hermite_16, true},
    {nearly_normal_df, 1, 1, 100, hermite_20, true},
    {nearly_normal_df, 1, 0.75, any_means, hermite_30, false},
    {20, 1, 1, any_means, hermite_40, true},
}};

const outer_rule* outer_rule_for(const outer_integral& o, double spread, double rise) {
  for (const outer_rule& rule : outer_rules) {
    const double within = o.which == tail::upper ? rule.upper_within : rule.lower_within;
    if (o.df >= rule.least_df && o.k <= rule.most_means &&
        (within == any_spread || spread <= within * rise)) {
      return &rule;
    }
  }
  return nullptr;
}

// Panels of the outer integral: about what they are laid out, how many widths of the peak the first
// spans, and by how much each grows.
struct panel_layout {
  peak about;
  double widths_per_panel, growth;
};

// From 20 df the outer integrand is nearly normal in t; below, its sides are far from that, and
// the panels grow more slowly where W rises steeply across the peak. Where it rises gently, from
// 10 df and up to 1000 means, panels two widths wide that grow by 45% keep both tails as well as
// those of one that grow by 30% (to 1e-13 of themselves, against panels a quarter of a width
// wide that grow by 2%), in three fifths of the time; of 32766 means they would miss a far lower
// tail by 2e-13.
panel_layout panels_about_peak(const outer_integral& o, peak centre, double rise) {
  constexpr int most_means_wider = 1000;
  const bool near_normal = o.df >= 20, gentle = centre.width <= 2 * rise;
  const bool wider = gentle && o.df >= 10 && o.k <= most_means_wider;
  const double widths_per_panel = near_normal ? 3 : wider ? 2 : 1;
  const double growth = near_normal ? 1.4 : gentle ? (wider ? 1.45 : 1.3) : 1.15;
  return {{centre.at, std::min(centre.width, rise)}, widths_per_panel, growth};
}

// Of the lower tail at large q, W may reach 1 far to the left of the weight's peak, and cut its
// slow left side off there within about `rise`; of the upper tail at small q, 1 - W may cut its
// right side off so. Panels grown from the peak would span that edge (by 1e-6 of the lower tail
// at 1 df and 32766 means, 4e-11 at 1 df and 2 means, 6e-12 of the upper one at 20 df and 32766
// means). Then, unless the weight is negligible there, they grow from the edge, where the tail
// of the range is 1/2: the first `widths_per_panel` times the narrower of the peak and the rise
// (so no wider than the first about the peak), and slowly enough to be no more than as many
// widths of the peak when they reach it.
panel_layout panels_from_edge(const outer_integral& o, peak centre, double rise,
                              panel_layout layout) {
  constexpr double negligible = 1e-17;
  // The median of the range of two values is 0.95, of 32766 values about 8.
  constexpr double smallest_median = 0.5, largest_median = 12;
  // Panels no more than 3 rises wide at the edge resolve it: nearer the peak than this it is no
  // matter.
  const double first = layout.widths_per_panel * layout.about.width;
  const double nearest = std::max((3 * rise - first) / (layout.growth - 1), centre.width);
  const double side = o.which == tail::lower ? -1 : 1, near = centre.at + side * nearest;
  const double log_tail_near = o.log_range_tail(near);
  if (!(log_tail_near > -std::log(2))) return layout;
  const auto range_tail = [&](double t) { return std::exp(o.log_range_tail(t)); };
  const double far = std::log((side < 0 ? smallest_median : largest_median) / o.q);
  const prb_tail_point at_near{near, std::exp(log_tail_near)}, at_far{far, range_tail(far)};
  const std::optional<double> edge = near < far
                                         ? prb_root_search(range_tail, 0.5, at_near, at_far, 0.01)
                                         : prb_root_search(range_tail, 0.5, at_far, at_near, 0.01);
  if (edge && o.log_weight(*edge) - o.log_weight(centre.at) > std::log(negligible)) {
    layout.about.at = *edge;
    layout.growth =
        1 + std::clamp((centre.width - layout.about.width) / std::abs(centre.at - *edge), 0.01,
                       layout.growth - 1);
  }
  return layout;
}

// log of the chosen tail at q > 0.
double log_studentized_range(double q, int df, int k, tail which) {
  const normal_range range(k);
  const outer_integral o{range, q, df, k, which};
  if (df > largest_df) return o.inner<false>(q).value;
  const peak centre = climb(o, find_outer_peak(o));
  const double rise = 0.5 / std::log(k);
  const double spread = std::max(centre.width, o.weight_width());
  if (const outer_rule* rule = outer_rule_for(o, spread, rise)) {
    return by_hermite(o, centre, rule->nodes, rule->in_cube_root);
  }
  const panel_layout layout = panels_from_edge(o, centre, rise, panels_about_peak(o, centre, rise));
  const auto integrand = [&](double t) { return std::pair{o.at(t), 0.0}; };
  const integral i = integrate_about<false>(integrand, layout.about, o.at(centre.at),
                                            layout.widths_per_panel, layout.growth);
  return i.top + std::log(i.sum);
}

value studentized_range(double q, int df, int means, tail which) {
  if (!val_is_number(q) || df < 1 || means < 2) return val_missing_value;
  if (q <= 0) return which == tail::lower ? 0 : 1;
  return val_number_or_missing(
      std::clamp(std::exp(log_studentized_range(q, df, means, which)), 0.0, 1.0));
}

// A root search on the tail of the target, in log q (numeric/root_search.h): there both tails are
// close to powers of q or to exponentials of its square, which the search follows in few steps.
// The bracket about q = 3 grows by factors that square at each step. The lower tail is below q
// (0.57 q at most, of 2 means), so its quantile lies below the smallest normal double, where it is
// 0, only for a p that has lost digits too.
value quantile(double target, int df, int means, tail which) {
  constexpr double start = 3, tolerance = 1e-12;
  if (!val_is_number(target) || !(target > 0 && target < 1) || df < 1 || means < 2) {
    return val_missing_value;
  }
  const auto tail_at = [&](double log_q) {
    return std::exp(log_studentized_range(std::exp(log_q), df, means, which));
  };
  return prb_positive_root(tail_at, target, std::log(start), std::log(2), which == tail::lower,
                           tolerance);
}

}  // namespace

value prb_studrange_lower(double q, int df, int means) {
  return studentized_range(q, df, means, tail::lower);
}

value prb_studrange_upper(double q, int df, int means) {
  return studentized_range(q, df, means, tail::upper);
}

// The smaller tail is the one searched.
value prb_studrange_quantile(double p, int df, int means) {
  return p <= 0.5 ? quantile(p, df, means, tail::lower) : quantile(1 - p, df, means, tail::upper);
}

value prb_studrange_upper_quantile(double alpha, int df, int means) {
  return alpha <= 0.5 ? quantile(alpha, df, means, tail::upper)
                      : quantile(1 - alpha, df, means, tail::lower);
}

}  // namespace durvomat
