#include "reactive/transfer_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <complex>

#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "reactive/gain_phase.h"
#include "tests/unit/reactive_circuit.h"

namespace zarb {
namespace {

using test::Dev;
using test::kCurrent;
using test::kVoltage;
using test::reactiveList;
using test::ReactiveRun;

using Long = long double;
using LongMatrix = std::vector<std::vector<Long>>;

// The plain recurrence, written again for the tests in long double (and in
// double for comparison): den and C adj(sI - A) v + s0 det(sI - A).
template <typename Real>
struct Plain {
  // Both hold n + 1 entries in ascending powers: entry k belongs to s^k.
  std::vector<Real> den, num;
};

// sizes: the recurrence on magnitudes (c_i = +trace / i), the size of the
// terms each coefficient sums.
template <typename Real>
Plain<Real> plainRecurrence(const StateModel& m, const StateVector& v, double s0, bool sizes = false) {
  const int n = m.order;
  using Mat = std::vector<std::vector<Real>>;
  // The working matrices count from 0, so reads of the model's a, c and v add 1 to the index.
  Mat a(n, std::vector<Real>(n)), w, mp(n, std::vector<Real>(n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) a[r][c] = static_cast<Real>(m.a[r + 1][c + 1]);
  Plain<Real> out{std::vector<Real>(n + 1), std::vector<Real>(n + 1)};
  out.den[n] = 1;
  for (int r = 0; r < n; ++r) mp[r][r] = 1;  // M_0
  // Computes C x v for one matrix of the recurrence, which is one numerator coefficient before the
  // s0 part is added.
  auto weigh = [&](const Mat& x) {
    Real sum = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) sum += static_cast<Real>(v[r + 1]) * static_cast<Real>(m.c[c + 1]) * x[c][r];
    return sum;
  };
  w = a;
  // At the top of step i, mp is M_(i-1) and w is A M_(i-1). The step takes c_i = -trace(w) / i and
  // then M_i = w + c_i I. For A = [[0, 1], [0, -2]], b = (0, 1), C = (1, 0): the trace is -2, so
  // c_1 = 2 and M_1 = [[2, 1], [0, 0]]; A M_1 is 0, so c_2 = 0. That gives den = s^2 + 2 s, and
  // num[0] = C M_1 b = 1.
  for (int i = 1; i <= n; ++i) {
    // Uses M_(i-1), so it has to come before mp is overwritten further down.
    out.num[n - i] = weigh(mp);
    Real t = 0;
    for (int r = 0; r < n; ++r) t += w[r][r];
    // With magnitudes as input the traces are not negative, and the plus sign keeps later sums
    // from cancelling. The result bounds the terms instead of being a coefficient.
    const Real ci = sizes ? t / static_cast<Real>(i) : -(t / static_cast<Real>(i));
    out.den[n - i] = ci;
    // The last coefficient needs no further matrix; M_n would be zero by the Cayley-Hamilton
    // theorem.
    if (i == n) break;
    mp = w;
    for (int r = 0; r < n; ++r) mp[r][r] += ci;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        Real sum = 0;
        for (int k = 0; k < n; ++k) sum += a[r][k] * mp[k][c];
        w[r][c] = sum;
      }
  }
  // Waits until den is complete, because s0 det(sI - A) touches each power. It also sets num[n] to
  // s0, as den[n] is 1 and num[n] was still 0.
  for (int k = 0; k <= n; ++k) out.num[k] += static_cast<Real>(s0) * out.den[k];
  return out;
}

// The size of the terms each coefficient of the plain recurrence sums:
// the recurrence on |A|, |C| and |v|.
Plain<Long> termSizes(const StateModel& m, const StateVector& v, double s0) {
  StateModel abs = m;
  // Entry 0 is unused, so the loop starts at 1.
  StateVector av{};
  for (int r = 1; r <= m.order; ++r) {
    abs.c[r] = std::fabs(m.c[r]);
    av[r] = std::fabs(v[r]);
    for (int c = 1; c <= m.order; ++c) abs.a[r][c] = std::fabs(m.a[r][c]);
  }
  // Passes s0 as 0 and adds its share below with |s0|, so that a negative s0 cannot reduce the
  // size.
  Plain<Long> p = plainRecurrence<Long>(abs, av, 0.0, true);
  for (int k = 0; k <= m.order; ++k) p.num[k] += std::fabs(static_cast<Long>(s0)) * std::fabs(p.den[k]);
  return p;
}

// Draws a model whose poles lie strictly in the left half plane. A diagonal entry is below 1 - n,
// and the other n - 1 entries of its row have magnitudes of at most 1. For n = 2 the centre is
// below -1 and the radius at most 1, so the disc ends left of 0. The generator is passed by
// reference, so successive calls give different models.
StateModel randomStable(std::mt19937& gen, int n) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  StateModel m;
  m.order = n;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) m.a[r][c] = u(gen);
    m.a[r][r] -= n;  // every Gershgorin disc in the left half plane
    m.b[r] = u(gen);
    m.c[r] = u(gen);
    m.x0[r] = u(gen);
  }
  m.d = u(gen);
  return m;
}

