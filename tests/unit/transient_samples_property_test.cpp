// The plotted samples against the closed form, on random state models.
//
// Each model is built from chosen modes: A = T L T^-1 with L block diagonal
// (real poles, and 2 x 2 blocks [s w; -w s] for complex pairs, s = 0 for
// undamped ones, and now and then a pole at the origin, two of them, or a
// chain of two integrators [0 1; 0 0]) and T a random well-conditioned matrix.
// The closed form is then computed here from those modes alone: z = V^-1 x
// with V = T times the blocks' eigenvectors, each mode z' = p z + beta u
// solved exactly for the input, the chain by integrating the input twice,
// y = c V z + d u. Nothing of the program's polynomials, roots or residues is
// used. A step or a ramp into the poles at the origin makes poles of
// multiplicity three and four, which the plot draws like any other.
#include <gtest/gtest.h>

#include "typed_values.h"

#include <cmath>
#include <numbers>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

using C = std::complex<double>;
using Matrix = std::vector<std::vector<C>>;
constexpr double kPi = 3.14159265358979323846;

Matrix inverse(Matrix a) {
  const std::size_t n = a.size();
  Matrix inv(n, std::vector<C>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    std::swap(a[col], a[pivot]);
    std::swap(inv[col], inv[pivot]);
    const C scale = a[col][col];
    for (std::size_t j = 0; j < n; ++j) {
      a[col][j] /= scale;
      inv[col][j] /= scale;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const C f = a[r][col];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[col][j];
        inv[r][j] -= f * inv[col][j];
      }
    }
  }
  return inv;
}

struct Input {
  int kind;  // 1 impulse, 2 step, 3 ramp, 4 cosine
  double p1, omega, phaseDeg;  // as typed: the decimals of the record's values
  InputFunction record;
  // The cosine's transform (n0 + n1 s) / (s^2 + w^2), in double precision.
  double n0() const { return -p1 * omega * std::sin(phaseDeg * std::numbers::pi / 180.0); }
  double n1() const { return p1 * std::cos(phaseDeg * std::numbers::pi / 180.0); }
};

// The exact solution of z' = p z + beta u(t) from z(0) = z0; an impulse
// enters at t = 0, so z(0+) = z0 + beta.
C mode(C p, C z0, C beta, const Input& u, bool driven, double t) {
  const C ept = std::exp(p * t);
  C z = ept * z0;
  if (!driven) return z;
  // integral from 0 to t of e^(p (t - tau)) e^(q tau) tau^k / k!, k = 0 or 1
  auto conv = [&](C q, int k) -> C {
    const C d = q - p;
    if (std::abs(d * t) < 1e-3) {  // a series where q and p (nearly) coincide
      C sum = 0.0, term = std::pow(t, k + 1) / (k == 0 ? 1.0 : 2.0);
      for (int j = 0; j < 30; ++j) {
        sum += term;
        term *= d * t / static_cast<double>(j + k + 2);
      }
      return ept * sum;
    }
    const C eqt = std::exp(q * t);
    if (k == 0) return (eqt - ept) / d;
    return (t * eqt) / d - (eqt - ept) / (d * d);
  };
  switch (u.kind) {
    case 1: return z + beta * ept;
    case 2: return z + beta * u.p1 * conv(0.0, 0);
    case 3: return z + beta * u.p1 * conv(0.0, 1);
    default: break;
  }
  // The input (n0 + n1 s) / (s^2 + w^2), that is n1 cos(w t) + (n0 / w) sin(w t).
  const double n0 = u.n0(), n1 = u.n1(), w = u.omega;
  const C jw(0.0, w);
  const C a = 0.5 * C(n1, -n0 / w);  // coefficient of e^(j w t)
  return z + beta * (a * conv(jw, 0) + std::conj(a) * conv(-jw, 0));
}

// The first and second integrals of the input from 0 to t; an impulse
// enters at t = 0, so its first integral is 1 from t = 0+ on.
std::pair<double, double> inputIntegrals(const Input& u, double t) {
  switch (u.kind) {
    case 1: return {1.0, t};
    case 2: return {u.p1 * t, u.p1 * t * t / 2.0};
    case 3: return {u.p1 * t * t / 2.0, u.p1 * t * t * t / 6.0};
    default: break;
  }
  // n1 cos(w t) + (n0 / w) sin(w t), as in mode().
  const double n0 = u.n0(), n1 = u.n1(), w = u.omega;
  const double c = std::cos(w * t), sn = std::sin(w * t);
  return {n1 * sn / w + n0 * (1.0 - c) / (w * w), n1 * (1.0 - c) / (w * w) + n0 * (t - sn / w) / (w * w)};
}

// The chain z1' = z2 + beta1 u, z2' = beta2 u from z(0) = (z1, z2).
std::pair<C, C> integratorChain(C z1, C z2, C beta1, C beta2, const Input& u, bool driven, double t) {
  const auto [once, twice] = driven ? inputIntegrals(u, t) : std::pair<double, double>{0.0, 0.0};
  return {z1 + z2 * t + beta1 * once + beta2 * twice, z2 + beta2 * once};
}

