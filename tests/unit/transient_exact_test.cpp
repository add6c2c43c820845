// The transient program against exact analysis of small circuits.
//
// Printed terms: for each circuit the transforms are derived by hand from the
// circuit (the transfer numerator Nh(s), the zero-input numerator Ni(s), the
// roots of D(s) in closed form) and the input transform is written out here.
// Their partial fractions are taken with std::complex (residues at simple
// poles, value and exact derivative at double poles), so nothing of the
// program's state model, polynomials, root finder or residue pass is used.
// The program's term lines must equal the lines of that expansion: every
// printed digit agrees.
//
// Plotted samples: the exact response is the same hand expansion evaluated at
// the sample times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reactive/reactive_model.h"
#include "tr/transient_run.h"
#include "tests/unit/test_circuit.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

using C = std::complex<double>;
using Poly = std::vector<double>;  // ascending powers of s
using test::Dev;

constexpr double kPi = 3.14159265358979323846;

C evalPoly(const Poly& p, C s) {
  C v = 0.0;
  for (std::size_t i = p.size(); i-- > 0;) v = v * s + p[i];
  return v;
}
C evalDerivative(const Poly& p, C s) {
  C v = 0.0;
  for (std::size_t i = p.size(); i-- > 1;) v = v * s + static_cast<double>(i) * p[i];
  return v;
}
Poly multiply(const Poly& a, const Poly& b) {
  Poly r(a.size() + b.size() - 1, 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
  return r;
}
Poly add(Poly a, const Poly& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

// The input signal, written out independently of the program's tables.
struct Signal {
  int kind = 1;  // 1 impulse, 2 step, 3 ramp, 4 cosine
  double p1 = 0.0, omega = 0.0, phaseDeg = 0.0;

  Poly un() const {
    const double phi = phaseDeg * kPi / 180.0;
    switch (kind) {
      case 2: case 3: return {p1};
      // In double precision from the values as typed.
      case 4: return {-p1 * omega * std::sin(phi), p1 * std::cos(phi)};
      default: return {1.0};
    }
  }
  Poly ud() const {
    switch (kind) {
      case 2: return {0.0, 1.0};
      case 3: return {0.0, 0.0, 1.0};
      case 4: return {omega * omega, 0.0, 1.0};
      default: return {1.0};
    }
  }
  std::vector<C> poles() const {
    switch (kind) {
      case 2: return {0.0};
      case 3: return {0.0, 0.0};
      case 4: return {C(0.0, omega), C(0.0, -omega)};
      default: return {};
    }
  }
  double at(double t) const {
    switch (kind) {
      case 2: return p1;
      case 3: return p1 * t;
      case 4: return p1 * std::cos(omega * t + phaseDeg * kPi / 180.0);
      default: return 0.0;
    }
  }
  InputFunction record() const {
    InputFunction f;
    f.inputKind = static_cast<std::int16_t>(kind);
    f.inputParam1 = static_cast<float>(p1);
    f.inputParam2 = static_cast<float>(omega);
    f.inputParam3 = static_cast<float>(phaseDeg);
    const Poly n = un(), d = ud();
    f.inputPoleCount = static_cast<std::int16_t>(poles().size());
    for (std::size_t i = 0; i < poles().size(); ++i)
      f.inputPoles[i] = {static_cast<float>(poles()[i].real()), static_cast<float>(poles()[i].imag())};
    f.inputNumerator = {};
    f.inputDenominator = {};
    for (std::size_t i = 0; i < n.size(); ++i) f.inputNumerator[i] = static_cast<float>(n[i]);
    for (std::size_t i = 0; i < d.size(); ++i) f.inputDenominator[i] = static_cast<float>(d[i]);
    return f;
  }
};

// One distinct pole of an exact expansion and its coefficients: k1 on
// 1/(s-p) (simple) or on 1/(s-p)^2 with k2 on 1/(s-p) (double).
struct ExactPole {
  C p;
  int multiplicity = 1;
  C k1, k2;
};

struct ExactExpansion {
  std::vector<ExactPole> poles;
  double impulse = 0.0;
  bool hasImpulse = false;

  double at(double t) const {
    C y = 0.0;
    for (const ExactPole& e : poles) {
      const C ep = std::exp(e.p * t);
      y += e.multiplicity == 1 ? e.k1 * ep : (e.k1 * t + e.k2) * ep;
    }
    return y.real();
  }
};

ExactExpansion partialFractions(Poly num, const Poly& den, const std::vector<C>& allPoles) {
  ExactExpansion out;
  if (num.size() >= den.size() && num.back() != 0.0 && num.size() == den.size()) {
    out.hasImpulse = true;
    out.impulse = num.back() / den.back();
    for (std::size_t i = 0; i < den.size(); ++i) num[i] -= out.impulse * den[i];
    num.pop_back();
  }
  for (C p : allPoles) {
    bool seen = false;
    for (ExactPole& e : out.poles)
      if (std::abs(e.p - p) < 1e-12) {
        ++e.multiplicity;
        seen = true;
      }
    if (!seen) out.poles.push_back({p, 1, 0.0, 0.0});
  }
  for (ExactPole& e : out.poles) {
    C rest = 1.0, logDerivative = 0.0;
    for (const ExactPole& q : out.poles) {
      if (&q == &e) continue;
      rest *= std::pow(e.p - q.p, q.multiplicity);
      logDerivative += static_cast<double>(q.multiplicity) / (e.p - q.p);
    }
    const C value = evalPoly(num, e.p) / rest;
    e.k1 = value;
    if (e.multiplicity == 2) e.k2 = evalDerivative(num, e.p) / rest - value * logDerivative;
  }
  return out;
}

// The printed lines of an exact expansion, in the program's layouts. A
// conjugate pair is printed at the pole the program met first (the root
// finder may give either sign of the imaginary part first).
std::vector<std::string> printedLines(const ExactExpansion& exact, const PoleList& program) {
  auto programOrientation = [&](C p) {
    for (int k = 1; k <= program.count; ++k) {
      const C q(program.pole[k].re, program.pole[k].im);
      if (std::abs(q - p) < 1e-6) return p;
      if (std::abs(q - std::conj(p)) < 1e-6) return std::conj(p);
    }
    return p;
  };
  ResponseExpansion e;
  auto put = [&](C p, C k, bool flag) {
    const int i = ++e.poles.count;
    e.poles.pole[i] = {p.real(), p.imag()};
    e.poles.doubleFlag[i] = flag;
    e.residues[i] = {k.real() + 0.0, k.imag() + 0.0};  // an exact zero has no sign
  };
  for (const ExactPole& x : exact.poles) {
    if (x.p.imag() < 0.0) continue;  // printed with its conjugate
    const int copies = x.p.imag() > 0.0 ? 2 : 1;
    const bool flip = programOrientation(x.p) != x.p;
    for (int c = 0; c < copies; ++c) {
      const bool conjugate = (c == 1) != flip;
      const C p = conjugate ? std::conj(x.p) : x.p;
      const C k1 = conjugate ? std::conj(x.k1) : x.k1;
      const C k2 = conjugate ? std::conj(x.k2) : x.k2;
      put(p, k1, x.multiplicity == 2);
      if (x.multiplicity == 2) put(p, k2, false);
    }
  }
  e.impulse = exact.hasImpulse;
  e.k0 = exact.impulse;
  std::vector<std::string> lines;
  for (const Record& r : termRecords(e)) lines.push_back(r.text);
  return lines;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Circuit {
  const char* name;
  std::vector<Dev> devices;
  int outputDevice;
  int outputKind;
  Signal input;
  Poly den;                 // D(s), hand derived
  std::vector<C> denRoots;  // in closed form
  Poly transferNumerator;   // Nh(s): zero-state transform Nh/D per unit input
  Poly zeroInputNumerator;  // Ni(s): zero-input transform Ni/D
  double tEnd;
  int iterationCount;
};

std::vector<C> realRoot(double p) { return {C(p, 0.0)}; }
std::vector<C> quadraticRoots(double b, double c) {  // s^2 + b s + c
  const C disc = std::sqrt(C(b * b / 4.0 - c, 0.0));
  return {-b / 2.0 + disc, -b / 2.0 - disc};
}

std::vector<Circuit> circuits() {
  std::vector<Circuit> list;
  {  // RC, v(0) = 2, step of 5; output the capacitor voltage
    const double a = 1.0 / (1000.0 * 2.2e-4);
    list.push_back({"RC step", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 2.2e-4f, 2.0f}}, 3, 1,
                    {2, 5.0}, {a, 1.0}, realRoot(-a), {a}, {2.0}, 1.0, 1});
    // v(0) at the final value: the exponential of the complete response is 0.
    list.push_back({"RC step from the final value",
                    {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 2.2e-4f, 5.0f}}, 3, 1, {2, 5.0},
                    {a, 1.0}, realRoot(-a), {a}, {5.0}, 1.0, 1});
    // A ramp of slope 2: a double pole at the origin.
    list.push_back({"RC ramp", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 2.2e-4f, 2.0f}}, 3, 1,
                    {3, 2.0}, {a, 1.0}, realRoot(-a), {a}, {2.0}, 1.0, 1});
    // A cosine of 10 rad/s at -45 degrees.
    list.push_back({"RC cosine", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 2.2e-4f, 2.0f}}, 3, 1,
                    {4, 3.0, 10.0, -45.0}, {a, 1.0}, realRoot(-a), {a}, {2.0}, 2.0, 2});
  }
  {  // Series RLC, R = 2, L = 1 with i(0) = 0.5, C = 0.2 with v(0) = 1, impulse
    const double r = 2.0, l = 1.0, c = 0.2, i0 = 0.5, v0 = 1.0;
    const Poly d{1.0 / (l * c), r / l, 1.0};
    const std::vector<Dev> rlc = {{"VS", 1, 0}, {"RES", 1, 2, 2.0f}, {"IND", 2, 3, 1.0f, 0.5f}, {"CAP", 3, 0, 0.2f, 1.0f}};
    // Capacitor voltage: Nh = 1/(LC), Ni = v0 (s + R/L) + i0/C.
    list.push_back({"RLC impulse, capacitor voltage", rlc, 4, 1, {1}, d, quadraticRoots(r / l, 1.0 / (l * c)),
                    {1.0 / (l * c)}, {v0 * r / l + i0 / c, v0}, 5.0, 2});
    // Inductor voltage: Nh = s^2 (d = 1, an impulse in the response),
    // Ni = -(v0 + R i0) s - i0/C.
    list.push_back({"RLC impulse, inductor voltage", rlc, 3, 1, {1}, d, quadraticRoots(r / l, 1.0 / (l * c)),
                    {0.0, 0.0, 1.0}, {-i0 / c, -(v0 + r * i0)}, 5.0, 2});
  }
  {  // A current source into C1 = 0.5, R = 1 to C2 = 1: a pole at the origin.
    // Output v2: Nh = 1/(R C1 C2) = 2, D = s (s + 3), Ni = v1(0) + (s + 2) v2(0).
    list.push_back({"Charge sharing, step",
                    {{"CS", 0, 1}, {"CAP", 1, 0, 0.5f, 1.0f}, {"RES", 1, 2, 1.0f}, {"CAP", 2, 0, 1.0f, 0.5f}}, 4, 1,
                    {2, 3.0}, {0.0, 3.0, 1.0}, {C(0.0), C(-3.0)}, {2.0}, {1.0 + 2.0 * 0.5, 0.5}, 2.0, 1});
  }
  {  // LC at its undamped frequency 2 rad/s, cosine of 2 rad/s at 30 degrees.
    // Nh = 1/(LC) = 4, Ni = v0 s + i0/C with v0 = 1, i0 = 0.
    list.push_back({"LC cosine at resonance",
                    {{"VS", 1, 0}, {"IND", 1, 2, 1.0f, 0.0f}, {"CAP", 2, 0, 0.25f, 1.0f}}, 3, 1, {4, 1.0, 2.0, 30.0},
                    {4.0, 0.0, 1.0}, {C(0.0, 2.0), C(0.0, -2.0)}, {4.0}, {0.0, 1.0}, 10.0, 3});
  }
  {  // An RC of time constant 25 s: its pole at -0.04 lies close to the step's
    // pole at 0, and the two are simple poles all the same.
    const double a = 1.0 / (1000.0 * 0.025);
    list.push_back({"slow RC step", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 0.025f, 0.5f}}, 3, 1,
                    {2, 1.0}, {a, 1.0}, realRoot(-a), {a}, {0.5}, 50.0, 1});
  }
  {  // Series RLC, R = 2, L = 1, 1/(LC) = 1.0001: poles -1 +- j0.01, whose
    // conjugates lie 0.02 apart. Step of 1, v(0) = 1; the capacitor voltage.
    const double r = 2.0, l = 1.0, c = 0.9999, v0 = 1.0;  // 0.99990001 as a 32-bit real is 0.9999
    list.push_back({"RLC with a small imaginary part, step",
                    {{"VS", 1, 0}, {"RES", 1, 2, 2.0f}, {"IND", 2, 3, 1.0f, 0.0f}, {"CAP", 3, 0, 0.99990001f, 1.0f}}, 4,
                    1, {2, 1.0}, {1.0 / (l * c), r / l, 1.0}, quadraticRoots(r / l, 1.0 / (l * c)), {1.0 / (l * c)},
                    {v0 * r / l, v0}, 5.0, 2});
  }
  {  // A current source into R = 10 parallel to L = 2 with i(0) = 0.3; the
    // inductor current: i' = (R/L)(u - i), Nh = R/L, Ni = i0.
    list.push_back({"RL current, step",
                    {{"CS", 0, 1}, {"RES", 1, 0, 10.0f}, {"IND", 1, 0, 2.0f, 0.3f}}, 3, 2, {2, 1.0}, {5.0, 1.0},
                    realRoot(-5.0), {5.0}, {0.3}, 1.0, 1});
  }
  {  // A loop of two capacitors behind R = 1000: C1 = 1 mF from v(0) = 1 and
    // C2 = 1 mF from v(0) = 0, made consistent by charge: both start at 0.5 V.
    // One state, a = 1/(R (C1 + C2)); step of 2; the voltage of C2.
    const double a = 1.0 / (1000.0 * (1e-3 + 1e-3));
    list.push_back({"capacitor loop, step",
                    {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-3f, 1.0f}, {"CAP", 2, 0, 1e-3f, 0.0f}}, 4, 1,
                    {2, 2.0}, {a, 1.0}, realRoot(-a), {a}, {0.5}, 10.0, 1});
  }
  return list;
}