TEST(TransferFunction, ExactEqualsTheLongDoubleRecurrenceUpToItsRounding) {
  std::mt19937 gen(20261220);
  for (int n = 2; n <= 10; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE("order " + std::to_string(n) + " trial " + std::to_string(trial));
      const StateModel m = randomStable(gen, n);
      TransferFunction tf;
      RunReport report;
      ASSERT_TRUE(computeTransferFunction(m, tf, report));
      const Plain<Long> ref = plainRecurrence<Long>(m, m.b, m.d);
      const Plain<Long> size = termSizes(m, m.b, m.d);
      EXPECT_EQ(tf.den[n], 1.0);
      EXPECT_EQ(tf.num[n], m.d);
      for (int k = 0; k <= n; ++k) {
        EXPECT_NEAR(tf.den[k], static_cast<double>(ref.den[k]), 1e-13 * static_cast<double>(size.den[k])) << k;
        EXPECT_NEAR(tf.num[k], static_cast<double>(ref.num[k]), 1e-13 * static_cast<double>(size.num[k])) << k;
      }
      for (int k = n + 1; k < kPolynomialSize; ++k) EXPECT_EQ(tf.den[k], 0.0);
      // The zero-input numerator from the same terms.
      const Polynomial zi = rounded(stateNumerator(m, m.x0, 0.0));
      const Plain<Long> refZi = plainRecurrence<Long>(m, m.x0, 0.0);
      const Plain<Long> sizeZi = termSizes(m, m.x0, 0.0);
      for (int k = 0; k <= n; ++k)
        EXPECT_NEAR(zi[k], static_cast<double>(refZi.num[k]), 1e-13 * static_cast<double>(sizeZi.num[k])) << k;
    }
  }
}

