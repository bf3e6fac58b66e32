#include "numeric/distributions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "numeric/normal.h"
#include "numeric/polynomial.h"
#include "numeric/root_search.h"
#include "numeric/stirling.h"

namespace durvomat {
namespace {

constexpr double two_pi = 6.283185307179586476925;

// The relative error at which a series or continued fraction stops: a few units of the last place.
constexpr double last_place = 2 * DBL_EPSILON;
// Where a continued fraction divides by a number that has come too close to 0 (Lentz).
constexpr double tiny = 1e-300;
// A guard only: the series and fractions below converge in a few times sqrt(shape) terms.
constexpr int max_terms = 10'000'000;

// ---- The gamma function.

// log gamma(x) = (x - 1/2) log x - x + log sqrt(2 pi) + s(x), for x > 0.
double log_gamma(double x) {
  return (x - 0.5) * std::log(x) - x + prb_log_root_two_pi + prb_stirling_error(x);
}

// k log(k / m) + m - k, the deviance term of Loader's method, for k, m > 0. Near k = m, with
// v = (k - m) / (k + m), it is (k - m) v + 2k (v^3 / 3 + v^5 / 5 + ...), which keeps its digits.
// Farther out k log(k / m) is up to ten times the result, so that its rounding would count tenfold:
// log(k / m) is log1p(t) with t = (k - m) / m, t's rounding error is carried into it to first
// order, and the rounding of k times it is added back (both found by fused multiply-adds).
double deviance_term(double k, double m) {
  constexpr double series_within = 0.1;
  if (!(std::abs(k - m) < series_within * (k + m))) {
    const double d = k - m, t = d / m;
    // For an m so small (a subnormal x) that k / m is beyond the doubles, the logarithms apart,
    // of which log m is far the larger, lose nothing.
    if (!std::isfinite(t)) return k * (std::log(k) - std::log(m)) - d;
    const double t_error = std::fma(-t, m, d) / m;
    const double log_ratio = std::log1p(t) + t_error / (1 + t);
    const double product = k * log_ratio;
    return (product - d) + std::fma(k, log_ratio, -product);
  }
  const double v = (k - m) / (k + m), v2 = v * v;
  double sum = (k - m) * v, term = 2 * k * v;
  for (int j = 1; j < max_terms; ++j) {
    term *= v2;
    const double next = sum + term / (2 * j + 1);
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

// ---- The incomplete gamma and beta functions. Each gives both tails; the smaller is computed
// directly, and the other is 1 less it.

// With the factor x^a e^-x / gamma(a + 1) or x^a y^b / B(a, b) at the point, from which the
// density there follows.
struct tails {
  double lower, upper, factor = 0;
};

tails from_lower(double lower, double factor) { return {lower, 1 - lower, factor}; }
tails from_upper(double upper, double factor) { return {1 - upper, upper, factor}; }

// x^a e^-x / gamma(a + 1) = exp(-s(a) - D(a, x)) / sqrt(2 pi a), D being the deviance term: the
// large logarithms cancel before they are exponentiated.
double gamma_density_factor(double a, double x) {
  return std::exp(-prb_stirling_error(a) - deviance_term(a, x)) / std::sqrt(two_pi * a);
}

// P(a, x) = x^a e^-x / gamma(a + 1) (1 + x / (a + 1) + x^2 / ((a + 1)(a + 2)) + ...).
double gamma_lower_series(double a, double x, double factor) {
  double sum = 1, term = 1;
  for (int n = 1; n < max_terms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term <= sum * last_place) break;
  }
  return factor * sum;
}

// Q(a, x) = x^a e^-x / gamma(a) / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / (x + 5 - a -
// ...))), Legendre's continued fraction in its even form, by the modified Lentz method.
double gamma_upper_fraction(double a, double x, double factor) {
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, fraction = d;
  for (int i = 1; i < max_terms; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    fraction *= step;
    if (std::abs(step - 1) <= last_place) break;
  }
  return a * factor * fraction;
}

// Temme's uniform asymptotic expansion. With lambda = x / a, mu = lambda - 1 and eta = sign(mu)
// sqrt(2 (mu - log lambda)), so that a eta^2 / 2 is the deviance term D(a, x),
//   Q(a, x) = erfc(eta sqrt(a / 2)) / 2 + R,   P(a, x) = erfc(-eta sqrt(a / 2)) / 2 - R,
//   R = exp(-a eta^2 / 2) / sqrt(2 pi a) (C0(eta) + C1(eta) / a + C2(eta) / a^2 + ...),
// with C0 = 1 / mu - 1 / eta and C(k) = C(k - 1)' / eta + (-1)^k g(k) / mu, g(k) being the
// coefficients of Stirling's series gamma(a) = sqrt(2 pi / a) (a / e)^a (1 + 1 / (12 a) + 1 /
// (288 a^2) - 139 / (51840 a^3) - ...). Each C(k) is analytic at eta = 0, where the closed forms
// cancel; so they are taken as power series in eta, found from the recurrence in exact rational
// arithmetic (tools/temme-coefficients). Ten terms in 1/a, C(k) to eta^(29 - 2k), leave less
// than 3e-16 relative in the smaller tail for a >= 20 and |eta| <= 1.05 (lambda from 0.28 to 2.45),
// against 40-digit values; more of eta would be needed beyond.
constexpr std::size_t temme_terms = 10, temme_powers = 30;
constexpr std::array<std::array<double, temme_terms>, temme_powers> temme_coefficients{{
    // eta^0
    {-3.33333333333333333333e-1, -1.85185185185185185185e-3, 4.13359788359788359788e-3,
     6.49434156378600823045e-4, -8.61888290916711698605e-4, -3.36798553366358150309e-4,
     5.31307936463992223166e-4, 3.44367606892377671254e-4, -6.52623918595309418922e-4,
     -5.96761290192746250124e-4},
    // eta^1
    {8.33333333333333333333e-2, -3.47222222222222222222e-3, -2.68132716049382716049e-3,
     2.29472093621399176955e-4, 7.84039221720066627474e-4, -6.97281375836585777429e-5,
     -5.92166437353693882865e-4, 5.17179090826059219337e-5, 8.39498720672087279993e-4,
     -7.20489541602001055909e-5},
    // eta^2
    {-1.48148148148148148148e-2, 2.64550264550264550265e-3, 7.71604938271604938272e-4,
     -4.69189494395255712128e-4, -2.99072480303190179733e-4, 2.77275324495939207873e-4,
     2.70878209671804482771e-4, -3.34931610811422363117e-4, -4.38297098541721005061e-4,
     6.78230883766732836162e-4},
    // eta^3
    {1.15740740740740740741e-3, -9.90226337448559670782e-4, 2.00938786008230452675e-6,
     2.67720632062838852962e-4, -1.46384525788434181781e-6, -1.99325705161888477003e-4,
     7.90235323266032787212e-7, 2.81269515476323702274e-4, -6.96909145842055197137e-7,
     -6.40147526026275845100e-4},
    // eta^4
    {3.52733686067019400353e-4, 2.05761316872427983539e-4, -1.07366532263651605215e-4,
     -7.56180167188397641073e-5, 6.64149821546512218666e-5, 6.79778047793720783882e-5,
     -8.15396936756196875093e-5, -1.09765822446847310235e-4, 1.66448466420675478374e-4,
     2.77501076343287044992e-4},
    // eta^5
    {-1.78755144032921810700e-4, -4.01877572016460905350e-7, 5.29234488291201254164e-5,
     -2.39650511386729665193e-7, -3.96836504717943466443e-5, 1.41906292064396701483e-7,
     5.61168275310624965004e-5, -1.27410090954844853795e-7, -1.27835176797692185853e-4,
     1.81970083804651510462e-7},
    // eta^6
    {3.91926317852243778170e-5, -1.80985503344899778370e-5, -1.27606351886187277134e-5,
     1.10826541153473023615e-5, 1.13757269706784190981e-5, -1.35940481897686932785e-5,
     -1.83291165828433755673e-5, 2.77444515115636441571e-5, 4.62995326369130429061e-5,
     -8.47950711706850318240e-5},
    // eta^7
    {-2.18544851067999216147e-6, 7.64916091608111008464e-6, 3.42357873409613807419e-8,
     -5.67495282699159656750e-6, 2.50749722623753280165e-10, 8.01847025633420153972e-6,
     -3.07961345060330478256e-9, -1.82634888057113326614e-5, 4.55790986792270771163e-9,
     6.10519208250153101765e-5},
    // eta^8
    {-1.85406221071515996070e-6, -1.61209008945634460038e-6, 1.37219573090629332056e-6,
     1.42309007324358839146e-6, -1.69541495365583060147e-6, -2.29148117650809517038e-6,
     3.46515536880360908674e-6, 5.78769494973505239894e-6, -1.05952711258051954718e-5,
     -2.10739201834048624083e-5},
    // eta^9
    {8.29671134095308600502e-7, 4.64712780280743434226e-9, -6.29899213838005502291e-7,
     -2.78610802915281422406e-11, 8.90750753220530968883e-7, -3.25247355129845395166e-10,
     -2.02913273960586037270e-6, 4.93875893393627039982e-10, 6.78334290486516662273e-6,
     -8.85858901412559938922e-10},
    // eta^10
    {-1.76659527368260793044e-7, 1.37863344691572095931e-7, 1.42806142060642417916e-7,
     -1.69584040919302772899e-7, -2.29293483400080487057e-7, 3.46528464910852649559e-7,
     5.78879286314900370890e-7, -1.05953670140260427338e-6, -2.10754766662588042470e-6,
     4.52845359538053771109e-6},
    // eta^11
    {6.70785354340149858037e-9, -5.75254560351770496402e-8, -2.04770984219908660149e-10,
     8.09946490538808236335e-8, 2.95679413754404904697e-11, -1.84471871911713432765e-7,
     2.33863067382665698933e-13, 6.16671437611040747859e-7, -1.72137314328171449993e-11,
     -2.84278150225044079380e-6},
    // eta^12
    {1.02618097842403080426e-8, 1.19516285997781473243e-8, -1.40925299108675210533e-8,
     -1.91111684859736540607e-8, 2.88658297427087836297e-8, 4.82409670378941807564e-8,
     -8.82860074633048352505e-8, -1.75629733590604619379e-7, 3.77358774161109793380e-7, 0},
    // eta^13
    {-4.38203601845335318655e-9, -1.75432417197476476238e-11, 6.22897408492202203356e-9,
     2.39286204398081179686e-12, -1.41897394378032193895e-8, -1.79894667217435153026e-14,
     4.74359588804081278032e-8, -1.29744732870154387070e-12, -2.18675067001228665578e-7, 0},
    // eta^14
    {9.14769958223679023418e-10, -1.00915437106004126275e-9, -1.36704883966171134993e-9,
     2.06201318154887984370e-9, 3.44635804994648970660e-9, -6.30619450001352343518e-9,
     -1.25454150207103824457e-8, 2.69542360628896598369e-8, 0, 0},
    // eta^15
    {-2.55141939949462497669e-11, 4.16279299184258263623e-10, 9.42835615901467819548e-13,
     -9.46049666185513217375e-10, -2.30245171745280671320e-13, 3.16241762877456793774e-9,
     8.64964885801029247135e-14, -1.45783529087312709769e-8, 0, 0},
    // eta^16
    {-5.83077213255042506746e-11, -8.56390702649298063807e-11, 1.28722524000893180595e-10,
     2.15410497757749078380e-10, -3.94092330280464052751e-10, -7.84092425369742929001e-10,
     1.68460589792640627084e-9, 0, 0, 0},
    // eta^17
    {2.43619480206674162437e-11, 6.06721510160475861513e-14, -5.56459561343633211465e-11,
     -1.38882333681390304603e-14, 1.86023389685045019134e-10, 5.19267916525404072378e-15,
     -8.57549282357759472856e-10, 0, 0, 0},
    // eta^18
    {-5.02766928011417558909e-12, 7.16249896481148539008e-12, 1.19759355463669810036e-11,
     -2.18947616819639394064e-11, -4.35632300505661804381e-11, 9.35894424230678358460e-11, 0, 0, 0,
     0},
    // eta^19
    {1.10043920319561347708e-13, -2.93318664377143711741e-12, -4.16897822518386350404e-15,
     9.79099895117168512568e-12, 1.27860010162962312661e-15, -4.51342621616327823101e-11, 0, 0, 0,
     0},
    // eta^20
    {3.37176326240098537883e-13, 5.99669636568368872330e-13, -1.09406404278845944099e-12,
     -2.17821918801809621154e-12, 4.67927502665791946200e-12, 0, 0, 0, 0, 0},
    // eta^21
    {-1.39238872241816206592e-13, -2.16717865273233141017e-16, 4.66223994639013574633e-13,
     6.20881957340790142582e-17, -2.14924647061348285411e-12, 0, 0, 0, 0, 0},
    // eta^22
    {2.85348938070474432040e-14, -4.97833997236926164053e-14, -9.90510576390690597844e-14,
     2.12697836327973697697e-13, 0, 0, 0, 0, 0, 0},
    // eta^23
    {-5.13911183424257261899e-16, 2.02916288237134247737e-14, 1.89318767683735145057e-17,
     -9.34468879151743333127e-14, 0, 0, 0, 0, 0, 0},
    // eta^24
    {-1.97522882943494428354e-15, -4.13125571381061004935e-15, 8.85922187259112726176e-15, 0, 0, 0,
     0, 0, 0, 0},
    // eta^25
    {8.09952115670456133407e-16, 8.28651623988309644380e-19, -3.73782039804640545307e-15, 0, 0, 0,
     0, 0, 0, 0},
    // eta^26
    {-1.65225312163981618192e-16, 3.41003088693333279336e-16, 0, 0, 0, 0, 0, 0, 0, 0},
    // eta^27
    {2.53054300974788842327e-18, -1.38541953028939715357e-16, 0, 0, 0, 0, 0, 0, 0, 0},
    // eta^28
    {1.16869397385595765888e-17, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // eta^29
    {-4.77003704982048475822e-18, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

// sum over k of C(k)(eta) / a^k. The ten C(k)(eta) are formed side by side, each by Horner's rule
// in eta^2 on its even and its odd powers, so that twenty sums go at once; then Horner's rule in
// 1/a. Powers of eta are dropped as far as their terms fall below 1e-17 of the sum (sums of the
// absolute values of the coefficients left out at the bound of |eta|), and so are powers of 1/a
// (the same at |eta| = 1.05, by a).
double temme_sum(double a, double eta) {
  constexpr std::array<std::pair<double, std::size_t>, 7> powers_within{
      {{0.125, 11}, {0.25, 15}, {0.375, 17}, {0.5, 19}, {0.625, 22}, {0.75, 24}, {0.875, 27}}};
  constexpr std::array<std::pair<double, std::size_t>, 8> terms_from{
      {{1e8, 2}, {1e5, 3}, {1e4, 4}, {1e3, 5}, {500, 6}, {200, 7}, {100, 8}, {50, 9}}};
  std::size_t powers = temme_powers, terms = temme_terms;
  for (const auto& [bound, n] : powers_within) {
    if (std::abs(eta) <= bound) {
      powers = n;
      break;
    }
  }
  for (const auto& [bound, n] : terms_from) {
    if (a >= bound) {
      terms = n;
      break;
    }
  }
  powers += powers % 2;  // a whole number of pairs; the rows run to 30
  const double square = eta * eta;
  std::array<double, temme_terms> even{}, odd{};
  for (std::size_t n = powers; n > 0; n -= 2) {
    const std::array<double, temme_terms>&low = temme_coefficients[n - 2],
                             &high = temme_coefficients[n - 1];
    for (std::size_t k = 0; k < temme_terms; ++k) {
      even[k] = even[k] * square + low[k];
      odd[k] = odd[k] * square + high[k];
    }
  }
  const double inverse = 1 / a;
  double sum = 0;
  for (std::size_t k = terms; k-- > 0;) sum = sum * inverse + (even[k] + eta * odd[k]);
  return sum;
}

// The expansion above where it holds to a double, |eta| <= 1.05; beyond, for a shape so large that
// the series would take too many terms, its first term with the closed form of C0. D is the
// deviance term D(a, x).
tails gamma_tails_asymptotic(double a, double x, double deviance) {
  constexpr double series_within = 1.05;
  const double lambda = x / a, eta = std::copysign(std::sqrt(2 * deviance / a), lambda - 1);
  const double sum =
      std::abs(eta) <= series_within ? temme_sum(a, eta) : 1 / (lambda - 1) - 1 / eta;
  const double density = std::exp(-deviance) / std::sqrt(two_pi * a);
  const double correction = density * sum, main = std::erfc(std::sqrt(deviance)) / 2;
  const double factor = density * std::exp(-prb_stirling_error(a));
  return eta >= 0 ? from_upper(main + correction, factor) : from_lower(main - correction, factor);
}

// P(a, x) and Q(a, x), the regularised incomplete gamma function, for a > 0. From a shape of 30
// with x from 0.3 a to 2.4 a (where it takes fewer instructions than the series or the fraction,
// whose terms grow as sqrt(a) there), and from 1e10 everywhere, the uniform expansion; else the
// series below the mean and the fraction above it, which converge fast there (within about one of
// the mean either serves).
tails gamma_tails(double a, double x) {
  constexpr double uniform_from = 30, asymptotic_from = 1e10, half = 0.5;
  constexpr double uniform_lowest = 0.3, uniform_highest = 2.4;  // |eta| <= 1.03
  if (!(x > 0)) return {0, 1};
  if (std::isinf(x)) return {1, 0};
  if (a > asymptotic_from ||
      (a >= uniform_from && x >= uniform_lowest * a && x <= uniform_highest * a)) {
    return gamma_tails_asymptotic(a, x, deviance_term(a, x));
  }
  const double factor = gamma_density_factor(a, x);
  if (x < a || x < 1) {
    const double lower = gamma_lower_series(a, x, factor);
    if (lower <= half || x < 1) return from_lower(lower, factor);
  }
  const double upper = gamma_upper_fraction(a, x, factor);
  return upper <= half ? from_upper(upper, factor)
                       : from_lower(gamma_lower_series(a, x, factor), factor);
}

// x^a y^b / B(a, b) = sqrt(a b / (2 pi (a + b))) exp(s(a + b) - s(a) - s(b) - D(a, (a + b) x) -
// D(b, (a + b) y)) with y = 1 - x: Loader's form, exact for large a and b.
double beta_density_factor(double a, double b, double x, double y) {
  const double n = a + b;
  return std::sqrt(a * b / (two_pi * n)) *
         std::exp(prb_stirling_error(n) - prb_stirling_error(a) - prb_stirling_error(b) -
                  deviance_term(a, n * x) - deviance_term(b, n * y));
}

// I_x(a, b) = x^a y^b / (a B(a, b)) / (1 + d1 / (1 + d2 / (1 + ...))), with
// d(2m + 1) = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)) and d(2m) = m (b - m) x / ((a + 2m -
// 1)(a + 2m)), by the modified Lentz method. It converges fast below x = (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x, double factor) {
  const auto bounded = [](double t) { return std::abs(t) < tiny ? tiny : t; };
  double c = 1, d = 1 / bounded(1 - (a + b) * x / (a + 1)), fraction = d;
  for (int m = 1; m < max_terms; ++m) {
    const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
    d = 1 / bounded(1 + even * d);
    c = bounded(1 + even / c);
    fraction *= d * c;
    const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
    d = 1 / bounded(1 + odd * d);
    c = bounded(1 + odd / c);
    const double step = d * c;
    fraction *= step;
    if (std::abs(step - 1) <= last_place) break;
  }
  return factor * fraction / a;
}

// log(sinh(w / 2) / (w / 2)) = sum over k >= 1 of B(2k) w^(2k) / (2k (2k)!), B(2k) the Bernoulli
// numbers; from 40-digit arithmetic (mpmath). The series converges for |w| < 2 pi.
constexpr std::array<double, 30> log_sinhc_coefficients{
    4.16666666666666666667e-2,   -3.47222222222222222222e-4,  5.51146384479717813051e-6,
    -1.03339947089947089947e-7,  2.08767569878680989792e-9,   -4.40349178223957765404e-11,
    9.55895466477477059488e-13,  -2.11855018520161429177e-14, 4.77003447570991364674e-16,
    -1.08743434927903093652e-17, 2.50409219470919523418e-19,  -5.81436028575521805863e-21,
    1.35950270754979518142e-22,  -3.19768479537055244657e-24, 7.5598415077922768677e-26,
    -1.79524708402256326414e-27, 4.27991904592607324078e-29,  -1.02388748351814171616e-30,
    2.45703533081448544001e-32,  -5.9125560392515748364e-34,  1.42635041963860340587e-35,
    -3.44876110106429604934e-37, 8.3559959249004092005e-39,   -2.02840689013472729901e-40,
    4.93249408840136191421e-42,  -1.20136091188860455637e-43, 2.93037597123053968472e-45,
    -7.15763158205167137238e-47, 1.75053031992578557097e-48,  -4.28634026373645291654e-50};

// w = -log x, from y = 1 - x where x is near 1, so that it keeps its digits there.
double minus_log(double x, double y) {
  constexpr double half = 0.5;
  return y < half ? -std::log1p(-y) : -std::log(x);
}

// I_x(a, b) for a large shape a and a small b, in terms of the incomplete gamma function (the
// expansion of Temme, Special functions, 1996, section 11.3.3, and of DiDonato and Morris, ACM
// TOMS 18, 1992). With t = e^-v in the integral of I_x, and T = a + (b - 1) / 2,
//   t^(a - 1) (1 - t)^(b - 1) dt = e^(-T v) v^(b - 1) f(v) dv,
//   f(v) = (sinh(v / 2) / (v / 2))^(b - 1) = sum of f_n v^(2n).
// Integrating term by term from w = -log x, with u = T w,
//   I_x(a, b) = K sum over n of f_n (b)_2n Q(b + 2n, u) / T^2n,
//   1 - I_x(a, b) = K sum over n of f_n (b)_2n P(b + 2n, u) / T^2n,
//   K = gamma(a + b) / (gamma(a) T^b), (b)_2n = b (b + 1) ... (b + 2n - 1),
// P and Q being the regularised incomplete gamma functions. The second series converges for
// w < 2 pi as (w / 2 pi)^2n; the first is asymptotic, and is good to about exp(-T (2 pi - w))
// relative. Q(s + 1, u) = Q(s, u) + d(s) and P(s + 1, u) = P(s, u) - d(s), with d(s) = u^s e^-u /
// gamma(s + 1), step from one term to the next: Q upward, P downward from its last term, so that
// neither recurrence subtracts. f_n follow from the logarithm of f by the exponential of a series:
// f_n = (b - 1) / n sum over k = 1..n of k c_k f_(n - k), c_k the coefficients above.

// The coefficients f_n of f(v), and e_n = f_n (b)_2n / T^2n, formed one by one as far as the
// sums ask.
struct large_a_terms {
  static constexpr std::size_t most = log_sinhc_coefficients.size();
  double b, big_t;
  std::array<double, most + 1> f{1}, e{1};
  double rising = 1;  // (b)_2n / T^2n
  std::size_t computed = 0;

  void form_next() {
    const std::size_t n = ++computed;
    double sum = 0;
    for (std::size_t j = 1; j <= n; ++j) {
      sum += static_cast<double>(j) * log_sinhc_coefficients[j - 1] * f[n - j];
    }
    f[n] = (b - 1) * sum / static_cast<double>(n);
    const double shift = b + 2 * static_cast<double>(n);
    rising *= (shift - 2) / big_t * ((shift - 1) / big_t);
    e[n] = f[n] * rising;
  }
};

// I_x(a, b), from Q(b, u) upward; k is K.
double large_a_lower(large_a_terms& terms, const tails& at_b, double u, double k) {
  const double b = terms.b;
  double q = at_b.upper, d = at_b.factor, lower = q;
  for (std::size_t n = 1; n < large_a_terms::most; ++n) {
    terms.form_next();
    const double shift = b + 2 * static_cast<double>(n);
    const double d_next = d * u / (shift - 1);
    q += d + d_next;
    d = d_next * u / shift;
    const double term = terms.e[n] * q;
    lower += term;
    if (std::abs(term) <= last_place / 4 * lower) break;
  }
  return lower * k;
}

// 1 - I_x(a, b), from P downward from the last term; k is K. By P(b + 2n, u) <= P(b, u) u^2n /
// (b + 1)_2n, the n-th term is at most |f_n| w^2n b / (b + 2n) of the first; the terms up to the
// first two in a row below a unit of the last place are summed.
double large_a_upper(large_a_terms& terms, const tails& at_b, double w, double u, double k) {
  const double b = terms.b;
  std::size_t last = 1;
  for (double power = w * w, before = 0; last < large_a_terms::most; ++last, power *= w * w) {
    if (last > terms.computed) terms.form_next();
    const double bound = std::abs(terms.f[last]) * power * b / (b + 2 * static_cast<double>(last));
    if (bound <= last_place / 8 && before <= last_place / 8) break;
    before = bound;
  }
  --last;
  const double top = b + 2 * static_cast<double>(last);
  const tails at_top = last == 0 ? at_b : gamma_tails(top, u);
  double p = at_top.lower, d_down = at_top.factor, scale = 1;
  // Where P(b, u) is near the smallest double, P(top, u) and d(top) fall below it and lose their
  // digits: the recurrence then runs on P / d(b), from P(top, u) / d(b) = d(top) / d(b) (1 + u /
  // (top + 1) + ...), with d(top) / d(b) = u^(top - b) / ((b + 1) ... top).
  if (d_down < DBL_MIN / DBL_EPSILON) {
    scale = at_b.factor;
    d_down = 1;
    for (double s = b + 1; s <= top; s += 1) d_down *= u / s;
    p = gamma_lower_series(top, u, d_down);
  }
  double upper = terms.e[last] * p;
  for (std::size_t m = last; m > 0; --m) {
    const double shift = b + 2 * static_cast<double>(m);
    const double d1 = d_down * shift / u, d0 = d1 * (shift - 1) / u;
    p += d1 + d0;
    d_down = d0;
    upper += terms.e[m - 1] * p;
  }
  return k * scale * upper;
}

// Both tails by the expansion, the lower one first: where it is the larger, the upper one too.
tails beta_tails_large_a(double a, double b, double x, double y, double factor) {
  constexpr double half = 0.5, root_pi = 1.772453850905516027298;
  const double total = a + b, big_t = a + (b - 1) / 2;
  const double w = minus_log(x, y), u = big_t * w;
  // log K = a (log(1 + b / a) - b / a) - log(1 + b / a) / 2 + b log((a + b) / T) + s(a + b) - s(a)
  const double k = std::exp(-deviance_term(a, total) - std::log1p(b / a) / 2 +
                            b * std::log1p((b + 1) / (2 * big_t)) + prb_stirling_error(total) -
                            prb_stirling_error(a));
  large_a_terms terms{b, big_t};
  // Q(1/2, u) = erfc(sqrt u), the case of Student's t, is the quicker.
  tails at_b{};
  if (b == half) {
    const double root_u = std::sqrt(u);
    at_b = {std::erf(root_u), std::erfc(root_u), 2 * root_u * std::exp(-u) / root_pi};
  } else {
    at_b = gamma_tails(b, u);
  }
  const double lower = large_a_lower(terms, at_b, u, k);
  if (lower <= half) return from_lower(lower, factor);
  return from_upper(large_a_upper(terms, at_b, w, u, k), factor);
}

// Whether the expansion above gives I_x(a, b) to a few units of the last place, and sooner than
// the fraction. From a = 15 and w up to 3 its error is below exp(-T (2 pi - w)), about 1e-21, and
// its terms fall at least as (w / 2 pi)^2n, so that the 30 coefficients reach a unit of the last
// place. The fraction is slow from about the median of u, near b, where it needs both its forms:
// for a whole b only until u = b + 1, where the first form serves and ends after 2b terms; for any
// other b far on, and most of all for b < 1, the shape of Student's t, up to u = 20, where it is up
// to 20 times slower. Elsewhere the fraction is the quicker (times measured per call, a from 15 to
// 15000). But its rounding errors grow with a, to 2e-12 at a = 32755 and 1.5e-11 at a = 1e6
// against 40 digits, where the expansion keeps 1e-13: from a = 2000 the expansion serves
// throughout, for b up to 200, while (b - 1) w^2 <= 1 so that its coefficients fall from the
// first.
bool expansion_serves(double a, double b, double x, double y) {
  constexpr double least_a = 15, most_b = 10, reach = 3, half = 0.5, throughout_from = 2000;
  constexpr double most_b_throughout = 200, least_u = 0.2, t_shape_to = 20, other_to = 3;
  if (!(a >= least_a && b <= (a >= throughout_from ? most_b_throughout : most_b))) return false;
  const double w = minus_log(x, y), u = (a + (b - 1) / 2) * w;
  if (!(w <= reach)) return false;
  if (a >= throughout_from) return (b - 1) * w * w <= 1;
  if (!(u >= std::max(least_u, b - half))) return false;
  if (b == std::floor(b)) return u <= b + 1;
  return u <= (b < 1 ? t_shape_to : other_to * b);
}

// I_x(a, b) and 1 - I_x(a, b) = I_y(b, a), the regularised incomplete beta function, given both
// x and y = 1 - x so that neither loses digits. The factor is the same for both.
tails beta_tails(double a, double b, double x, double y) {
  constexpr double half = 0.5;
  if (!(x > 0)) return {0, 1};
  if (!(y > 0)) return {1, 0};
  const double factor = beta_density_factor(a, b, x, y);
  if (expansion_serves(a, b, x, y)) return beta_tails_large_a(a, b, x, y, factor);
  if (expansion_serves(b, a, y, x)) {
    const tails swapped = beta_tails_large_a(b, a, y, x, factor);
    return {swapped.upper, swapped.lower, factor};
  }
  if (x * (a + b + 2) < a + 1) {
    const double lower = beta_fraction(a, b, x, factor);
    if (lower <= half) return from_lower(lower, factor);
  }
  const double upper = beta_fraction(b, a, y, factor);
  return upper <= half ? from_upper(upper, factor)
                       : from_lower(beta_fraction(a, b, x, factor), factor);
}

// ---- The tails of the distributions.

tails chi2_tails(double x, double df) { return gamma_tails(df / 2, x / 2); }

// The lower tail is P(|T| > |t|), the two-sided p-value: I_x(df / 2, 1/2) with x = df / (df + t^2).
tails t_two_sided_tails(double t, double df) {
  constexpr double far = 1e100;  // where t^2 would overflow
  const double u = std::abs(t);
  if (u > far) return beta_tails(df / 2, 0.5, df / u / u, 1);
  const double sum = df + u * u;
  return beta_tails(df / 2, 0.5, df / sum, u * u / sum);
}

double t_upper(double t, double df) {
  const double two_sided = t_two_sided_tails(t, df).lower / 2;
  return t < 0 ? 1 - two_sided : two_sided;
}

// P(F > x) = I_y(n / 2, m / 2) with y = n / (n + m x).
tails f_tails(double m, double n, double x) {
  if (!(x > 0)) return {0, 1};
  const double mx = m * x, sum = mx + n;
  return beta_tails(m / 2, n / 2, mx / sum, n / sum);
}

// ---- Quantiles.

// The x > 0 at which `tail` equals p, searched for on log x from a positive estimate
// (numeric/root_search.h); `rising` says which way the tail goes. The estimate is mostly close, so
// the bracket's first step is a millionth of |log x|, or of 1; where it is not, steps that grow
// fourfold reach the root with fewer tails than doubling would.
value positive_quantile(auto tail, double p, double estimate, bool rising) {
  constexpr double first_step = 1e-6, growth = 4;
  const double log_estimate = std::log(estimate),
               u = std::isfinite(log_estimate) ? log_estimate : 0;
  const auto at = [&](double v) { return tail(std::exp(v)); };
  return prb_positive_root(at, p, u, first_step * std::max(1.0, std::abs(u)), rising, last_place,
                           growth);
}

// Wichura's AS 241, PPND16: the z whose lower tail is p, for 0 < p < 1, to about 1e-16 relative
// (7.3e-16 at most over p from 1e-300 to 1/2, against mpmath's erfinv). Three rational
// approximations of degree 7: in d = p - 1/2 about the centre, and in sqrt(-log p) - 1.6 and
// sqrt(-log p) - 5 in the tails.
double normal_quantile_estimate(double p) {
  constexpr double centre_limit = 0.425, far_tail = 5;
  const double tail = std::min(p, 1 - p), d = p - 0.5;
  if (std::abs(d) <= centre_limit) {
    const double r = 0.180625 - d * d;
    return d *
           polynomial(r, {3.3871328727963666080, 133.14166789178437745, 1971.5909503065514427,
                          13731.693765509461125, 45921.953931549871457, 67265.770927008700853,
                          33430.575583588128105, 2509.0809287301226727}) /
           polynomial(r, {1, 42.313330701600911252, 687.18700749205790830, 5394.1960214247511077,
                          21213.794301586595867, 39307.895800092710610, 28729.085735721942674,
                          5226.4952788528545610});
  }
  const double r = std::sqrt(-std::log(tail));
  const double z =
      r <= far_tail ? polynomial(r - 1.6, {1.42343711074968357734, 4.63033784615654529590,
                                           5.76949722146069140550, 3.64784832476320460504,
                                           1.27045825245236838258, 0.241780725177450611770,
                                           0.0227238449892691845833, 7.74545014278341407640e-4}) /
                          polynomial(r - 1.6, {1, 2.05319162663775882187, 1.67638483018380384940,
                                               0.689767334985100004550, 0.148103976427480074590,
                                               0.0151986665636164571966, 5.47593808499534494600e-4,
                                               1.05075007164441684324e-9})
                    : polynomial(r - 5, {6.65790464350110377720, 5.46378491116411436990,
                                         1.78482653991729133580, 0.296560571828504891230,
                                         0.0265321895265761230930, 0.00124266094738807843860,
                                         2.71155556874348757815e-5, 2.01033439929228813265e-7}) /
                          polynomial(r - 5, {1, 0.599832206555887937690, 0.136929880922735805310,
                                             0.0148753612908506148525, 7.86869131145613259100e-4,
                                             1.84631831751005468180e-5, 1.42151175831644588870e-7,
                                             2.04426310338993978564e-15});
  return std::copysign(z, d);
}

// Hill's CACM algorithm 396, a first estimate of the t > 0 whose upper tail is p < 1/2, for 3 or
// more degrees of freedom (t_quantile has the closed forms of 1 and 2): a series in the far tail
// and an expansion about the normal quantile elsewhere.
double t_quantile_estimate(double p, double n) {
  constexpr double half_pi = 1.57079632679489661923;
  const double both_tails = 2 * p;
  const double a = 1 / (n - 0.5), b = 48 / (a * a);
  double c = ((20700 * a / b - 98) * a - 16) * a + 96.36;
  const double d = std::sqrt(a * half_pi) * ((94.5 / (b + c) - 3) / b + 1) * n;
  double y = std::pow(d * both_tails, 2 / n);
  if (y <= a + 0.05) {
    const double inner = (n + 2) * ((n + 6) / (n * y) - 0.089 * d - 0.822) * 3;
    y = 1 / y + (n + 1) * ((0.5 / (n + 4) + 1 / inner) * y - 1) / (n + 2);
  } else {
    const double x = normal_quantile_estimate(p);
    if (n < 5) c += 0.3 * (n - 4.5) * (x + 0.6);
    c += polynomial(x, {b, -2, -7, -5, 0.05 * d});
    y = ((polynomial(x * x, {94.5, 36, 6.3, 0.4}) / c - x * x - 3) / b + 1) * x;
    y = a * y * y;
    y = y <= 0.002 ? y + 0.5 * y * y : std::exp(y) - 1;
  }
  return std::sqrt(n * y);
}

// Wilson and Hilferty's cube root, a first estimate of the chi-square whose upper tail is p; near
// 0, where it fails, the root of the leading term of the lower tail, x^(df / 2) / (2^(df / 2)
// gamma(df / 2 + 1)). That term is above the lower tail everywhere, so its root is below the
// quantile: the larger of the two estimates is never farther from it than Wilson-Hilferty's.
double chi2_quantile_estimate(double p, double df) {
  const double v = 2 / (9 * df), z = -normal_quantile_estimate(p);
  const double x = df * std::pow(1 - v + z * std::sqrt(v), 3);
  if (x > 0 && p < 0.5) return x;
  const double a = df / 2;
  const double small = 2 * std::exp((std::log1p(-p) + log_gamma(a + 1)) / a);
  return x > 0 ? std::max(x, small) : small;
}

// What Halley's method needs of a distribution at x: its density, and the slope of the density's
// logarithm.
struct density_at {
  double density, log_slope;
};

// Halley's method on g(x) = log T(x) - log p, from an estimate x close to the root; T is the upper
// tail, or with `lower` the lower tail, and `tails_at` gives both with the factor from which
// `density` forms the derivatives. With g' = T' / T and g'' = g' (f' / f - g'), f the density,
// x -= (g / g') / (1 - g g'' / (2 g'^2)): its error cubes at each step, and far out in a tail,
// where log T is nearly straight, it still steps well. Ends when T(x) is p but for a few units of
// its last place, or after a step of less than a millionth of x, whose point is then exact but for
// about the cube of that. Nothing when a larger step leaves the bracket that the points so far
// have set, or after a few steps: the search then takes over.
std::optional<double> halley_quantile(auto tails_at, auto density, double p, bool lower, double x) {
  constexpr int most_steps = 8;
  constexpr double still = 1e-6, least_divisor = 0.5;
  const double log_p = std::log(p);
  double lo = 0, hi = HUGE_VAL;  // T rises with x for the lower tail, falls for the upper
  for (int n = 0; n < most_steps; ++n) {
    const tails t = tails_at(x);
    const double tail = lower ? t.lower : t.upper;
    if (std::abs(tail - p) <= last_place * p) return x;
    ((tail > p) == lower ? hi : lo) = x;
    const density_at f = density(x, t.factor);
    const double g = std::log(tail) - log_p, slope = (lower ? f.density : -f.density) / tail;
    const double divisor = 1 - g * (f.log_slope - slope) / (2 * slope);
    const double step = g / slope / (divisor > least_divisor ? divisor : 1);
    const double next = x - step;
    if (!std::isfinite(next)) return std::nullopt;
    if (std::abs(step) <= still * std::abs(x)) return next;
    if (!(next > lo && next < hi)) return std::nullopt;
    x = next;
  }
  return std::nullopt;
}

// The quantile x > 0 whose upper tail is p: Halley's method on the smaller tail from the
// estimate, and where that fails the bracketed search.
value quantile_on_smaller_tail(auto tails_at, auto density, double p, double estimate) {
  constexpr double half = 0.5;
  const bool lower = p > half;
  const double tail = lower ? 1 - p : p;
  if (estimate > 0) {
    if (const std::optional<double> x = halley_quantile(tails_at, density, tail, lower, estimate)) {
      return val_number_or_missing(*x);
    }
  }
  const auto smaller_tail = [&](double x) {
    const tails t = tails_at(x);
    return lower ? t.lower : t.upper;
  };
  return positive_quantile(smaller_tail, tail, estimate, lower);
}

// The density of chi-square(df) at x is a / x times the factor of P(a, x / 2), with a = df / 2.
value chi2_quantile(double p, double df) {
  if (p == 1) return 0;
  if (!(p > 0 && p < 1)) return val_missing_value;
  const double a = df / 2;
  const auto density = [a](double x, double factor) -> density_at {
    return {factor * a / x, (a - 1) / x - 0.5};
  };
  return quantile_on_smaller_tail([df](double x) { return chi2_tails(x, df); }, density, p,
                                  chi2_quantile_estimate(p, df));
}

// The start is the ratio of two chi-square estimates, each over its degrees of freedom. The
// density of F at x is the factor of its beta tail over x.
value f_quantile(double p, double m, double n) {
  if (p == 1) return 0;
  if (!(p > 0 && p < 1)) return val_missing_value;
  const double estimate = chi2_quantile_estimate(p, m) / m / (chi2_quantile_estimate(0.5, n) / n);
  const auto density = [m, n](double x, double factor) -> density_at {
    return {factor / x, (m / 2 - 1) / x - (m + n) / 2 * m / (n + m * x)};
  };
  return quantile_on_smaller_tail([m, n](double x) { return f_tails(m, n, x); }, density, p,
                                  estimate);
}

// The t > 0 whose upper tail is p < 1/2. The density of t at t is the factor of its beta tail
// over 2 t, as the tail searched is P(|T| > t) = 2p.
value t_quantile(double p, double df) {
  constexpr double pi = 3.14159265358979323846, quarter = 0.25;
  // cot(pi p) for 1 degree of freedom, written as tan(pi (1/2 - p)) above 1/4, where 1/2 - p is
  // exact; for 2, where P(T > t) = (1 - t / sqrt(2 + t^2)) / 2, t = (1 - 2p) / sqrt(2 p (1 - p)).
  if (df == 1) {
    return val_number_or_missing(p > quarter ? std::tan(pi * (0.5 - p)) : 1 / std::tan(pi * p));
  }
  if (df == 2) return val_number_or_missing((1 - 2 * p) / std::sqrt(2 * p * (1 - p)));
  const auto density = [df](double t, double factor) -> density_at {
    return {2 * factor / t, -(df + 1) * t / (df + t * t)};
  };
  const auto two_sided = [df](double t) {
    const tails both = t_two_sided_tails(t, df);
    return tails{both.upper, both.lower, both.factor};  // the lower is P(|T| > t), falling
  };
  return quantile_on_smaller_tail(two_sided, density, 2 * p, t_quantile_estimate(p, df));
}

// log gamma(2 + t) for |t| <= 1/2, from the series log gamma(1 + t) = -log(1 + t) + t (1 - g)
// + sum over n >= 2 of (-1)^n (zeta(n) - 1) t^n / n (g being Euler's constant), plus log(1 + t).
// Its terms fall as (t / 2)^n, so 29 of them leave less than 1e-19; and as it has no constant
// term, gamma and log gamma keep their relative digits at 1 and 2, where log gamma is 0.
double log_gamma_near_two(double t) {
  return polynomial(t, {0,
                        0.42278433509846713939,
                        0.32246703342411321824,
                        -0.067352301053198095133,
                        0.020580808427784547879,
                        -0.0073855510286739852663,
                        0.0028905103307415232858,
                        -0.0011927539117032609771,
                        0.00050966952474304242234,
                        -0.00022315475845357937976,
                        9.9457512781808533715e-05,
                        -4.49262367381331417e-05,
                        2.0507212775670691553e-05,
                        -9.439488275268395904e-06,
                        4.3748667899074878042e-06,
                        -2.0392157538013662368e-06,
                        9.5514121304074198329e-07,
                        -4.4924691987645660433e-07,
                        2.1207184805554665869e-07,
                        -1.0043224823968099609e-07,
                        4.7698101693639805658e-08,
                        -2.271109460894316491e-08,
                        1.0838659214896954091e-08,
                        -5.1834750419700466551e-09,
                        2.4836745438024783172e-09,
                        -1.1921401405860912074e-09,
                        5.7313672416788620133e-10,
                        -2.7595228851242331452e-10,
                        1.3304764374244489481e-10,
                        -6.4229645638381000221e-11});
}

}  // namespace

// Below 10 the series above, moved to the argument by gamma(x + 1) = x gamma(x) (x - 1 and x - 2
// are exact there, and so is each step down from above 5/2); from 10 up Stirling's formula, whose
// large terms cancel less there.
value prb_lgamma(double x) {
  constexpr double stirling_from = 10;
  if (!val_is_number(x) || x <= val_tolerance_eps()) return val_missing_value;
  if (x < 0.5) return log_gamma_near_two(x) - std::log1p(x) - std::log(x);
  if (x < 1.5) return log_gamma_near_two(x - 1) - std::log(x);
  if (x >= stirling_from) return val_number_or_missing(log_gamma(x));
  double product = 1;  // (x - 1)(x - 2) ... down to the argument below 5/2
  while (x >= 2.5) {
    x -= 1;
    product *= x;
  }
  return log_gamma_near_two(x - 2) + std::log(product);
}

// From 5/2 up, gamma(x) = sqrt(2 pi) x^(x - 1/2) e^-x exp(s(x)): each factor is formed to a unit or
// two of its last place, which exp(log gamma(x)) would not be. Below, exp of the series above.
value prb_gamma(double x) {
  if (!val_is_number(x) || x < val_tolerance_eps()) return val_missing_value;
  if (x == 1 || x == 2) return 1;
  if (x < 0.5) return val_number_or_missing(std::exp(log_gamma_near_two(x) - std::log1p(x)) / x);
  if (x < 1.5) return std::exp(log_gamma_near_two(x - 1)) / x;
  if (x < 2.5) return std::exp(log_gamma_near_two(x - 2));
  const double power =
      std::pow(x, x / 2 - 0.25);  // split, so that it overflows no sooner than gamma
  return val_number_or_missing(power * (power * std::exp(-x)) * std::exp(prb_stirling_error(x)) *
                               std::sqrt(two_pi));
}

value prb_normal_upper(double z) {
  return val_is_number(z) ? prb_normal_tail(z) : val_missing_value;
}

value prb_f_upper(int df1, int df2, double x) {
  if (df1 < 1 || df2 < 1 || !val_is_number(x)) return val_missing_value;
  return f_tails(df1, df2, x).upper;
}

value prb_chi2_upper(double x, int df) {
  return df >= 1 && val_is_number(x) ? chi2_tails(x, df).upper : val_missing_value;
}

value prb_t_upper(double t, int df) {
  return df >= 1 && val_is_number(t) ? t_upper(t, df) : val_missing_value;
}

value prb_t_two_sided(double t, int df) {
  return df >= 1 && val_is_number(t) ? t_two_sided_tails(t, df).lower : val_missing_value;
}

value prb_z_two_sided(double z) {
  return val_is_number(z) ? 2 * prb_normal_tail(std::abs(z)) : val_missing_value;
}

// P(X > k) = P(k + 1, mean), the lower incomplete gamma ratio.
value prb_poisson_upper(double k, double mean) {
  if (!val_is_number(k) || !(mean > 0) || !val_is_number(mean)) return val_missing_value;
  return k < 0 ? 1 : gamma_tails(std::floor(k) + 1, mean).lower;
}

// P(X > k) = I_p(k + 1, n - k), the incomplete beta ratio.
value prb_binomial_upper(int k, int n, double p) {
  if (n < 1 || !(p >= 0 && p <= 1)) return val_missing_value;
  if (k < 0) return 1;
  if (k >= n) return 0;
  return beta_tails(k + 1, n - k, p, 1 - p).lower;
}

// AS 241 is itself as exact as the search would be, and far quicker.
value prb_normal_quantile(double p) {
  if (!(p > 0 && p < 1)) return val_missing_value;
  return normal_quantile_estimate(p);
}

value prb_t_quantile(double p, int df) {
  constexpr double half = 0.5;
  if (df < 1 || !(p > 0 && p < 1)) return val_missing_value;
  if (p == half) return 0;
  const value t = t_quantile(std::min(p, 1 - p), df);
  return p > half && val_is_number(t) ? -t : t;
}

value prb_chi2_quantile(double p, int df) {
  return df >= 1 && val_is_number(p) ? chi2_quantile(p, df) : val_missing_value;
}

value prb_f_quantile(double p, int df1, int df2) {
  return df1 >= 1 && df2 >= 1 && val_is_number(p) ? f_quantile(p, df1, df2) : val_missing_value;
}

namespace {

// The search for the Poisson quantile below, for one p and mean: the test, made on the smaller
// tail, and the walk from one count to the next.
struct poisson_search {
  static constexpr double walk = 16;
  double mean;
  bool upper;
  double target;  // p, or 1 - p for the lower tail

  // The tail tested at k, and P(X = k + 1), the factor of P(k + 1, m).
  struct point {
    double k, tail, next_term;
  };

  point at(double k) const {
    if (k < 0) return {k, upper ? 1.0 : 0.0, std::exp(-mean)};
    const tails t = gamma_tails(k + 1, mean);
    return {k, upper ? t.lower : t.upper, t.factor};
  }
  bool holds(const point& q) const { return upper ? q.tail <= target : q.tail >= target; }
  // P(X = k) at q, the first term of a walk down from it. The walk down needs it at least the
  // smallest normal double: below, the terms would stay 0 or lose their digits.
  double term_at(const point& q) const { return q.next_term * (q.k + 1) / mean; }
  bool walkable(const point& q) const { return !upper || term_at(q) >= DBL_MIN; }

  // From q, where the test holds (upper) or fails (lower), at most `walk` counts towards `stop`,
  // where it is known to go the other way: the answer, once passed.
  std::optional<double> walk_from(const point& q, double stop) const {
    if (!walkable(q)) return std::nullopt;
    double k = q.k, tail = q.tail;
    if (upper) {
      for (double term = term_at(q), n = 0; n < walk; ++n) {  // P(X = k)
        if (k - 1 <= stop) return k;
        tail += term;
        if (!(tail <= target)) return k;
        term *= k / mean;
        k -= 1;
      }
    } else {
      for (double term = q.next_term, n = 0; n < walk; ++n) {  // P(X = k + 1)
        if (k + 1 >= stop) return stop;
        tail += term;
        k += 1;
        if (tail >= target) return k;
        term *= mean / (k + 1);
      }
    }
    return std::nullopt;
  }
};

// The count where the search starts: the Cornish-Fisher estimate, moved a count to the side from
// which the walk goes. The expansion is in z / sqrt(m): its last term only where that is below 1.
double poisson_start(const poisson_search& s, double p) {
  constexpr double half = 0.5;
  const double z = -normal_quantile_estimate(p), root = std::sqrt(s.mean);
  const double estimate =
      s.mean + z * root + (z * z - 1) / 6 + (z * z < s.mean ? (z - z * z * z) / (72 * root) : 0);
  return std::max(-1.0, std::floor(estimate + half + (s.upper ? 1 : -1)));
}

// From the first point, the points where the test fails (lo) and holds (hi), a few counts apart and
// walkable from: a bracket widened by doubling steps away from the first (numeric/root_search.h),
// down to -1, below every count, where the test fails; then bisection on whole numbers. Nothing
// where the counts pass the numbers.
std::optional<std::pair<poisson_search::point, poisson_search::point>> poisson_bracket(
    const poisson_search& s, const poisson_search::point& first) {
  const bool down = s.holds(first);
  poisson_search::point near = first, far = first;
  const auto past = [&](double k) {
    const poisson_search::point q = s.at(k);
    const bool crossed = s.holds(q) != down;
    (crossed ? far : near) = q;
    return crossed;
  };
  if (!prb_widen_bracket(past, first.k, down ? -1 : 1, -1, val_number_bound)) return std::nullopt;
  poisson_search::point lo = down ? far : near, hi = down ? near : far;
  while (hi.k - lo.k > poisson_search::walk || !s.walkable(hi)) {
    const double middle = std::floor((lo.k + hi.k) / 2);
    if (middle == lo.k || middle == hi.k) break;  // counts beyond 2^53, one apart
    const poisson_search::point q = s.at(middle);
    (s.holds(q) ? hi : lo) = q;
  }
  return std::pair{lo, hi};
}

}  // namespace

// The smallest whole k >= 0 with P(X > k) <= p. The test is made on the smaller tail: P(X > k) <=
// p, or near p = 1 P(X <= k) >= 1 - p, so that it keeps its digits; either way it fails below k and
// holds from k on. The start is the Cornish-Fisher estimate of the count, whose cumulants are all
// the mean m: m + z sqrt(m) + (z^2 - 1) / 6 + (z - z^3) / (72 sqrt(m)), z the normal point of upper
// tail p, the last term only where z^2 < m, moved a count to the side from which the walk below
// goes. From one tail the neighbours follow by adding the terms P(X = k), each the last times k / m
// or m / (k + 1): P(X > k - 1) = P(X > k) + P(X = k) walking down from where the test holds,
// P(X <= k + 1) = P(X <= k) + P(X = k + 1) walking up from where it fails. As only positive terms
// are added, no digits are lost. The start is mostly within a count or two of k, so that its one
// tail settles it; where it is not, a bracket about it widens by doubling steps and bisection on
// whole numbers closes it to a few counts, from which the walk goes.
value prb_poisson_quantile(double p, double mean) {
  constexpr double half = 0.5;
  if (!val_is_number(p) || !val_is_number(mean) || !(mean > 0) || !(p > 0 && p <= 1)) {
    return val_missing_value;
  }
  if (p == 1) return 0;
  const bool upper = p <= half;
  const poisson_search s{mean, upper, upper ? p : 1 - p};
  const double start = poisson_start(s, p);
  if (!val_is_number(start)) return val_missing_value;
  const poisson_search::point first = s.at(start);
  if (s.holds(first) == upper) {
    if (const std::optional<double> k = s.walk_from(first, upper ? -1 : HUGE_VAL)) {
      return val_number_or_missing(*k);
    }
  }
  const auto bracket = poisson_bracket(s, first);
  if (!bracket) return val_missing_value;
  const auto& [lo, hi] = *bracket;
  return val_number_or_missing(s.walk_from(upper ? hi : lo, upper ? lo.k : hi.k).value_or(hi.k));
}

}  // namespace durvomat
