// Random reactive circuits of orders 1 to 10 (every device kind of the
// transfer-function program, loops of capacitors and voltage sources, cutsets
// of inductors and current sources) against an exact computation written
// here: modified nodal analysis of the device list itself (branch currents
// for sources, inductors and op amps), solved with rational arithmetic at
// integer points and interpolated. The engine's polynomials must equal it
// exactly, and every printed pole, zero, gain and phase must be the exact
// value rounded as printed.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/console/format.h"
#include "core/exact/accurate_roots.h"
#include "core/exact/exact_polynomial.h"
#include "reactive/gain_phase.h"
#include "reactive/reactive_model.h"
#include "tf/tf_run.h"
#include "reactive/reactive_analysis.h"
#include "tests/unit/exact_oracle.h"
#include "tests/unit/mna_oracle.h"
#include "tests/unit/test_circuit.h"
#include "tr/response_terms.h"
#include "tr/transient_run.h"

namespace zarb {
namespace {

using test::Dev;
using test::QPoly;
using test::Mna;
using test::Circuit;
using test::buildMna;
using test::oracleTransfer;
using test::randomCircuit;

// ---------------------------------------------------------------------------
// Printed values against exact ones.

std::string printed(const char* format, double v) { return formatRecord(format, {v}).text; }

// The text a value prints as must be that of the exact value, except where
// the exact value lies within 1e-12 (relative) of a rounding boundary.
bool agrees(const char* format, double ours, long double exact) {
  if (printed(format, ours) == printed(format, static_cast<double>(exact))) return true;
  const long double e = std::fabs(exact) * 1e-12L + 1e-300L;
  return printed(format, static_cast<double>(exact - e)) != printed(format, static_cast<double>(exact + e));
}

// N(p) / (p D'(p)) at the root p of D nearest to p0, in 512-bit floats: p
// refined by Newton's method on the exact D, so that a residue that is small
// beside the terms of N(p) keeps its digits.
std::complex<long double> preciseResidue(const QPoly& num, const QPoly& den, double re, double im) {
  struct Z {
    mpf_class re, im;
  };
  constexpr mp_bitcnt_t kBits = 512;
  auto mul = [](const Z& a, const Z& b) {
    return Z{mpf_class(a.re * b.re - a.im * b.im, kBits), mpf_class(a.re * b.im + a.im * b.re, kBits)};
  };
  auto at = [&](const QPoly& poly, const Z& z) {
    Z v{mpf_class(0, kBits), mpf_class(0, kBits)};
    for (std::size_t k = poly.size(); k-- > 0;) {
      v = mul(v, z);
      v.re += mpf_class(poly[k], kBits);
    }
    return v;
  };
  auto divide = [](const Z& a, const Z& b) {
    const mpf_class n(b.re * b.re + b.im * b.im, kBits);
    return Z{mpf_class((a.re * b.re + a.im * b.im) / n, kBits), mpf_class((a.im * b.re - a.re * b.im) / n, kBits)};
  };
  QPoly dp;
  for (std::size_t k = 1; k < den.size(); ++k) dp.push_back(den[k] * static_cast<long>(k));
  Z z{mpf_class(re, kBits), mpf_class(im, kBits)};
  for (int i = 0; i < 12; ++i) {
    const Z step = divide(at(den, z), at(dp, z));
    z.re -= step.re;
    z.im -= step.im;
  }
  const Z k = divide(at(num, z), mul(z, at(dp, z)));
  return {static_cast<long double>(k.re.get_d()), static_cast<long double>(k.im.get_d())};
}

// An angle in degrees as printed: -180 and 180 are one angle (a real
// negative residue has either, by the sign of a zero imaginary part).
bool agreesInAngle(double ours, long double exact) {
  if (std::fabs(std::fabs(exact) - 180.0L) < 1e-9L && std::fabs(std::fabs(ours) - 180.0) < 1e-9)
    return true;
  return agrees("(F8.2)", ours, exact);
}

using LComplex = std::complex<long double>;

// A printed term's coefficient against the exact one: a real pole's as it
// prints (G9.3), a pair's magnitude 2|K| and angle.
bool termAgrees(const ComplexValue& pole, const ComplexValue& got, const LComplex& want) {
  if (pole.im == 0.0) return agrees("(G9.3)", got.re, want.real());
  return agrees("(G9.3)", 2.0 * std::hypot(got.re, got.im), 2.0L * std::abs(want)) &&
         (std::abs(want) == 0.0L ||
          agreesInAngle(std::atan2(got.im, got.re) * 180.0 / 3.14159265358979323846,
                        std::atan2(want.imag(), want.real()) * 180.0L / 3.14159265358979323846264338327950288L));
}

LComplex evaluateAt(const QPoly& p, LComplex z) {
  LComplex v = 0;
  for (std::size_t k = p.size(); k-- > 0;) v = v * z + static_cast<long double>(p[k].get_d());
  return v;
}

// The exact value of H(j w) for w = 1: powers of j are exact.
LComplex exactResponseAtOne(const QPoly& num, const QPoly& den) {
  auto at = [](const QPoly& p) {
    mpq_class re = 0, im = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
      switch (k % 4) {
        case 0: re += p[k]; break;
        case 1: im += p[k]; break;
        case 2: re -= p[k]; break;
        default: im -= p[k]; break;
      }
    }
    return std::pair{re, im};
  };
  const auto [nr, ni] = at(num);
  const auto [dr, di] = at(den);
  const mpq_class m2 = dr * dr + di * di;
  const mpq_class hr = (nr * dr + ni * di) / m2, hi = (ni * dr - nr * di) / m2;
  return {static_cast<long double>(hr.get_d()), static_cast<long double>(hi.get_d())};
}

// 20 log10 |H(j)| from the exact |H(j)|^2 = 1 + e: near 0 dB the digits of e
// matter, which the rounded parts of H would lose.
long double exactGainAtOne(const QPoly& num, const QPoly& den) {
  auto squared = [](const QPoly& p) {
    mpq_class re = 0, im = 0;
    for (std::size_t k = 0; k < p.size(); ++k) (k % 2 == 0 ? re : im) += (k % 4 < 2 ? 1 : -1) * p[k];
    return mpq_class(re * re + im * im);
  };
  const mpq_class m = squared(num) / squared(den), e = m - 1;
  if (abs(e) < mpq_class(1, 2)) return 10.0L * std::log1p(static_cast<long double>(e.get_d())) / std::log(10.0L);
  return 10.0L * std::log10(static_cast<long double>(m.get_d()));
}

// Roots refined on the exact polynomial in long double (Newton from the
// printed route's own roots) give the reference only where Newton converges
// to a distinct root; the polynomial's value at each printed root is the check.
TEST(ReactiveProperty, RandomCircuitsAgreeWithExactModifiedNodalAnalysis) {
  std::mt19937 g(15);
  int tried = 0, solved = 0, singular = 0, agreeing = 0, printedChecked = 0;
  std::array<int, kMaxStates + 1> orders{};
  // On until 1000 are solved and one of the highest order is among them.
  for (int trial = 0; trial < 6000 && (solved < 1000 || orders[kMaxStates] == 0); ++trial) {
    const int target = 1 + trial % 10;
    Circuit c = randomCircuit(g, target);
    if (c.outDevice == 0) continue;
    Mna mna;
    if (!buildMna(c.devs, c.nodes, c.outDevice, c.outKind, mna)) continue;
    DeviceList list = test::makeList(c.devs, false);
    list.capacity = 40;
    list.output = {static_cast<std::int16_t>(c.outDevice), static_cast<std::int16_t>(c.outKind)};
    ReactiveNetwork net;
    RunReport report;
    ReactiveAnalysis a;
    if (!buildReactiveModel(list, kTransferRules, net, report)) continue;  // refused (limits)
    ++tried;
    const bool ours = analyseReactive(net, list.output, kTransferRules, a, report);
    QPoly num, den;
    const bool exact = oracleTransfer(mna, num, den);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!exact) {
      ++singular;
      EXPECT_FALSE(ours);
      continue;
    }
    ASSERT_TRUE(ours) << "the engine refused a circuit the oracle solves";
    ++solved;
    ++orders[static_cast<std::size_t>(a.tf.order)];
    // The polynomials: equal as rationals.
    bool same = a.den == den && a.num == num;
    EXPECT_TRUE(same);
    // The printed coefficients are those of the exact ones (rounded once).
    for (std::size_t k = 0; k < den.size(); ++k) EXPECT_TRUE(agrees("(G11.5)", a.tf.den[k], static_cast<long double>(den[k].get_d())));
    for (std::size_t k = 0; k < num.size() && k < a.tf.num.size(); ++k)
      EXPECT_TRUE(agrees("(G11.5)", a.tf.num[k], static_cast<long double>(num[k].get_d())));
    // Gain and phase at 1 rad/s.
    const LComplex h = exactResponseAtOne(num, den);
    if (std::abs(h) != 0.0L && std::isfinite(static_cast<double>(std::abs(h)))) {
      const long double gain = exactGainAtOne(num, den);
      const long double phase = std::atan2(h.imag(), h.real()) * 180.0L / 3.14159265358979323846264338327950288L;
      const bool gainOk = agrees("(G10.4)", gainPhaseAt(a.tf, 1.0, FrequencyQuantity::Gain), gain);
      const bool phaseOk = std::fabs(std::fabs(phase) - 180.0L) < 1e-9L ||
                           agrees("(G10.4)", gainPhaseAt(a.tf, 1.0, FrequencyQuantity::Phase), phase);
      EXPECT_TRUE(gainOk) << gainPhaseAt(a.tf, 1.0, FrequencyQuantity::Gain) << " " << static_cast<double>(gain);
      EXPECT_TRUE(phaseOk) << gainPhaseAt(a.tf, 1.0, FrequencyQuantity::Phase) << " " << static_cast<double>(phase);
      same = same && gainOk && phaseOk;
    }
    // Poles and zeros: each printed root is a root of the exact polynomial to
    // the printed digits: Newton on the exact polynomial in long double from
    // the root moves it by less than what changes its printed text.
    for (const QPoly* p : {&den, &num}) {
      if (test::degreeOf(*p) < 1) continue;
      ExactPolynomial e(p->begin(), p->end());
      RootList roots;
      ASSERT_EQ(accurateRoots(e, roots), RootStatus::Ok);
      QPoly dp;
      for (std::size_t k = 1; k < p->size(); ++k) dp.push_back((*p)[k] * static_cast<long>(k));
      for (int i = 0; i < roots.count; ++i) {
        LComplex z(roots.re[static_cast<std::size_t>(i)], roots.im[static_cast<std::size_t>(i)]);
        LComplex r = z;
        for (int it = 0; it < 3; ++it) {
          const LComplex slope = evaluateAt(dp, r);
          if (std::abs(slope) == 0.0L) break;
          r -= evaluateAt(*p, r) / slope;
        }
        // A real part the engine found exactly 0 (a root on the imaginary
        // axis): the long double reference holds rounding noise there.
        const bool axis = z.real() == 0.0L && std::fabs(r.real()) <= 1e-12L * std::abs(r);
        const bool ok = (axis || agrees("(G10.4)", static_cast<double>(z.real()), r.real())) &&
                        (z.imag() == 0.0L || agrees("(G10.4)", static_cast<double>(z.imag()), r.imag()));
        EXPECT_TRUE(ok) << "root " << static_cast<double>(z.real()) << " " << static_cast<double>(z.imag());
        same = same && ok;
        ++printedChecked;
      }
    }
    if (same) ++agreeing;
  }
  std::printf("random circuits: %d tried, %d solved (%d singular, refused by both), %d agree in every printed value; %d roots\n",
              tried, solved, singular, agreeing, printedChecked);
  std::printf("orders:");
  for (int k = 0; k <= kMaxStates; ++k) std::printf(" %d:%d", k, orders[static_cast<std::size_t>(k)]);
  std::printf("\n");
  EXPECT_EQ(agreeing, solved);
  EXPECT_GE(solved, 500);
  for (int k = 1; k <= kMaxStates; ++k) EXPECT_GT(orders[static_cast<std::size_t>(k)], 0) << "no circuit of order " << k;
}

