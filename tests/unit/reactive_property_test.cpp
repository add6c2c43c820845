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
      } else if (pole.im == 0.0) {
        ok = agrees("(G9.3)", got.re, want.real());
      } else {
        ok = agrees("(G9.3)", 2.0 * std::hypot(got.re, got.im), 2.0L * std::abs(want)) &&
             (std::abs(want) == 0.0L ||
              agreesInAngle(std::atan2(got.im, got.re) * 180.0 / 3.14159265358979323846,
                            std::atan2(want.imag(), want.real()) * 180.0L / 3.14159265358979323846264338327950288L));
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

}  // namespace
}  // namespace zarb