// A cascade of n buffered first-order sections with time constants from
// 1e-6 s to 1 s: H(s) = prod lambda_i / (s + lambda_i). The exact
// coefficients are the products, computed in long double without
// cancellation.
TEST(TransferFunction, ExactKeepsTheDigitsOfABadlyScaledCascade) {
  for (int n : {4, 7, 10}) {
    StateModel m;
    m.order = n;
    std::vector<Long> lambda(n);
    for (int i = 0; i < n; ++i) {
      lambda[i] = std::pow(10.0L, 6.0L * static_cast<Long>(n - 1 - i) / static_cast<Long>(n - 1));
      const double l = static_cast<double>(lambda[i]);
      m.a[i + 1][i + 1] = -l;
      if (i > 0) m.a[i + 1][i] = l;
      lambda[i] = l;  // exactly the matrix entry
    }
    m.b[1] = static_cast<double>(lambda[0]);
    m.c[n] = 1.0;
    std::vector<Long> exact(n + 1, 0.0L);  // prod (s + lambda_i), ascending
    exact[0] = 1.0L;
    for (int i = 0; i < n; ++i)
      for (int k = i + 1; k >= 0; --k) exact[k] = (k > 0 ? exact[k - 1] : 0.0L) + lambda[i] * exact[k];
    Long gain = 1.0L;
    for (Long l : lambda) gain *= l;

    TransferFunction tf;
    RunReport report;
    ASSERT_TRUE(computeTransferFunction(m, tf, report));
    const Plain<double> plain = plainRecurrence<double>(m, m.b, m.d);
    double splitError = 0.0, plainError = 0.0;
    for (int k = 0; k < n; ++k) {
      splitError = std::max(splitError, static_cast<double>(std::fabs((tf.den[k] - exact[k]) / exact[k])));
      plainError = std::max(plainError, static_cast<double>(std::fabs((plain.den[k] - exact[k]) / exact[k])));
    }
    const double splitGain = static_cast<double>(std::fabs((tf.num[0] - gain) / gain));
    const double plainGain = static_cast<double>(std::fabs((plain.num[0] - gain) / gain));
    std::printf("order %2d: largest relative error of den: exact %.1e, plain %.1e; of num[0]: exact %.1e, plain %.1e\n",
                n, splitError, plainError, splitGain, plainGain);
    EXPECT_LT(splitError, 1e-15);  // rounded once (the long double reference has its own rounding)
    EXPECT_LT(splitGain, 1e-15);
    for (int k = 1; k < n; ++k) EXPECT_EQ(tf.num[k], 0.0) << k;  // no residue above the constant
  }
}

// Exact zeros stay exact: the coefficient stage does not leave rounding
// residue where the exact analysis has none.
struct CircuitCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::vector<Dev> devices;
  // Position in devices, counted from 1: in the divider, 3 is the resistor from node 2 to ground.
  int outputDevice;
  int outputKind;
  // Has to be as long as den, with zeros in the missing powers, because the test indexes both up
  // to den.size().
  std::vector<double> num;
  std::vector<double> den;
};

class CircuitPolynomials : public ::testing::TestWithParam<CircuitCase> {};

TEST_P(CircuitPolynomials, MatchHandAnalysis) {
  const CircuitCase& c = GetParam();
  DeviceList list = reactiveList(c.devices, c.outputDevice, c.outputKind);
  ReactiveRun run(list, Program::TF);
  ASSERT_TRUE(run.ok);
  // The order is settled first: a state lost or added would shift the meaning of the coefficients
  // compared below.
  ASSERT_EQ(run.tf.order + 1, static_cast<int>(c.den.size()));
  for (std::size_t k = 0; k < c.den.size(); ++k) {
    // An exact zero must come out exactly 0.
    if (c.num[k] == 0.0) EXPECT_EQ(run.tf.num[k], 0.0) << "num " << k;
    else EXPECT_NEAR(run.tf.num[k], c.num[k], 1e-12 * std::fabs(c.num[k])) << "num " << k;
    // The gtest macros guard against a dangling else, so the else below belongs to this if.
    if (c.den[k] == 0.0) EXPECT_EQ(run.tf.den[k], 0.0) << "den " << k;
    else EXPECT_NEAR(run.tf.den[k], c.den[k], 1e-12 * std::fabs(c.den[k])) << "den " << k;
  }
}

constexpr double R = 1000.0, C = 1e-6, L = 0.5, RC = R * C;