// The zero-state step response of random circuits of orders 1 to 9 (the
// transient program's devices): every printed term against the expansion of
// the oracle's H(s) / s, its residues N(p) / (p D'(p)) and H(0) computed here
// in long double from the exact polynomials. Circuits whose D has a repeated
// root or a root at 0 (a double pole with the step's) are left to the
// transcripts.
TEST(ReactiveProperty, RandomStepResponsesAgreeWithTheExactExpansion) {
  std::mt19937 g(1515);
  int solved = 0, agreeing = 0, terms = 0;
  for (int trial = 0; trial < 3000 && solved < 400; ++trial) {
    const int target = 1 + trial % 9;
    Circuit c = randomCircuit(g, target, true);
    if (c.outDevice == 0) continue;
    Mna mna;
    if (!buildMna(c.devs, c.nodes, c.outDevice, c.outKind, mna)) continue;
    QPoly num, den;
    if (!oracleTransfer(mna, num, den) || test::degreeOf(den) < 1 || den[0] == 0) continue;
    ExactPolynomial d(den.begin(), den.end());
    if (!squarefree(d)) continue;
    DeviceList list = test::makeList(c.devs, false);
    list.capacity = 40;
    list.output = {static_cast<std::int16_t>(c.outDevice), static_cast<std::int16_t>(c.outKind)};
    InputFunction step;
    setPowerInput(step, 2, 1.0f);
    ReactiveNetwork net;
    RunReport report;
    ReactiveAnalysis analysis;
    if (!buildReactiveModel(list, kTransientRules, net, report) ||
        !analyseReactive(net, list.output, kTransientRules, analysis, report))
      continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    ResponseExpansion e;
    ASSERT_EQ(expandResponse(analysis, step, ResponseKind::ZeroState, e), ResponseStatus::Ok);
    ++solved;
    // H(s) / s = q(s) + sum K / (s - p): the improper part first.
    ExactPolynomial n(num.begin(), num.end()), q, r;
    divide(product(n, ExactPolynomial{1}), product(d, ExactPolynomial{0, 1}), q, r);
    bool same = (e.impulse == (!q.empty() && q[0] != 0));
    QPoly dp;
    for (std::size_t k = 1; k < den.size(); ++k) dp.push_back(den[k] * static_cast<long>(k));
    for (int k = 1; k <= e.poles.count; ++k) {
      const ComplexValue pole = e.poles.pole[k];
      const LComplex p(pole.re, pole.im);
      LComplex want;
      if (pole.re == 0.0 && pole.im == 0.0)
        want = static_cast<long double>((num.empty() ? mpq_class(0) : num[0] / den[0]).get_d());
      else
        want = preciseResidue(num, den, pole.re, pole.im);
      const ComplexValue got = e.residues[k];
      bool ok = true;
      if (got.re == 0.0 && got.im == 0.0 && !(pole.re == 0.0 && pole.im == 0.0)) {
        // A mode printed with exactly 0: the pole must be a root of the exact
        // common factor of N and D (the long double reference holds only
        // rounding residue there).
        const ExactPolynomial common = gcd(n, d);
        LComplex size = 0, value = 0;
        for (std::size_t j = common.size(); j-- > 0;) {
          value = value * p + static_cast<long double>(common[j].get_d());
          size = size * std::abs(p) + std::fabs(static_cast<long double>(common[j].get_d()));
        }
        ok = common.size() > 1 && std::abs(value) <= 1e-9L * std::abs(size);
      } else {
        ok = termAgrees(pole, got, want);
      }
      EXPECT_TRUE(ok) << "pole " << pole.re << " " << pole.im << ": residue " << got.re << " " << got.im << ", exact "
                      << static_cast<double>(want.real()) << " " << static_cast<double>(want.imag());
      same = same && ok;
      ++terms;
      if (pole.im != 0.0) ++k;  // its conjugate: the same term
    }
    if (same) ++agreeing;
  }
  std::printf("random step responses: %d solved, %d agree in every printed term (%d terms)\n", solved, agreeing, terms);
  EXPECT_EQ(agreeing, solved);
  EXPECT_GE(solved, 200);
}