struct Built {
  DeviceList list;
  ReactiveNetwork net;
  ReactiveAnalysis run;
};

bool build(const Circuit& c, Built& b) {
  b.list = test::makeList(c.devices, false);
  b.list.output = {static_cast<std::int16_t>(c.outputDevice), static_cast<std::int16_t>(c.outputKind)};
  RunReport report;
  if (!buildReactiveModel(b.list, kTransientRules, b.net, report) ||
      !analyseReactive(b.net, b.list.output, kTransientRules, b.run, report))
    return false;
  return true;
}

ExactExpansion exactResponse(const Circuit& c, ResponseKind kind) {
  const Signal& u = c.input;
  std::vector<C> poles = c.denRoots;
  if (kind == ResponseKind::ZeroInput) return partialFractions(c.zeroInputNumerator, c.den, poles);
  for (C p : u.poles()) poles.push_back(p);
  const Poly q = multiply(c.den, u.ud());
  Poly n = multiply(c.transferNumerator, u.un());
  if (kind == ResponseKind::Complete) n = add(n, multiply(c.zeroInputNumerator, u.ud()));
  return partialFractions(n, q, poles);
}

constexpr ResponseKind kKinds[] = {ResponseKind::ZeroInput, ResponseKind::ZeroState, ResponseKind::Complete};

