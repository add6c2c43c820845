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
// Plotted samples: the exact response is the same expansion evaluated at the
// sample times. Forward Euler is bounded in the modes of the program's state
// matrix (n <= 2 here, distinct eigenvalues): with z = V^-1 x each mode obeys
// z' = lambda z + beta u and Euler acts on it alone, so its error obeys
// e(n+1) = (1 + h lambda) e(n) + tau(n) exactly, tau(n) being the local error
// z(t+h) - z(t) - h (lambda z(t) + beta u(t)) of the exact modal solution. Hence
// |e(n)| <= E(n) with E(n+1) = |1 + h lambda| E(n) + |tau(n)|, and the sample
// error is at most sum |gamma_i| E_i(n) (gamma = c V), plus the rounding of the
// samples to single precision. The modal exact solution is also checked
// against the hand expansion, which checks the state model itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reactive/reactive_model.h"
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
    const double a = 1.0 / (double(1000.0f) * double(2.2e-4f));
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
    const double r = 2.0, l = 1.0, c = double(0.2f), i0 = 0.5, v0 = 1.0;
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
    const double a = 1.0 / (double(1000.0f) * double(0.025f));
    list.push_back({"slow RC step", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 0.025f, 0.5f}}, 3, 1,
                    {2, 1.0}, {a, 1.0}, realRoot(-a), {a}, {0.5}, 50.0, 1});
  }
  {  // Series RLC, R = 2, L = 1, 1/(LC) = 1.0001: poles -1 +- j0.01, whose
    // conjugates lie 0.02 apart. Step of 1, v(0) = 1; the capacitor voltage.
    const double r = 2.0, l = 1.0, c = double(0.99990001f), v0 = 1.0;
    list.push_back({"RLC with a small imaginary part, step",
                    {{"VS", 1, 0}, {"RES", 1, 2, 2.0f}, {"IND", 2, 3, 1.0f, 0.0f}, {"CAP", 3, 0, 0.99990001f, 1.0f}}, 4,
                    1, {2, 1.0}, {1.0 / (l * c), r / l, 1.0}, quadraticRoots(r / l, 1.0 / (l * c)), {1.0 / (l * c)},
                    {v0 * r / l, v0}, 5.0, 2});
  }
  {  // A current source into R = 10 parallel to L = 2 with i(0) = 0.3; the
    // inductor current: i' = (R/L)(u - i), Nh = R/L, Ni = i0.
    list.push_back({"RL current, step",
                    {{"CS", 0, 1}, {"RES", 1, 0, 10.0f}, {"IND", 1, 0, 2.0f, 0.3f}}, 3, 2, {2, 1.0}, {5.0, 1.0},
                    realRoot(-5.0), {5.0}, {double(0.3f)}, 1.0, 1});
  }
  return list;
}

struct Built {
  DeviceList list;
  ReactiveNetwork net;
  TransientRun run;
};