const CircuitCase kCircuits[] = {
    {"divider", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 0, 3000.0f}}, 3, kVoltage, {0.75}, {1.0}},
    {"RC_low_pass", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 3, kVoltage, {1 / RC, 0.0}, {1 / RC, 1.0}},
    {"RC_source_current", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 1, kCurrent, {0.0, -1 / R},
     {1 / RC, 1.0}},
    {"RC_source_voltage", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 1, kVoltage, {1 / RC, 1.0},
     {1 / RC, 1.0}},
    {"RLC_band_pass", {{"VS", 1, 0}, {"IND", 1, 2, 0.5f}, {"CAP", 2, 3, 1e-6f}, {"RES", 3, 0, 1000.0f}}, 4, kVoltage,
     {0.0, R / L, 0.0}, {1 / (L * C), R / L, 1.0}},
    // RLC with the capacitor current as output: s C / (s^2 LC + s RC + 1).
    {"RLC_capacitor_current", {{"VS", 1, 0}, {"IND", 1, 2, 0.5f}, {"CAP", 2, 3, 1e-6f}, {"RES", 3, 0, 1000.0f}}, 3,
     kCurrent, {0.0, 1 / L, 0.0}, {1 / (L * C), R / L, 1.0}},
    {"IOA_integrator", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 3, 1e-6f}, {"IOA", 0, 2, 0, 0, 0, 3}}, 4, kVoltage,
     {-1 / RC, 0.0}, {0.0, 1.0}},
    // Unity-gain Sallen-Key low-pass: 1 / (s^2 R1 R2 C1 C2 + s C2 (R1 + R2) + 1).
    {"Sallen_Key",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 3, 1000.0f}, {"CAP", 2, 4, 2e-6f}, {"CAP", 3, 0, 1e-6f},
      {"IOA", 3, 4, 0, 0, 0, 4}},
     6, kVoltage, {1 / (R * R * 2e-6 * C), 0.0, 0.0},
     {1 / (R * R * 2e-6 * C), 2 * R * C / (R * R * 2e-6 * C), 1.0}},
    // Balanced bridge of two RC dividers: the output across the middle is 0.
    {"balanced_bridge",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}, {"RES", 1, 3, 1000.0f}, {"CAP", 3, 0, 1e-6f},
      {"RES", 2, 3, 1e6f}},
     6, kVoltage, {0.0, 0.0, 0.0}, {(1 / RC) * (1 / RC + 2 / (1e6 * C)), 2 / RC + 2 / (1e6 * C), 1.0}},
};

INSTANTIATE_TEST_SUITE_P(Circuits, CircuitPolynomials, ::testing::ValuesIn(kCircuits),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TransferFunction, PoleAtTheOriginIsAnExactZeroOfD) {
  StateModel m;
  m.order = 2;
  m.a[1][2] = 1.0;
  m.a[2][2] = -2.0;
  m.b[2] = 1.0;
  m.c[1] = 1.0;
  TransferFunction tf;
  RunReport report;
  ASSERT_TRUE(computeTransferFunction(m, tf, report));
  EXPECT_EQ(tf.den[0], 0.0);
  EXPECT_EQ(tf.den[1], 2.0);
  EXPECT_EQ(tf.num[0], 1.0);
  EXPECT_EQ(tf.num[1], 0.0);
  EXPECT_EQ(tf.numDegree, 0);
  EXPECT_EQ(tf.order, 2);
}

TEST(TransferFunction, NonFiniteStateModelFails) {
  StateModel m;
  m.order = 1;
  m.a[1][1] = std::numeric_limits<double>::infinity();
  TransferFunction tf;
  RunReport report;
  EXPECT_FALSE(computeTransferFunction(m, tf, report));
  ASSERT_EQ(report.count, 1);
  EXPECT_EQ(report.statuses[0], RunStatus::Singular);
}