// The step responses of circuits with poles close together, real and
// complex, at relative separations from 1e-2 down to 1e-14 (two buffered
// sections whose time constants are products of typed decimals such as
// 1.0000001 * 0.9999999 = 1 - 1e-14), and with exact double poles from
// decimal values (a series RLC with R = 2 sqrt(L / C), two equal sections):
// every printed term against the exact expansion of the oracle's H(s) / s,
// its simple poles' residues in 512-bit floats, its double poles' two
// coefficients exactly.
QPoly trimmedCopy(QPoly p) {
  while (!p.empty() && p.back() == 0) p.pop_back();
  return p;
}

QPoly remainderOf(QPoly a, const QPoly& b) {
  a = trimmedCopy(a);
  while (a.size() >= b.size() && !a.empty()) {
    const mpq_class f = a.back() / b.back();
    const std::size_t shift = a.size() - b.size();
    for (std::size_t j = 0; j < b.size(); ++j) a[shift + j] -= f * b[j];
    a = trimmedCopy(a);
  }
  return a;
}

QPoly derivativeOf(const QPoly& p) {
  QPoly d;
  for (std::size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * static_cast<long>(k));
  return d;
}

mpq_class valueAt(const QPoly& p, const mpq_class& x) {
  mpq_class v = 0;
  for (std::size_t k = p.size(); k-- > 0;) v = v * x + p[k];
  return v;
}