// What sits at the origin of the model's first modes.
enum class Origin { None, Pole, TwoPoles, Integrators };

struct RandomCase {
  StateModel model;
  ReactiveAnalysis analysis;
  std::vector<C> poles;
  Matrix v, vInv;
  int zeros = 0;          // leading modes at the origin
  bool chain = false;     // modes 1 and 2 are the integrator chain
};

RandomCase randomModel(std::mt19937& rng, int order, Origin origin) {
  const bool marginal = origin != Origin::None;
  const bool two = (origin == Origin::TwoPoles || origin == Origin::Integrators) && order >= 2;
  std::uniform_real_distribution<double> unit(-1.0, 1.0), decay(0.2, 3.0), freq(0.5, 4.0);
  RandomCase rc;
  const auto n = static_cast<std::size_t>(order);
  Matrix blocks(n, std::vector<C>(n, 0.0)), eig(n, std::vector<C>(n, 0.0));
  std::size_t i = 0;
  // Poles kept apart, so that the expansion's terms are well conditioned.
  double nextReal = -decay(rng);
  if (two) {  // two poles at the origin, diagonal or as a chain
    rc.poles = {0.0, 0.0};
    rc.chain = origin == Origin::Integrators;
    if (rc.chain) blocks[0][1] = 1.0;
    eig[0][0] = eig[1][1] = 1.0;
    i = 2;
  }
  while (i < n) {
    const bool pair = i + 1 < n && unit(rng) > -0.2;
    if (pair) {
      const double s = marginal && i == 0 ? 0.0 : -decay(rng) * 0.5;
      const double w = freq(rng) + static_cast<double>(i);
      blocks[i][i] = blocks[i + 1][i + 1] = s;
      blocks[i][i + 1] = w;
      blocks[i + 1][i] = -w;
      // [s w; -w s] (1, j) = (s + j w) (1, j)
      eig[i][i] = 1.0;
      eig[i + 1][i] = C(0.0, 1.0);
      eig[i][i + 1] = 1.0;
      eig[i + 1][i + 1] = C(0.0, -1.0);
      rc.poles.push_back(C(s, w));
      rc.poles.push_back(C(s, -w));
      i += 2;
    } else {
      const double p = marginal && i == 0 ? 0.0 : nextReal;
      nextReal -= 0.5 + decay(rng);
      blocks[i][i] = p;
      eig[i][i] = 1.0;
      rc.poles.push_back(p);
      i += 1;
    }
  }
  Matrix t(n, std::vector<C>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) t[r][c] = (r == c ? 1.0 : 0.0) + 0.3 * unit(rng);
  // A pole at the origin is exact, as a circuit's is (an integrator): with
  // T e1 = e1 the first column of A is 0, and it is set so below, rounding
  // and all. Otherwise det(A) would be a rounding residue, a pole a hair's
  // breadth from the origin, which an exact expansion keeps apart from a
  // step's pole there. Two poles there keep T e2 = e2 too: the second column
  // of A is 0, or e1 for the chain.
  rc.zeros = rc.poles[0] == 0.0 ? (two ? 2 : 1) : 0;
  const auto zeros = static_cast<std::size_t>(rc.zeros);
  for (std::size_t c = 0; c < zeros; ++c)
    for (std::size_t r = 0; r < n; ++r) t[r][c] = r == c ? 1.0 : 0.0;
  const Matrix tInv = inverse(t);
  StateModel& m = rc.model;
  m.order = order;
  rc.v.assign(n, std::vector<C>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) {
      C a = 0.0;
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) a += t[r][k] * blocks[k][l] * tInv[l][c];
      m.a[r + 1][c + 1] = c >= zeros ? a.real() : c == 1 && r == 0 && rc.chain ? 1.0 : 0.0;
      for (std::size_t k = 0; k < n; ++k) rc.v[r][c] += t[r][k] * eig[k][c];
    }
  rc.vInv = inverse(rc.v);
  for (std::size_t k = 1; k <= n; ++k) {
    m.x0[k] = unit(rng);
    m.b[k] = unit(rng);
    m.c[k] = unit(rng);
  }
  m.d = unit(rng) > 0.0 ? unit(rng) : 0.0;
  EXPECT_TRUE(analyseStateModel(m, rc.analysis));
  return rc;
}

Input randomInput(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<double> size(0.5, 3.0), w(0.3, 6.0), phase(-180.0, 180.0);
  Input u{kind, size(rng), 0.0, 0.0, {}};
  switch (kind) {
    case 1: setUnitImpulse(u.record); break;
    case 4:
      u.omega = w(rng);
      u.phaseDeg = phase(rng);
      setCosineInput(u.record, static_cast<float>(u.p1), static_cast<float>(u.omega), static_cast<float>(u.phaseDeg));
      u.omega = test::typedDouble(u.record.inputParam2);
      u.phaseDeg = test::typedDouble(u.record.inputParam3);
      break;
    default: setPowerInput(u.record, static_cast<std::int16_t>(kind), static_cast<float>(u.p1)); break;
  }
  u.p1 = test::typedDouble(u.record.inputParam1);
  return u;
}