TEST(GainPhase, Values) {
  // RC low-pass with RC = 1: -3.01 dB and -45 degrees at 1 rad/sec, the same at -1.
  TransferFunction rc;
  rc.order = 1;
  rc.num = {1.0};
  rc.den = {1.0, 1.0};
  for (double w : {1.0, -1.0}) {
    EXPECT_NEAR(gainPhaseAt(rc, w, FrequencyQuantity::Gain), -10.0 * std::log10(2.0), 1e-12);
    EXPECT_NEAR(gainPhaseAt(rc, w, FrequencyQuantity::Phase), -45.0, 1e-12);
  }
  // Order 0: the constant gain, phase 0 or 180.
  TransferFunction k;
  k.num = {-10.0};
  k.den = {1.0};
  EXPECT_NEAR(gainPhaseAt(k, 123.0, FrequencyQuantity::Gain), 20.0, 1e-12);
  EXPECT_EQ(gainPhaseAt(k, 123.0, FrequencyQuantity::Phase), 180.0);
  k.num = {10.0};
  EXPECT_EQ(gainPhaseAt(k, 123.0, FrequencyQuantity::Phase), 0.0);
  // Wrapping: 180 - (-10) = 190 shows as -170; -90 - 110 = -200 as 160.
  TransferFunction wrap;
  wrap.order = 1;
  wrap.num = {-1.0};
  wrap.den = {1.0, std::tan(-10.0 * std::atan(1.0) / 45.0)};
  EXPECT_NEAR(gainPhaseAt(wrap, 1.0, FrequencyQuantity::Phase), -170.0, 1e-9);
  wrap.num = {0.0, -1.0};
  wrap.den = {std::cos(110.0 * std::atan(1.0) / 45.0), std::sin(110.0 * std::atan(1.0) / 45.0)};
  EXPECT_NEAR(gainPhaseAt(wrap, 1.0, FrequencyQuantity::Phase), 160.0, 1e-9);
  // |N| = 0: no logarithm; the caller sees a value that is not finite.
  TransferFunction zero;
  zero.order = 1;
  zero.num = {0.0, 1.0};
  zero.den = {1.0, 1.0};
  EXPECT_EQ(gainPhaseAt(zero, 0.0, FrequencyQuantity::Gain), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(gainPhaseAt(zero, 0.0, FrequencyQuantity::Phase)));
  // Nor has the phase at a pole on the axis: D(j2) = 0 for 1 / (s^2 + 4).
  TransferFunction lc;
  lc.order = 2;
  lc.num = {1.0};
  lc.den = {4.0, 0.0, 1.0};
  EXPECT_EQ(gainPhaseAt(lc, 2.0, FrequencyQuantity::Gain), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(gainPhaseAt(lc, 2.0, FrequencyQuantity::Phase)));
  EXPECT_EQ(gainPhaseAt(lc, 1.0, FrequencyQuantity::Phase), 0.0);
  EXPECT_EQ(frequencyQuantityOf("F "), FrequencyQuantity::Gain);
  EXPECT_EQ(frequencyQuantityOf("A "), FrequencyQuantity::Phase);
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// N(jw)/D(jw) against the AC program's phasor solution of the same circuit
// (a different model: admittances, one complex solve per frequency) with the
// input source at 1 V or 1 A, phase 0: every device's voltage and current.
TEST(TransferFunction, AgreesWithThePhasorSolution) {
  // Its name only appears in failure traces, so it may contain spaces and hyphens.
  struct Circuit {
    const char* name;
    std::vector<Dev> devices;
  };
  const Circuit circuits[] = {
      {"RC ladder of three",
       {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}, {"RES", 2, 3, 2000.0f}, {"CAP", 3, 0, 1e-7f},
        {"RES", 3, 4, 500.0f}, {"CAP", 4, 0, 3e-6f}}},
      {"RLC with a CS input",
       {{"CS", 0, 1}, {"RES", 1, 0, 50.0f}, {"IND", 1, 2, 0.01f}, {"CAP", 2, 0, 1e-5f}, {"RES", 2, 0, 200.0f}}},
      {"Sallen-Key",
       {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 3, 1000.0f}, {"CAP", 2, 4, 2e-6f}, {"CAP", 3, 0, 1e-6f},
        {"IOA", 3, 4, 0, 0, 0, 4}, {"RES", 4, 0, 10000.0f}}},
      {"controlled sources",
       {{"VS", 1, 0}, {"RES", 1, 2, 100.0f}, {"CAP", 2, 0, 1e-5f}, {"VCS", 0, 3, 0.01f, 0, 3}, {"RES", 3, 0, 1000.0f},
        {"IND", 3, 4, 0.1f}, {"CCS", 4, 0, -0.5f, 0, 6}, {"RES", 4, 0, 300.0f}, {"CVS", 5, 0, 20.0f, 0, 8},
        {"CAP", 5, 6, 1e-6f}, {"RES", 6, 0, 1000.0f}, {"VVS", 7, 0, 3.0f, 0, 11}, {"RES", 7, 0, 10.0f}}},
      {"inverting integrator",
       {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 3, 1e-6f}, {"RES", 2, 3, 1e5f}, {"IOA", 0, 2, 0, 0, 0, 3}}},
      {"six states",
       {{"VS", 1, 0}, {"IND", 1, 2, 1e-3f}, {"CAP", 2, 0, 1e-6f}, {"IND", 2, 3, 2e-3f}, {"CAP", 3, 0, 2e-6f},
        {"IND", 3, 4, 1e-3f}, {"CAP", 4, 0, 1e-6f}, {"RES", 4, 0, 30.0f}}},
  };
  int compared = 0;
  for (const Circuit& c : circuits) {
    DeviceList base = test::makeList(c.devices, false);
    DeviceList ac = test::makeList(c.devices, true);
    // Slot 1 is the input source, the first device of each circuit. With a unit phasor there, any
    // voltage or current of the solution is itself the value of H(jw).
    ac.slot(1).value1 = 1.0f;  // the input at unit value
    for (int device = 1; device <= base.deviceCount; ++device) {
      // These two kinds stay in the circuit but are not taken as outputs.
      if (base.slot(device).hasCode("VCS") || base.slot(device).hasCode("CCS")) continue;
      for (int kind : {kVoltage, kCurrent}) {
        SCOPED_TRACE(std::string(c.name) + " device " + std::to_string(device) + " kind " + std::to_string(kind));
        // The output is chosen on a copy, so base serves the next device and kind unchanged.
        DeviceList list = base;
        list.output = {static_cast<std::int16_t>(device), static_cast<std::int16_t>(kind)};
        ReactiveRun run(list, Program::TF);
        ASSERT_TRUE(run.ok);
        for (double w : {3.0, 100.0, 1000.0, 31623.0, 1e5}) {
          ac.frequency = static_cast<float>(w);
          ModelNetwork net;
          NodalSystem sys;
          NodalSolution sol;
          ASSERT_EQ(buildModelNetwork(ac, Domain::AC, kAcNetworkLimits, net).status, ModelStatus::Ok);
          ASSERT_EQ(solveNodal(net, ac, Domain::AC, kAcNetworkLimits, sys, sol), SolveStatus::Ok);
          const ComplexValue want = kind == kVoltage ? sol.branchVoltage[device] : sol.branchCurrent[device];
          // jw is taken from the stored float, so both solutions use the same frequency. p starts
          // at 1 and is multiplied by jw after each pass, so pass k sees (jw)^k.
          std::complex<double> n = 0, d = 0, jw(0.0, double(ac.frequency)), p = 1;
          for (int k = 0; k <= run.tf.order; ++k, p *= jw) {
            n += run.tf.num[k] * p;
            d += run.tf.den[k] * p;
          }
          const std::complex<double> got = n / d, exact(want.re, want.im);
          // Relative to the largest quantity of the kind, as zero outputs occur.
          double scale = 0.0;
          // Takes the largest magnitude over the slots, since a bound relative to an output of 0
          // could not be met by a rounded result.
          for (int k = 1; k <= ac.slotCount; ++k)
            scale = std::max(scale, std::abs(std::complex<double>(
                                        kind == kVoltage ? sol.branchVoltage[k].re : sol.branchCurrent[k].re,
                                        kind == kVoltage ? sol.branchVoltage[k].im : sol.branchCurrent[k].im)));
          EXPECT_LT(std::abs(got - exact), 1e-9 * scale) << "w " << w << " got " << got << " want " << exact;
          ++compared;
        }
      }
    }
  }
  // Guards against loops that skip their work and pass: a device adds 2 kinds times 5 frequencies
  // = 10 comparisons, so more than 30 devices must have been reached.
  EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace zarb