bool build(const Circuit& c, Built& b) {
  b.list = test::makeList(c.devices, false);
  b.list.output = {static_cast<std::int16_t>(c.outputDevice), static_cast<std::int16_t>(c.outputKind)};
  ReactiveReport report;
  if (!buildReactiveModel(b.list, Program::TR, b.net, report) ||
      !analyseReactive(b.net, b.list.output, Program::TR, b.run.analysis, report))
    return false;
  b.run.model = b.run.analysis.model;
  b.run.tf = b.run.analysis.tf;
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

// The modes of a state matrix of order 1 or 2 with distinct eigenvalues.
struct Modes {
  int n = 0;
  C lambda[2];
  C v[2][2];     // columns are eigenvectors
  C vInv[2][2];
};

Modes modesOf(const StateModel& m) {
  Modes md;
  md.n = m.order;
  if (md.n == 1) {
    md.lambda[0] = m.a[1][1];
    md.v[0][0] = md.vInv[0][0] = 1.0;
    return md;
  }
  const double a11 = m.a[1][1], a12 = m.a[1][2], a21 = m.a[2][1], a22 = m.a[2][2];
  const C half = (a11 + a22) / 2.0;
  const C disc = std::sqrt(C(half.real() * half.real() - (a11 * a22 - a12 * a21), 0.0));
  md.lambda[0] = half + disc;
  md.lambda[1] = half - disc;
  for (int i = 0; i < 2; ++i) {
    const C l = md.lambda[i];
    C x, y;
    if (a12 != 0.0) {
      x = a12;
      y = l - a11;
    } else if (a21 != 0.0) {
      x = l - a22;
      y = a21;
    } else {
      x = std::abs(l - a11) < std::abs(l - a22) ? 1.0 : 0.0;
      y = 1.0 - x;
    }
    md.v[0][i] = x;
    md.v[1][i] = y;
  }
  const C det = md.v[0][0] * md.v[1][1] - md.v[0][1] * md.v[1][0];
  md.vInv[0][0] = md.v[1][1] / det;
  md.vInv[0][1] = -md.v[0][1] / det;
  md.vInv[1][0] = -md.v[1][0] / det;
  md.vInv[1][1] = md.v[0][0] / det;
  return md;
}

// The exact solution of z' = lambda z + beta u from z(0) = z0 (an impulse
// enters just after t = 0: z(0) is the value before it).
C modeAt(C lambda, C z0, C beta, const Signal& u, bool driven, double t) {
  C z = std::exp(lambda * t) * z0;
  if (!driven || t == 0.0) return z;
  const C lt = lambda * t;
  const bool small = std::abs(lt) < 1e-4;
  switch (u.kind) {
    case 1: return z + beta * std::exp(lt);
    case 2: return z + beta * u.p1 * (small ? t * (1.0 + lt / 2.0 + lt * lt / 6.0) : (std::exp(lt) - 1.0) / lambda);
    case 3:
      return z + beta * u.p1 *
                     (small ? t * t * (0.5 + lt / 6.0 + lt * lt / 24.0)
                            : (std::exp(lt) - 1.0 - lt) / (lambda * lambda));
    default: break;
  }
  // A cos(w t + phi) = (A/2)(e^{j phi} e^{j w t} + e^{-j phi} e^{-j w t}).
  auto g = [&](C mu) {
    return std::abs(mu - lambda) < 1e-12 ? t * std::exp(lt) : (std::exp(mu * t) - std::exp(lt)) / (mu - lambda);
  };
  const double phi = u.phaseDeg * kPi / 180.0;
  const C jw(0.0, u.omega);
  return z + beta * (u.p1 / 2.0) * (std::exp(C(0.0, phi)) * g(jw) + std::exp(C(0.0, -phi)) * g(-jw));
}

TEST(TransientExact, PlottedSamplesWithinTheForwardEulerBound) {
  for (const Circuit& c : circuits()) {
    Built b;
    ASSERT_TRUE(build(c, b)) << c.name;
    const StateModel& model = b.run.model;
    const Modes md = modesOf(model);
    for (ResponseKind kind : kKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + static_cast<char>(kind));
      const bool driven = kind != ResponseKind::ZeroInput;
      const bool impulse = driven && c.input.kind == 1;
      const TimeRun run{200, c.iterationCount, c.tEnd};
      TimePlotData plot;
      int counted = 0;
      ASSERT_EQ(integrateResponse(model, c.input.record(), kind, run, plot, [&](int k) { counted = k; }),
                TimeStatus::Ok);
      EXPECT_EQ(counted, 201);
      const ExactExpansion exact = exactResponse(c, kind);

      // Modal coordinates of the initial state and the input vector.
      C z0[2], beta[2], gamma[2];
      for (int i = 0; i < md.n; ++i) {
        z0[i] = beta[i] = gamma[i] = 0.0;
        for (int j = 0; j < md.n; ++j) {
          const double x0 = kind == ResponseKind::ZeroState ? 0.0 : model.x0[j + 1];
          z0[i] += md.vInv[i][j] * x0;
          beta[i] += md.vInv[i][j] * model.b[j + 1];
          gamma[i] += model.c[j + 1] * md.v[j][i];
        }
      }
      const double h = run.step();
      const int m = run.stepsPerPoint();
      double bound[2] = {0.0, 0.0};
      double worstError = 0.0, worstBound = 0.0;
      for (int step = 0; step <= run.pointCount * m; ++step) {
        const double t = step * h;
        if (step % m == 0) {
          const int k = step / m;
          const bool atImpulse = impulse && k == 0;  // the pulse itself is in the sample at t = 0
          C modal = 0.0;
          for (int i = 0; i < md.n; ++i) modal += gamma[i] * modeAt(md.lambda[i], z0[i], beta[i], c.input, driven, t);
          const double yExact = modal.real() + (driven && !impulse ? model.d * c.input.at(t) : 0.0);
          if (!atImpulse) {
            // The state model agrees with the hand expansion of the circuit.
            EXPECT_NEAR(yExact, exact.at(t), 1e-9 * (1.0 + std::fabs(yExact))) << "t = " << t;
            double allowed = 1.2e-7 * std::fabs(yExact) + 1e-12;
            for (int i = 0; i < md.n; ++i) allowed += std::abs(gamma[i]) * bound[i];
            const double error = std::fabs(static_cast<double>(plot.plotSamples[static_cast<std::size_t>(k)]) - yExact);
            EXPECT_LE(error, allowed) << "sample " << k + 1 << " t = " << t;
            worstError = std::max(worstError, error);
            worstBound = std::max(worstBound, allowed);
          }
        }
        // The local error of this step in every mode.
        const double u = !driven ? 0.0 : impulse ? (step == 0 ? 1.0 / h : 0.0) : c.input.at(t);
        for (int i = 0; i < md.n; ++i) {
          const C now = modeAt(md.lambda[i], z0[i], beta[i], c.input, driven, t);
          const C next = modeAt(md.lambda[i], z0[i], beta[i], c.input, driven, t + h);
          const C tau = next - now - h * (md.lambda[i] * now + beta[i] * u);
          bound[i] = std::abs(1.0 + h * md.lambda[i]) * bound[i] + std::abs(tau);
        }
      }
      RecordProperty(std::string(c.name) + " " + static_cast<char>(kind),
                     std::to_string(worstError) + " of " + std::to_string(worstBound));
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

}  // namespace
}  // namespace zarb