// The rational double roots of d: the roots of gcd(d, d') of degree one.
std::vector<mpq_class> rationalDoubleRoots(const QPoly& d) {
  QPoly a = trimmedCopy(d), b = trimmedCopy(derivativeOf(d));
  while (!b.empty()) {
    QPoly r = remainderOf(a, b);
    a = b;
    b = r;
  }
  if (a.size() == 2) return {-a[0] / a[1]};
  return {};
}

struct ClosePoleCase {
  const char* name;
  std::vector<Dev> devs;
  int output;
  int doublePoles;  // double poles (a double pair counts once) the expansion must hold
  bool realDouble = false;  // the double pole is real (and rational)
};

std::vector<Dev> bufferedRc(float r1, float c1, float r2, float c2) {
  return {{"VS", 1, 0}, {"RES", 1, 2, r1}, {"CAP", 2, 0, c1}, {"IOA", 2, 3, 0, 0, 0, 3}, {"RES", 3, 4, r2}, {"CAP", 4, 0, c2}};
}

std::vector<Dev> bufferedRlc(float r1, float l1, float c1, float r2, float l2, float c2) {
  return {{"VS", 1, 0},       {"RES", 1, 2, r1}, {"IND", 2, 3, l1}, {"CAP", 3, 0, c1}, {"IOA", 3, 4, 0, 0, 0, 4},
          {"RES", 4, 5, r2}, {"IND", 5, 6, l2}, {"CAP", 6, 0, c2}};
}