// The multiplicity of the pole at the origin in the expansion (0 without one).
int originMultiplicity(const PoleList& poles) {
  for (int k = 1; k <= poles.count; k += multiplicity(poles, k))
    if (poles.pole[k].re == 0.0 && poles.pole[k].im == 0.0) return multiplicity(poles, k);
  return 0;
}

// Stable and marginally stable models of orders 1 to 9, every input kind and
// every response: each sample within 1e-9 of the response's largest value.
// Two poles at the origin (apart or as a chain of integrators) under a step or
// a ramp give poles of multiplicity three and four, sampled like the rest.
TEST(TransientSamplesProperty, EverySampleIsTheClosedForm) {
  std::mt19937 rng(20261220);
  constexpr ResponseKind kKinds[] = {ResponseKind::ZeroInput, ResponseKind::ZeroState, ResponseKind::Complete};
  int checked = 0, beyondDouble = 0;
  for (int trial = 0; trial < 84; ++trial) {
    const bool early = trial < 60;
    const int order = early ? 1 + trial % 9 : 2 + trial % 8;
    const Origin origin = early ? (trial % 3 == 2 ? Origin::Pole : Origin::None)
                                : (trial % 2 == 0 ? Origin::Integrators : Origin::TwoPoles);
    RandomCase rc = randomModel(rng, order, origin);
    const StateModel& m = rc.model;
    const auto n = static_cast<std::size_t>(order);
    for (int kind = 1; kind <= 4; ++kind) {
      const Input u = randomInput(rng, kind);
      for (ResponseKind response : kKinds) {
        SCOPED_TRACE("trial " + std::to_string(trial) + ", order " + std::to_string(order) + ", input " +
                     std::to_string(kind) + ", response " + static_cast<char>(response));
        ResponseExpansion e;
        ASSERT_EQ(expandResponse(rc.analysis, u.record, response, e), ResponseStatus::Ok);
        const bool driven = response != ResponseKind::ZeroInput;
        // The poles at the origin: the model's and the step's or the ramp's.
        const int atOrigin = rc.zeros + (driven && (kind == 2 || kind == 3) ? kind - 1 : 0);
        EXPECT_EQ(originMultiplicity(e.poles), atOrigin);
        if (atOrigin >= 3) ++beyondDouble;
        std::vector<C> z0(n), beta(n), gamma(n);
        for (std::size_t i = 0; i < n; ++i)
          for (std::size_t j = 0; j < n; ++j) {
            z0[i] += rc.vInv[i][j] * (response == ResponseKind::ZeroState ? 0.0 : m.x0[j + 1]);
            beta[i] += rc.vInv[i][j] * m.b[j + 1];
            gamma[i] += m.c[j + 1] * rc.v[j][i];
          }
        const double tEnd = 8.0;
        std::vector<double> exact(201);
        double largest = 0.0;
        for (int k = 0; k <= 200; ++k) {
          const double t = tEnd * k / 200;
          C y = 0.0;
          std::size_t first = 0;
          if (rc.chain) {
            const auto [z1, z2] = integratorChain(z0[0], z0[1], beta[0], beta[1], u, driven, t);
            y += gamma[0] * z1 + gamma[1] * z2;
            first = 2;
          }
          for (std::size_t i = first; i < n; ++i) y += gamma[i] * mode(rc.poles[i], z0[i], beta[i], u, driven, t);
          double value = y.real();
          if (driven && kind == 2) value += m.d * u.p1;
          if (driven && kind == 3) value += m.d * u.p1 * t;
          if (driven && kind == 4)
            value += m.d * (u.n1() * std::cos(u.omega * t) + u.n0() / u.omega * std::sin(u.omega * t));
          exact[static_cast<std::size_t>(k)] = value;
          largest = std::max(largest, std::fabs(value));
        }
        TimePlotData plot;
        ASSERT_EQ(sampleResponse(e, {200, tEnd}, plot, [](int) {}), TimeStatus::Ok);
        for (int k = 0; k <= 200; ++k) {
          const double t = tEnd * k / 200, y = exact[static_cast<std::size_t>(k)];
          EXPECT_NEAR(responseAt(e, t), y, 1e-9 * largest) << "t = " << t;
          EXPECT_NEAR(plot.plotSamples[static_cast<std::size_t>(k)], y, 6e-8 * std::fabs(y) + 1e-9 * largest);
        }
        // The impulse of an impulse input reaches the output through d alone.
        EXPECT_EQ(plot.impulseWeight.has_value(), driven && kind == 1 && m.d != 0.0);
        if (plot.impulseWeight) {
          EXPECT_NEAR(*plot.impulseWeight, m.d, 1e-12);
        }
        ++checked;
      }
    }
  }
  RecordProperty("responses", std::to_string(checked) + " checked, " + std::to_string(beyondDouble) +
                                  " with a pole of multiplicity three or four");
  EXPECT_GT(checked, 600);
  EXPECT_GT(beyondDouble, 40);  // the triple and fourfold poles were reached
}

}  // namespace
}  // namespace zarb