TEST(TransientExact, PrintedTermsAgreeWithTheExactExpansion) {
  for (const Circuit& c : circuits()) {
    Built b;
    ASSERT_TRUE(build(c, b)) << c.name;
    for (ResponseKind kind : kKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + static_cast<char>(kind));
      ResponseExpansion e;
      ASSERT_EQ(expandResponse(b.run, c.input.record(), kind, e), ResponseStatus::Ok);
      std::vector<std::string> got;
      for (const Record& r : termRecords(e)) got.push_back(r.text);
      EXPECT_EQ(sorted(got), sorted(printedLines(exactResponse(c, kind), e.poles)));
    }
  }
}

// The plotted samples are the same expansion at the sample times: within
// rounding of the hand expansion in double precision, and rounded once to
// the record's single precision. An impulse is no sample: its weight goes
// with the record.
TEST(TransientExact, PlottedSamplesAreTheExactResponse) {
  for (const Circuit& c : circuits()) {
    Built b;
    ASSERT_TRUE(build(c, b)) << c.name;
    for (ResponseKind kind : kKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + static_cast<char>(kind));
      ResponseExpansion e;
      ASSERT_EQ(expandResponse(b.run, c.input.record(), kind, e), ResponseStatus::Ok);
      const TimeRun run{200, c.tEnd};
      TimePlotData plot;
      int counted = 0;
      ASSERT_EQ(sampleResponse(e, run, plot, [&](int k) { counted = k; }), TimeStatus::Ok);
      EXPECT_EQ(counted, 201);
      const ExactExpansion exact = exactResponse(c, kind);
      double largest = 0.0;
      for (int k = 0; k <= 200; ++k) largest = std::max(largest, std::fabs(exact.at(c.tEnd * k / 200)));
      for (int k = 0; k <= 200; ++k) {
        const double t = c.tEnd * k / 200, y = exact.at(t);
        EXPECT_NEAR(responseAt(e, t), y, 1e-12 * largest) << "t = " << t;
        EXPECT_NEAR(plot.plotSamples[static_cast<std::size_t>(k)], y, 6e-8 * std::fabs(y) + 1e-12 * largest);
      }
      EXPECT_EQ(plot.impulseWeight.has_value(), exact.hasImpulse);
      if (exact.hasImpulse) {
        EXPECT_NEAR(*plot.impulseWeight, exact.impulse, 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// The terms of the slow RC under a unit step from v(0) = 0, exactly
// 1 - e^(-0.04 t), as they print.
// The zero-state term lines of a circuit, sorted; empty when it does not expand.
std::vector<std::string> zeroStateTerms(const Circuit& c) {
  Built b;
  ResponseExpansion e;
  if (!build(c, b) || expandResponse(b.run, c.input.record(), ResponseKind::ZeroState, e) != ResponseStatus::Ok)
    return {};
  std::vector<std::string> got;
  for (const Record& r : termRecords(e)) got.push_back(r.text);
  return sorted(got);
}

TEST(TransientExact, ClosePolesPrintTheirOwnTerms) {
  Circuit c{"slow RC step", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 0.025f, 0.0f}}, 3, 1, {2, 1.0},
            {}, {}, {}, {}, 1.0, 1};
  EXPECT_EQ(zeroStateTerms(c), sorted({" --> -1.00     * EXP ( -.400E-01 * t ) ", " -->  1.00    "}));
}

// Two equal RC sections with a unity buffer: a double pole of the circuit
// itself, which the root finder returns as two roots a little apart. Under a
// unit step the output is exactly 1 - e^(-10 t) - 10 t e^(-10 t).
TEST(TransientExact, ACircuitsOwnDoublePolePrintsAsOne) {
  Circuit c{"buffered RC sections",
            {{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"CAP", 2, 0, 0.1f, 0.0f}, {"VVS", 3, 0, 1.0f, 0.0f, 3},
             {"RES", 3, 4, 1.0f}, {"CAP", 4, 0, 0.1f, 0.0f}},
            6, 1, {2, 1.0}, {}, {}, {}, {}, 1.0, 1};
  EXPECT_EQ(zeroStateTerms(c), sorted({" --> -10.0     * t * EXP ( -10.0     * t )",
                                 " --> -1.00     * EXP ( -10.0     * t ) ", " -->  1.00    "}));
}

// Integrators under a step or a ramp, and two resonant tanks at their own
// frequency: poles of multiplicity three and four. The printed terms have no
// layout for them; the plot draws them, and each sample is the response
// worked out by hand from the circuit.
TEST(TransientExact, PolesBeyondDoubleArePlotted) {
  struct Case {
    const char* name;
    std::vector<Dev> devices;
    int outputDevice;
    Signal input;
    int multiplicity;       // the highest, of the zero-state and the complete response
    int circuitMultiplicity;  // of the zero-input response
    double tEnd;
    double (*zeroState)(double t);
    double (*zeroInput)(double t);
  };
  // An ideal op amp integrator, R = 1 and C = 0.5 with v(0) = 0.25, under a
  // ramp of slope 1: the capacitor charges by i = u/R, so v = v(0) + t^2.
  const std::vector<Dev> integrator = {{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"IOA", 0, 2, 0, 0, 0, 3},
                                       {"CAP", 2, 3, 0.5f, 0.25f}};
  // Two of them in a chain, R = C = 1, v1(0) = 0.5 and v2(0) = 0.25: the
  // first output is -v1, so v2 = v2(0) - integral of v1.
  const std::vector<Dev> chain = {{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"IOA", 0, 2, 0, 0, 0, 3},
                                  {"CAP", 2, 3, 1.0f, 0.5f}, {"RES", 3, 4, 1.0f}, {"IOA", 0, 4, 0, 0, 0, 5},
                                  {"CAP", 4, 5, 1.0f, 0.25f}};
  const std::vector<Case> cases = {
      {"ramp into an integrator", integrator, 4, {3, 1.0}, 3, 1, 2.0, [](double t) { return t * t; },
       [](double) { return 0.25; }},
      // A ramp of slope 3 into the chain: v1 = 0.5 + 1.5 t^2, v2 = 0.25 - 0.5 t - t^3/2.
      {"ramp into two integrators", chain, 7, {3, 3.0}, 4, 2, 3.0, [](double t) { return -t * t * t / 2.0; },
       [](double t) { return 0.25 - 0.5 * t; }},
      // A step of 2 into the chain: v1 = 0.5 + 2 t, v2 = 0.25 - 0.5 t - t^2.
      {"step into two integrators", chain, 7, {2, 2.0}, 3, 2, 3.0, [](double t) { return -t * t; },
       [](double t) { return 0.25 - 0.5 * t; }},
      // A current source ramp of slope 1 into C = 0.5 from v(0) = 0.25: v = v(0) + t^2.
      {"ramp current into a capacitor", {{"CS", 0, 1}, {"CAP", 1, 0, 0.5f, 0.25f}}, 2, {3, 1.0}, 3, 1, 2.0,
       [](double t) { return t * t; }, [](double) { return 0.25; }},
      // Two LC tanks (L = C = 1) behind a unity buffer under cos t: s / (s^2 + 1)^3,
      // that is (t sin t - t^2 cos t) / 8; at rest, so the zero-input response is 0.
      {"cosine into two tanks at their frequency",
       {{"VS", 1, 0}, {"IND", 1, 2, 1.0f, 0.0f}, {"CAP", 2, 0, 1.0f, 0.0f}, {"VVS", 3, 0, 1.0f, 0.0f, 3},
        {"IND", 3, 4, 1.0f, 0.0f}, {"CAP", 4, 0, 1.0f, 0.0f}},
       6, {4, 1.0, 1.0, 0.0}, 3, 2, 20.0, [](double t) { return t * (std::sin(t) - t * std::cos(t)) / 8.0; },
       [](double) { return 0.0; }},
  };
  for (const Case& c : cases) {
    const Circuit circuit{c.name, c.devices, c.outputDevice, 1, c.input, {}, {}, {}, {}, c.tEnd, 1};
    Built b;
    ASSERT_TRUE(build(circuit, b)) << c.name;
    for (ResponseKind kind : kKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + static_cast<char>(kind));
      ResponseExpansion e;
      ASSERT_EQ(expandResponse(b.run, c.input.record(), kind, e), ResponseStatus::Ok);
      EXPECT_EQ(highestMultiplicity(e.poles), kind == ResponseKind::ZeroInput ? c.circuitMultiplicity : c.multiplicity);
      TimePlotData plot;
      ASSERT_EQ(sampleResponse(e, {200, c.tEnd}, plot, [](int) {}), TimeStatus::Ok);
      auto exact = [&](double t) {
        return (kind == ResponseKind::ZeroInput ? 0.0 : c.zeroState(t)) +
               (kind == ResponseKind::ZeroState ? 0.0 : c.zeroInput(t));
      };
      double largest = 0.0;
      for (int k = 0; k <= 200; ++k) largest = std::max(largest, std::fabs(exact(c.tEnd * k / 200)));
      for (int k = 0; k <= 200; ++k) {
        const double t = c.tEnd * k / 200;
        EXPECT_NEAR(responseAt(e, t), exact(t), 1e-12 * largest) << "t = " << t;
        EXPECT_NEAR(plot.plotSamples[static_cast<std::size_t>(k)], exact(t), 6e-8 * std::fabs(exact(t)) + 1e-12 * largest);
      }
    }
  }
}

}  // namespace
}  // namespace zarb