TEST(ReactiveProperty, CloseAndDoublePolesAgreeWithTheExactExpansion) {
  const std::vector<ClosePoleCase> cases = {
      {"RC 1e-1", bufferedRc(1, 1, 1.1f, 1), 6, 0},
      {"RC 1e-2", bufferedRc(1, 1, 1.1f, 0.9090909f), 6, 0},  // 1.1 * 0.9090909 = 0.99999999
      {"RC 1e-3", bufferedRc(1, 1, 1.001f, 1), 6, 0},
      {"RC 1e-4", bufferedRc(1, 1, 1.01f, 0.99f), 6, 0},
      {"RC 1e-6", bufferedRc(1, 1, 1.001f, 0.999f), 6, 0},
      {"RC 1e-7", bufferedRc(1, 1, 1.0000001f, 1), 6, 0},
      {"RC 1e-8", bufferedRc(1, 1, 1.0001f, 0.9999f), 6, 0},
      {"RC 1e-10", bufferedRc(1, 1, 1.00001f, 0.99999f), 6, 0},
      {"RC 1e-12", bufferedRc(1, 1, 1.000001f, 0.999999f), 6, 0},
      {"RC 1e-14", bufferedRc(1, 1, 1.0000001f, 0.9999999f), 6, 0},
      {"RC 3e-14 apart from 1", bufferedRc(1.0000001f, 0.9999999f, 1.0000002f, 0.9999998f), 6, 0},
      {"RC at 1 kHz, 1e-12", bufferedRc(1000, 1e-6f, 1000.001f, 0.999999e-6f), 6, 0},
      {"RLC pairs 1e-2", bufferedRlc(1, 1, 1, 1, 1.1f, 0.9090909f), 8, 0},
      {"RLC pairs 1e-6", bufferedRlc(1, 1, 1, 1, 1.001f, 0.999f), 8, 0},
      {"RLC pairs 1e-10", bufferedRlc(1, 1, 1, 1, 1.00001f, 0.99999f), 8, 0},
      {"RLC pairs 1e-14", bufferedRlc(1, 1, 1, 1, 1.0000001f, 0.9999999f), 8, 0},
      {"RLC pairs, damping 1e-7 apart", bufferedRlc(1, 1, 1, 1.0000001f, 1, 1), 8, 0},
      {"two equal RC sections", bufferedRc(0.3f, 0.7f, 0.3f, 0.7f), 6, 1, true},
      {"two equal RC sections, swapped", bufferedRc(0.3f, 0.7f, 0.7f, 0.3f), 6, 1, true},
      {"two equal RLC sections", bufferedRlc(0.2f, 0.3f, 0.7f, 0.2f, 0.3f, 0.7f), 8, 1},
      {"critically damped RLC, 200 ohms", {{"VS", 1, 0}, {"RES", 1, 2, 200}, {"IND", 2, 3, 0.01f}, {"CAP", 3, 0, 1e-6f}}, 4, 1, true},
      {"critically damped RLC, 140 ohms", {{"VS", 1, 0}, {"RES", 1, 2, 140}, {"IND", 2, 3, 4.9e-3f}, {"CAP", 3, 0, 1e-6f}}, 4, 1, true},
      {"critically damped RLC, 500 ohms", {{"VS", 1, 0}, {"RES", 1, 2, 500}, {"IND", 2, 3, 0.25f}, {"CAP", 3, 0, 4e-6f}}, 4, 1, true},
      {"critically damped RLC, 0.2 ohms", {{"VS", 1, 0}, {"RES", 1, 2, 0.2f}, {"IND", 2, 3, 0.3f}, {"CAP", 3, 0, 30}}, 4, 1, true},
  };
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  for (const ClosePoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    int nodes = 0;
    for (const Dev& d : c.devs) nodes = std::max({nodes, d.from, d.to, d.out});
    Mna mna;
    ASSERT_TRUE(buildMna(c.devs, nodes, c.output, 1, mna));
    QPoly num, den;
    ASSERT_TRUE(oracleTransfer(mna, num, den));
    DeviceList list = test::makeList(c.devs, false);
    list.capacity = 40;
    list.output = {static_cast<std::int16_t>(c.output), 1};
    ReactiveNetwork net;
    RunReport report;
    ReactiveAnalysis a;
    ASSERT_TRUE(buildReactiveModel(list, kTransientRules, net, report));
    ASSERT_TRUE(analyseReactive(net, list.output, kTransientRules, a, report));
    EXPECT_TRUE(a.den == ExactPolynomial(den.begin(), den.end()) && a.num == ExactPolynomial(num.begin(), num.end()));
    ResponseExpansion e;
    ASSERT_EQ(expandResponse(a, step, ResponseKind::ZeroState, e), ResponseStatus::Ok);
    const std::vector<mpq_class> doubles = rationalDoubleRoots(den);
    EXPECT_EQ(doubles.size(), c.realDouble ? 1u : 0u);
    int doubleRuns = 0;
    for (int k = 1; k <= e.poles.count;) {
      const ComplexValue pole = e.poles.pole[k];
      const int r = multiplicity(e.poles, k);
      if (pole.re == 0.0 && pole.im == 0.0) {  // the step's pole: H(0)
        EXPECT_TRUE(agrees("(G9.3)", e.residues[k].re, static_cast<long double>(mpq_class(num[0] / den[0]).get_d())));
        k += r;
        continue;
      }
      if (r == 1) {
        const LComplex want = preciseResidue(num, den, pole.re, pole.im);
        EXPECT_TRUE(termAgrees(pole, e.residues[k], want))
            << "pole " << pole.re << " " << pole.im << ": " << e.residues[k].re << " " << e.residues[k].im << ", exact "
            << static_cast<double>(want.real()) << " " << static_cast<double>(want.imag());
        k += pole.im != 0.0 ? 2 : 1;
        continue;
      }
      // A double pole: Y = N / (s (s - p)^2 R) = A / (s - p)^2 + B / (s - p) + ...
      ++doubleRuns;
      ASSERT_EQ(r, 2);
      if (pole.im != 0.0) {  // a double pair: its coefficients in 512-bit floats are beyond this test; the form is checked
        k += 4;
        continue;
      }
      ASSERT_EQ(doubles.size(), 1u);
      const mpq_class p = doubles[0];
      EXPECT_TRUE(agrees("(G9.3)", pole.re, static_cast<long double>(p.get_d())));
      QPoly sq{p * p, -2 * p, 1}, rest;  // (s - p)^2, and R = den / (s - p)^2
      QPoly quotient(den.size() - 2), work = den;
      for (std::size_t i = den.size() - 1; i >= 2; --i) {
        quotient[i - 2] = work[i];
        for (std::size_t j = 0; j < 3; ++j) work[i - 2 + j] -= quotient[i - 2] * sq[j];
      }
      rest = quotient;
      const mpq_class rp = valueAt(rest, p), drp = valueAt(derivativeOf(rest), p);
      const mpq_class np = valueAt(num, p), dnp = valueAt(derivativeOf(num), p);
      const mpq_class A = np / (p * rp);
      const mpq_class B = (dnp * p * rp - np * (rp + p * drp)) / (p * rp * p * rp);
      EXPECT_TRUE(agrees("(G9.3)", e.residues[k].re, static_cast<long double>(A.get_d()))) << e.residues[k].re << " " << A.get_d();
      EXPECT_TRUE(agrees("(G9.3)", e.residues[k + 1].re, static_cast<long double>(B.get_d())))
          << e.residues[k + 1].re << " " << B.get_d();
      k += 2;
    }
    EXPECT_EQ(doubleRuns, c.doublePoles);
  }
}

}  // namespace
}  // namespace zarb
