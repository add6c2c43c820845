// The plotted samples against the closed form, on random state models.
//
// Each model is built from chosen modes: A = T L T^-1 with L block diagonal
// (real poles, and 2 x 2 blocks [s w; -w s] for complex pairs, s = 0 for
// undamped ones, and now and then a pole at the origin) and T a random
// well-conditioned matrix. The closed form is then computed here from those
// modes alone: z = V^-1 x with V = T times the blocks' eigenvectors, each
// mode z' = p z + beta u solved exactly for the input, y = c V z + d u. Nothing
// of the program's polynomials, roots or residues is used.
#include <gtest/gtest.h>

#include <cmath>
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
  double p1, omega, phaseDeg;
  InputFunction record;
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
  // The input as the record holds it: (n0 + n1 s) / (s^2 + w^2), that is
  // n1 cos(w t) + (n0 / w) sin(w t).
  const double n0 = u.record.inputNumerator[0], n1 = u.record.inputNumerator[1], w = u.omega;
  const C jw(0.0, w);
  const C a = 0.5 * C(n1, -n0 / w);  // coefficient of e^(j w t)
  return z + beta * (a * conv(jw, 0) + std::conj(a) * conv(-jw, 0));
}

struct RandomCase {
  TransientRun run;
  std::vector<C> poles;
  Matrix v, vInv;
  std::string name;
};

RandomCase randomModel(std::mt19937& rng, int order, bool marginal) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), decay(0.2, 3.0), freq(0.5, 4.0);
  RandomCase rc;
  const auto n = static_cast<std::size_t>(order);
  Matrix blocks(n, std::vector<C>(n, 0.0)), eig(n, std::vector<C>(n, 0.0));
  std::size_t i = 0;
  // Poles kept apart, so that the expansion's terms are well conditioned.
  double nextReal = -decay(rng);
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
  // step's pole there.
  const bool origin = rc.poles[0] == 0.0;
  if (origin)
    for (std::size_t r = 0; r < n; ++r) t[r][0] = r == 0 ? 1.0 : 0.0;
  const Matrix tInv = inverse(t);
  StateModel& m = rc.run.model;
  m.order = order;
  rc.v.assign(n, std::vector<C>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) {
      C a = 0.0;
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) a += t[r][k] * blocks[k][l] * tInv[l][c];
      m.a[r + 1][c + 1] = origin && c == 0 ? 0.0 : a.real();
      for (std::size_t k = 0; k < n; ++k) rc.v[r][c] += t[r][k] * eig[k][c];
    }
  rc.vInv = inverse(rc.v);
  for (std::size_t k = 1; k <= n; ++k) {
    m.x0[k] = unit(rng);
    m.b[k] = unit(rng);
    m.c[k] = unit(rng);
  }
  m.d = unit(rng) > 0.0 ? unit(rng) : 0.0;
  EXPECT_TRUE(analyseStateModel(m, rc.run.analysis));
  rc.run.tf = rc.run.analysis.tf;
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
      u.omega = u.record.inputParam2;
      break;
    default: setPowerInput(u.record, static_cast<std::int16_t>(kind), static_cast<float>(u.p1)); break;
  }
  u.p1 = u.record.inputParam1;
  return u;
}

// Stable and marginally stable models of orders 1 to 9, every input kind and
// every response: each sample within 1e-9 of the response's largest value.
TEST(TransientSamplesProperty, EverySampleIsTheClosedForm) {
  std::mt19937 rng(20261220);
  constexpr ResponseKind kKinds[] = {ResponseKind::ZeroInput, ResponseKind::ZeroState, ResponseKind::Complete};
  int checked = 0, refused = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int order = 1 + trial % 9;
    const bool marginal = trial % 3 == 2;
    RandomCase rc = randomModel(rng, order, marginal);
    const StateModel& m = rc.run.model;
    const auto n = static_cast<std::size_t>(order);
    for (int kind = 1; kind <= 4; ++kind) {
      const Input u = randomInput(rng, kind);
      for (ResponseKind response : kKinds) {
        SCOPED_TRACE("trial " + std::to_string(trial) + ", order " + std::to_string(order) + ", input " +
                     std::to_string(kind) + ", response " + static_cast<char>(response));
        ResponseExpansion e;
        const ResponseStatus status = expandResponse(rc.run, u.record, response, e);
        // A ramp into a pole at the origin is a triple pole, which the expansion
        // does not hold; it says so instead of plotting.
        const bool triple = marginal && kind == 3 && response != ResponseKind::ZeroInput && rc.poles[0] == 0.0;
        if (triple) {
          EXPECT_EQ(status, ResponseStatus::MoreThanDoublePole);
          ++refused;
          continue;
        }
        ASSERT_EQ(status, ResponseStatus::Ok);
        const bool driven = response != ResponseKind::ZeroInput;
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
          for (std::size_t i = 0; i < n; ++i) y += gamma[i] * mode(rc.poles[i], z0[i], beta[i], u, driven, t);
          double value = y.real();
          if (driven && kind == 2) value += m.d * u.p1;
          if (driven && kind == 3) value += m.d * u.p1 * t;
          if (driven && kind == 4)
            value += m.d * (u.record.inputNumerator[1] * std::cos(u.omega * t) +
                            u.record.inputNumerator[0] / u.omega * std::sin(u.omega * t));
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
  RecordProperty("responses", std::to_string(checked) + " checked, " + std::to_string(refused) + " triple poles refused");
  EXPECT_GT(checked, 600);
}

}  // namespace
}  // namespace zarb
