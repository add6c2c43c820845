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
#include "reactive/accurate_roots.h"
#include "core/exact/exact_polynomial.h"
#include "reactive/gain_phase.h"
#include "reactive/reactive_model.h"
#include "tf/tf_run.h"
#include "reactive/reactive_analysis.h"
#include "tests/unit/exact_oracle.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/typed_values.h"
#include "tr/response_terms.h"
#include "tr/transient_run.h"

namespace zarb {
namespace {

using test::Dev;
using test::QPoly;

// ---------------------------------------------------------------------------
// The oracle: M(s) x = b u, y = c(s) x + d u.

struct Mna {
  int size = 0;
  std::vector<std::vector<QPoly>> m;
  std::vector<QPoly> b, c;
  mpq_class d = 0;
  int reactive = 0;
};

void addTo(QPoly& p, const mpq_class& v, int power) {
  if (p.size() < 2) p.resize(2);
  p[static_cast<std::size_t>(power)] += v;
}

bool buildMna(const std::vector<Dev>& devs, int nodes, int outDevice, int outKind, Mna& a) {
  // Variables: node voltages 1..nodes, then one branch current per VS, IND,
  // VVS, CVS, IOA, NOA (its output), in device order.
  std::vector<int> branch(devs.size() + 1, -1);
  int n = nodes;
  for (std::size_t k = 0; k < devs.size(); ++k) {
    const std::string code = devs[k].code;
    if (code == "VS" || code == "IND" || code == "VVS" || code == "CVS" || code == "IOA" || code == "NOA")
      branch[k + 1] = n++;
  }
  a.size = n;
  a.m.assign(static_cast<std::size_t>(n), std::vector<QPoly>(static_cast<std::size_t>(n), QPoly(2)));
  a.b.assign(static_cast<std::size_t>(n), QPoly(2));
  a.c.assign(static_cast<std::size_t>(n), QPoly(2));
  auto V = [](int node) { return node - 1; };  // variable of a node voltage; -1 = ground
  auto stamp = [&](int r, int col, const mpq_class& v, int power = 0) {
    if (r >= 0 && col >= 0) addTo(a.m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)], v, power);
  };
  // The current through device k from its + to its - node as a row of
  // coefficients over the variables (with the input's part in uPart).
  auto currentOf = [&](int k, std::vector<QPoly>& row, mpq_class& uPart) {
    row.assign(static_cast<std::size_t>(n), QPoly(2));
    uPart = 0;
    const Dev& d = devs[static_cast<std::size_t>(k - 1)];
    const std::string code = d.code;
    auto put = [&](int col, const mpq_class& v, int power) {
      if (col >= 0) addTo(row[static_cast<std::size_t>(col)], v, power);
    };
    if (branch[static_cast<std::size_t>(k)] >= 0) {
      put(branch[static_cast<std::size_t>(k)], 1, 0);
    } else if (code == "RES") {
      const mpq_class g = 1 / test::typedRational(d.v1);
      put(V(d.from), g, 0);
      put(V(d.to), -g, 0);
    } else if (code == "CAP") {
      put(V(d.from), test::typedRational(d.v1), 1);
      put(V(d.to), -test::typedRational(d.v1), 1);
    } else if (code == "CS") {
      uPart = 1;
    } else {
      return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < devs.size(); ++i) {
    const Dev& d = devs[i];
    const std::string code = d.code;
    const int k = static_cast<int>(i) + 1, F = V(d.from), T = V(d.to), j = branch[i + 1];
    auto kcl = [&](int col, const mpq_class& v, int power = 0) {  // current v * x(col) from F to T
      stamp(F, col, v, power);
      stamp(T, col, -v, power);
    };
    if (code == "RES") {
      const mpq_class g = 1 / test::typedRational(d.v1);
      kcl(F, g);
      kcl(T, -g);
    } else if (code == "CAP") {
      kcl(F, test::typedRational(d.v1), 1);
      kcl(T, -test::typedRational(d.v1), 1);
      ++a.reactive;
    } else if (code == "CS") {
      if (F >= 0) a.b[static_cast<std::size_t>(F)][0] -= 1;
      if (T >= 0) a.b[static_cast<std::size_t>(T)][0] += 1;
    } else if (code == "VS") {
      kcl(j, 1);
      stamp(j, F, 1);
      stamp(j, T, -1);
      a.b[static_cast<std::size_t>(j)][0] += 1;
    } else if (code == "IND") {
      kcl(j, 1);
      stamp(j, F, 1);
      stamp(j, T, -1);
      stamp(j, j, -test::typedRational(d.v1), 1);
      ++a.reactive;
    } else if (code == "VVS" || code == "VCS") {
      const Dev& c = devs[static_cast<std::size_t>(d.cont - 1)];
      const mpq_class g = test::typedRational(d.v1);
      if (code == "VVS") {
        kcl(j, 1);
        stamp(j, F, 1);
        stamp(j, T, -1);
        stamp(j, V(c.from), -g);
        stamp(j, V(c.to), g);
      } else {
        kcl(V(c.from), g);
        kcl(V(c.to), -g);
      }
    } else if (code == "CVS" || code == "CCS") {
      std::vector<QPoly> row;
      mpq_class uPart;
      if (!currentOf(d.cont, row, uPart)) return false;
      const mpq_class g = test::typedRational(d.v1);
      if (code == "CVS") {
        kcl(j, 1);
        stamp(j, F, 1);
        stamp(j, T, -1);
        for (int col = 0; col < n; ++col)
          for (int p = 0; p < 2; ++p) stamp(j, col, -g * row[static_cast<std::size_t>(col)][static_cast<std::size_t>(p)], p);
        a.b[static_cast<std::size_t>(j)][0] += g * uPart;
      } else {
        for (int col = 0; col < n; ++col)
          for (int p = 0; p < 2; ++p) kcl(col, g * row[static_cast<std::size_t>(col)][static_cast<std::size_t>(p)], p);
        if (F >= 0) a.b[static_cast<std::size_t>(F)][0] -= g * uPart;
        if (T >= 0) a.b[static_cast<std::size_t>(T)][0] += g * uPart;
      }
    } else if (code == "IOA" || code == "NOA") {
      const int O = V(d.out);
      stamp(O, j, 1);  // the output current into ground through the op amp
      if (code == "IOA") {
        stamp(j, F, 1);
        stamp(j, T, -1);
      } else {  // (s + GBP / A0) v = GBP (V+ - V-)
        const mpq_class gbp = test::typedRational(d.v2), a0 = test::typedRational(d.v1);
        stamp(j, O, 1, 1);
        stamp(j, O, gbp / a0);
        stamp(j, F, -gbp);
        stamp(j, T, gbp);
        ++a.reactive;
      }
    } else {
      return false;
    }
    (void)k;
  }
  const Dev& o = devs[static_cast<std::size_t>(outDevice - 1)];
  if (outKind == 1) {
    if (V(o.from) >= 0) a.c[static_cast<std::size_t>(V(o.from))][0] += 1;
    if (V(o.to) >= 0) a.c[static_cast<std::size_t>(V(o.to))][0] -= 1;
  } else {
    mpq_class uPart;
    if (!currentOf(outDevice, a.c, uPart)) return false;
    a.d = uPart;
  }
  return true;
}

// H = N / D exactly, D monic; false when det M(s) is identically 0.
bool oracleTransfer(const Mna& a, QPoly& num, QPoly& den) {
  const int degree = a.reactive + 1;
  const QPoly det = test::polynomialDet(a.m, degree);
  const int dd = test::degreeOf(det);
  if (dd < 0) return false;
  std::vector<std::vector<QPoly>> b = a.m;
  for (int i = 0; i < a.size; ++i) b[static_cast<std::size_t>(i)].push_back(a.b[static_cast<std::size_t>(i)]);
  std::vector<QPoly> last = a.c;
  last.push_back(QPoly{-a.d, 0});
  b.push_back(last);
  const QPoly theta = test::polynomialDet(b, degree + 1);
  const mpq_class lead = det[static_cast<std::size_t>(dd)];
  den.assign(static_cast<std::size_t>(dd) + 1, 0);
  for (int k = 0; k <= dd; ++k) den[static_cast<std::size_t>(k)] = det[static_cast<std::size_t>(k)] / lead;
  num.assign(theta.size(), 0);
  for (std::size_t k = 0; k < theta.size(); ++k) num[k] = -theta[k] / lead;
  while (!num.empty() && num.back() == 0) num.pop_back();
  return true;
}

// ---------------------------------------------------------------------------
// Random circuits.

struct Circuit {
  std::vector<Dev> devs;
  int nodes = 0;
  int outDevice = 0;
  int outKind = 1;
};

// A value as people type it (1 to 3 significant digits) in the decades from low to high.
float randomValue(std::mt19937& g, float low, float high) {
  return test::typedRandom(g, static_cast<int>(std::floor(std::log10(low))), static_cast<int>(std::ceil(std::log10(high))) - 1);
}

Circuit randomCircuit(std::mt19937& g, int reactiveTarget, bool transient = false) {
  Circuit c;
  std::uniform_int_distribution<int> coin(0, 99);
  c.nodes = 2 + static_cast<int>(g() % static_cast<unsigned>(3 + reactiveTarget / 2));
  auto node = [&] { return static_cast<int>(g() % static_cast<unsigned>(c.nodes + 1)); };
  const bool voltageInput = coin(g) < 60;
  c.devs.push_back({voltageInput ? "VS" : "CS", 1, 0});
  // A spanning path keeps every node connected.
  int reactive = 0;
  auto twoTerminal = [&](int from, int to) {
    const int r = coin(g);
    const int bias = reactiveTarget >= 6 ? 20 : 0;  // high orders need most branches reactive
    if (reactive < reactiveTarget && r < 35 + bias) {
      ++reactive;
      c.devs.push_back({"CAP", from, to, randomValue(g, 1e-7f, 1e-2f)});
    } else if (reactive < reactiveTarget && r < 60 + bias) {
      ++reactive;
      c.devs.push_back({"IND", from, to, randomValue(g, 1e-4f, 10.0f)});
    } else {
      c.devs.push_back({"RES", from, to, randomValue(g, 1.0f, 1e5f)});
    }
  };
  for (int k = 1; k < c.nodes; ++k) twoTerminal(k, k + 1);
  twoTerminal(c.nodes, 0);
  const int extra = 2 + reactiveTarget / 2 + static_cast<int>(g() % 6);
  for (int e = 0; e < extra; ++e) {
    const int r = coin(g);
    const int from = node(), to = node();
    if (from == to) continue;
    const int count = static_cast<int>(c.devs.size());
    if (r < 60) {
      twoTerminal(from, to);
    } else if (r < 68) {
      c.devs.push_back({"VCS", from, to, randomValue(g, 1e-4f, 1e-1f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
                        1 + static_cast<int>(g() % static_cast<unsigned>(count))});
    } else if (r < 76) {
      c.devs.push_back({"VVS", from, to, randomValue(g, 0.1f, 10.0f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
                        1 + static_cast<int>(g() % static_cast<unsigned>(count))});
    } else if (r < 90) {
      // A current-controlled source senses a resistor (each one at most once).
      std::vector<int> free;
      for (int k = 1; k <= count; ++k) {
        if (std::string(c.devs[static_cast<std::size_t>(k - 1)].code) != "RES") continue;
        bool taken = false;
        for (const Dev& d : c.devs)
          if ((std::string(d.code) == "CCS" || std::string(d.code) == "CVS") && d.cont == k) taken = true;
        if (!taken) free.push_back(k);
      }
      if (free.empty()) continue;
      const int sensed = free[g() % free.size()];
      if (r < 83)
        c.devs.push_back({"CCS", from, to, randomValue(g, 0.1f, 10.0f), 0, sensed});
      else
        c.devs.push_back({"CVS", from, to, randomValue(g, 10.0f, 1e4f), 0, sensed});
    } else if (r < 95 && reactive < reactiveTarget && !transient) {
      // A nonideal op amp as a buffer or an inverting amplifier of its own.
      ++reactive;
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"NOA", from, to, randomValue(g, 1e3f, 1e5f), randomValue(g, 1e4f, 1e7f), 0, out});
    } else {
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"IOA", from, to, 0, 0, 0, out});
    }
  }
  // Force a loop and a cutset now and then.
  if (coin(g) < 30 && reactive < reactiveTarget) {
    ++reactive;
    c.devs.push_back({"CAP", 1, 0, randomValue(g, 1e-7f, 1e-3f)});  // across the input
  }
  if (coin(g) < 30 && reactive + 1 < reactiveTarget && c.nodes >= 2) {
    reactive += 2;
    c.devs.push_back({"IND", 1, c.nodes + 1, randomValue(g, 1e-3f, 1.0f)});
    c.devs.push_back({"IND", c.nodes + 1, 2, randomValue(g, 1e-3f, 1.0f)});  // in series: a cutset
    ++c.nodes;
  }
  // The output: a device voltage or the current of a device that carries one.
  for (int tries = 0; tries < 20; ++tries) {
    const int k = 1 + static_cast<int>(g() % c.devs.size());
    const std::string code = c.devs[static_cast<std::size_t>(k - 1)].code;
    if (code == "VCS" || code == "CCS" || code == "IOA" || code == "NOA") continue;
    c.outDevice = k;
    c.outKind = (code == "RES" || code == "CAP" || code == "IND" || code == "VS" || code == "CS") && coin(g) < 50 ? 2 : 1;
    break;
  }
  return c;
}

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
      const bool gainOk = agrees("(G10.4)", exactGainPhaseAt(a.num, a.den, 1.0, FrequencyQuantity::Gain), gain);
      const bool phaseOk = std::fabs(std::fabs(phase) - 180.0L) < 1e-9L ||
                           agrees("(G10.4)", exactGainPhaseAt(a.num, a.den, 1.0, FrequencyQuantity::Phase), phase);
      EXPECT_TRUE(gainOk) << exactGainPhaseAt(a.num, a.den, 1.0, FrequencyQuantity::Gain) << " " << static_cast<double>(gain);
      EXPECT_TRUE(phaseOk) << exactGainPhaseAt(a.num, a.den, 1.0, FrequencyQuantity::Phase) << " " << static_cast<double>(phase);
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
        want = evaluateAt(num, p) / (p * evaluateAt(dp, p));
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
