#include "reactive/reactive_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/reactive_circuit.h"

namespace zarb {
namespace {

using test::Dev;
using test::kCurrent;
using test::kVoltage;
using test::reactiveList;
using test::ReactiveRun;

// A state model written out: A row by row, then B, C, D (hand analysis).
struct Expected {
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  std::vector<double> c;
  double d;
};

void expectNear(double got, double want, const std::string& what) {
  if (want == 0.0) EXPECT_EQ(got, 0.0) << what;  // an exact zero stays exact
  else EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)) << what;
}

StateModel modelOf(const Expected& e) {
  StateModel m;
  m.order = static_cast<int>(e.b.size());
  for (int r = 1; r <= m.order; ++r) {
    for (int c = 1; c <= m.order; ++c) m.a[r][c] = e.a[r - 1][c - 1];
    m.b[r] = e.b[r - 1];
    m.c[r] = e.c[r - 1];
  }
  m.d = e.d;
  return m;
}

// The engine solves the circuit's own equations; the hand analysis gives a
// state model. Both must have the same transfer function (and, with x0, the
// same zero-input response).
void expectModel(const ReactiveAnalysis& a, const Expected& e, const StateVector& x0 = {}) {
  StateModel m = modelOf(e);
  m.x0 = x0;
  TransferFunction want;
  RunReport report;
  ASSERT_TRUE(computeTransferFunction(m, want, report));
  ASSERT_EQ(a.tf.order, want.order);
  ASSERT_EQ(a.tf.numDegree, want.numDegree);
  for (int k = 0; k < kPolynomialSize; ++k) {
    expectNear(a.tf.den[k], want.den[k], "D(" + std::to_string(k) + ")");
    expectNear(a.tf.num[k], want.num[k], "N(" + std::to_string(k) + ")");
  }
  const Polynomial zi = rounded(stateNumerator(m, x0, 0.0)), got = rounded(a.zeroInput);
  for (int k = 0; k < kPolynomialSize; ++k) expectNear(got[k], zi[k], "Nzi(" + std::to_string(k) + ")");
}

struct Case {
  const char* name;
  std::vector<Dev> devices;
  int outputDevice;
  int outputKind;
  Expected model;
};

class HandAnalysis : public ::testing::TestWithParam<Case> {};

TEST_P(HandAnalysis, StateModel) {
  const Case& c = GetParam();
  DeviceList list = reactiveList(c.devices, c.outputDevice, c.outputKind);
  for (Program p : {Program::TF, Program::TR}) {
    const bool noa = std::any_of(c.devices.begin(), c.devices.end(), [](const Dev& d) { return std::string(d.code) == "NOA"; });
    if (p == Program::TR && noa) continue;  // NOA: transfer function only
    SCOPED_TRACE(p == Program::TF ? "TF" : "TR");
    DeviceList copy = list;
    ReactiveRun run(copy, p);
    ASSERT_TRUE(run.ok) << "messages: " << run.report.count;
    expectModel(run.analysis, c.model);
  }
}

// R = 1000, C = 1e-6 (RC = 1e-3), L = 0.5.
constexpr double R = 1000.0, C = 1e-6, L = 0.5;

const Case kCases[] = {
    {"RC_capacitor_voltage", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 3, kVoltage,
     {{{-1 / (R * C)}}, {1 / (R * C)}, {1.0}, 0.0}},
    {"RC_capacitor_current", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 3, kCurrent,
     {{{-1 / (R * C)}}, {1 / (R * C)}, {-1 / R}, 1 / R}},
    // The current through the source from its + node to its - node.
    {"RC_source_current", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 1, kCurrent,
     {{{-1 / (R * C)}}, {1 / (R * C)}, {1 / R}, -1 / R}},
    {"RC_source_voltage", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}}, 1, kVoltage,
     {{{-1 / (R * C)}}, {1 / (R * C)}, {0.0}, 1.0}},
    {"RL_inductor_current", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"IND", 2, 0, 0.5f}}, 3, kCurrent,
     {{{-R / L}}, {1 / L}, {1.0}, 0.0}},
    {"RL_inductor_voltage", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"IND", 2, 0, 0.5f}}, 3, kVoltage,
     {{{-R / L}}, {1 / L}, {-R}, 1.0}},
    // Series RLC, states (i_L, v_C), output the resistor voltage.
    {"RLC_band_pass", {{"VS", 1, 0}, {"IND", 1, 2, 0.5f}, {"CAP", 2, 3, 1e-6f}, {"RES", 3, 0, 1000.0f}}, 4, kVoltage,
     {{{-R / L, -1 / L}, {1 / C, 0.0}}, {1 / L, 0.0}, {R, 0.0}, 0.0}},
    // A CS input into R parallel C: the input current through the source itself.
    {"CS_source_current", {{"CS", 0, 1}, {"RES", 1, 0, 1000.0f}, {"CAP", 1, 0, 1e-6f}}, 1, kCurrent,
     {{{-1 / (R * C)}}, {1 / C}, {0.0}, 1.0}},
    // Inverting integrator: v_C from the - input (virtual ground) to the output.
    {"IOA_integrator", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 3, 1e-6f}, {"IOA", 0, 2, 0, 0, 0, 3}}, 4, kVoltage,
     {{{0.0}}, {1 / (R * C)}, {-1.0}, 0.0}},
    // Inverting amplifier into a load; the output current of the op amp.
    {"IOA_output_current",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 3, 2000.0f}, {"IOA", 0, 2, 0, 0, 0, 3}, {"RES", 3, 0, 4000.0f}},
     4, kCurrent, {{}, {}, {}, 1.5e-3}},
    // NOA follower: v' = GBP (u - v) - (GBP / A0) v.
    {"NOA_follower", {{"VS", 1, 0}, {"NOA", 1, 2, 1e5f, 1e6f, 0, 2}}, 2, kVoltage,
     {{{-1e6 * (1.0 + 1e-5)}}, {1e6}, {1.0}, 0.0}},
    // NOA inverting amplifier, R1 = 1k, R2 = 3k: V- = (3 u + v) / 4, so
    // v' = -GBP (v / 4 + v / A0) - GBP 3 u / 4.
    {"NOA_inverting", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 3, 3000.0f}, {"NOA", 0, 2, 1e5f, 1e6f, 0, 3}}, 4,
     kVoltage, {{{-1e6 * (0.25 + 1e-5)}}, {-0.75e6}, {1.0}, 0.0}},
    // An electrometer-like RC: 1 TOhm and 1 pF, currents of 1e-12 A.
    {"high_impedance", {{"VS", 1, 0}, {"RES", 1, 2, 1e12f}, {"CAP", 2, 0, 1e-12f}}, 3, kCurrent,
     {{{-1 / (1e12 * 1e-12)}}, {1 / (1e12 * 1e-12)}, {-1 / 1e12},
      1 / 1e12}},
    // Divider: no state, the constant gain.
    {"divider", {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 0, 3000.0f}}, 3, kVoltage, {{}, {}, {}, 0.75}},
    // A CCS sensing the capacitor current: gain 2 into a 1 kOhm load.
    {"CCS_senses_capacitor",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}, {"CCS", 0, 3, 2.0f, 0, 3}, {"RES", 3, 0, 1000.0f}}, 5,
     kVoltage, {{{-1 / (R * C)}}, {1 / (R * C)}, {-2.0}, 2.0}},
    // A VVS of gain -2 copies the capacitor voltage, inverted.
    {"VVS_inverts",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}, {"VVS", 3, 0, -2.0f, 0, 3}, {"RES", 3, 0, 1000.0f}}, 4,
     kVoltage, {{{-1 / (R * C)}}, {1 / (R * C)}, {-2.0}, 0.0}},
    // A CCS of gain 2 senses the current of a VVS listed after it: the VVS
    // (gain 1 on the input) drives the RC and carries -(u - v)/R, so the load
    // holds -2 (u - v).
    {"CCS_senses_later_VVS",
     {{"VS", 1, 0}, {"CCS", 0, 3, 2.0f, 0, 4}, {"RES", 3, 0, 1000.0f}, {"VVS", 2, 0, 1.0f, 0, 1}, {"RES", 2, 4, 1000.0f},
      {"CAP", 4, 0, 1e-6f}},
     3, kVoltage, {{{-1 / (R * C)}}, {1 / (R * C)}, {2.0}, -2.0}},
    // A CVS senses a CVS listed after it, which senses the resistor current
    // (u - v)/R: the later CVS holds u - v and carries -(u - v)/R, so the
    // first one holds v - u.
    {"CVS_senses_later_CVS",
     {{"VS", 1, 0}, {"CVS", 4, 0, 1000.0f, 0, 4}, {"RES", 4, 0, 1000.0f}, {"CVS", 3, 0, 1000.0f, 0, 6},
      {"RES", 3, 0, 1000.0f}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}},
     3, kVoltage, {{{-1 / (R * C)}}, {1 / (R * C)}, {1.0}, -1.0}},
    // A VVS controlled by a VVS: two gains of 10 into the RC.
    {"VVS_senses_VVS",
     {{"VS", 1, 0}, {"VVS", 2, 0, 10.0f, 0, 1}, {"VVS", 3, 0, 10.0f, 0, 2}, {"RES", 3, 4, 1000.0f}, {"CAP", 4, 0, 1e-6f}},
     5, kVoltage, {{{-1 / (R * C)}}, {100 / (R * C)}, {1.0}, 0.0}},
    // A VCS senses the voltage across a CCS, from its node 0 to node 3,
    // which holds 2 (u - v): the VCS puts 1e-3 times -2 (u - v) into 1 kOhm.
    {"VCS_senses_CCS",
     {{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f}, {"CCS", 0, 3, 2.0f, 0, 3}, {"RES", 3, 0, 1000.0f},
      {"VCS", 0, 4, 1e-3f, 0, 4}, {"RES", 4, 0, 1000.0f}},
     7, kVoltage, {{{-1 / (R * C)}}, {1 / (R * C)}, {2.0 * 1e-3 * 1000.0}, -2.0 * 1e-3 * 1000.0}},
};

INSTANTIATE_TEST_SUITE_P(Circuits, HandAnalysis, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ReactiveEngine, InitialStateAndSingleExcitations) {
  DeviceList list = reactiveList({{"VS", 1, 0}, {"RES", 1, 2, 1000.0f}, {"CAP", 2, 0, 1e-6f, 2.5f}, {"IND", 2, 0, 0.5f, -1.0f}},
                                 3, kVoltage);
  ReactiveRun run(list, Program::TR);
  ASSERT_TRUE(run.ok);
  EXPECT_DOUBLE_EQ(valueOf(run.net.network.element(3).initial), 2.5);
  EXPECT_DOUBLE_EQ(valueOf(run.net.network.element(4).initial), -1.0);
  // States v_C, i_L: C v' = (u - v)/R - i, L i' = v.
  StateVector x0{};
  x0[1] = 2.5;
  x0[2] = -1.0;
  expectModel(run.analysis, {{{-1 / (R * C), -1 / C}, {1 / L, 0.0}}, {1 / (R * C), 0.0}, {1.0, 0.0}, 0.0}, x0);
}

// A capacitor straight across the source: its state depends on the input
// alone and the circuit has no dynamics (order 0), yet it has an initial
// value. What it holds at 0+ is the source's 0 V, not read from below the
// zero polynomial (that read crashed the transient program).
TEST(ReactiveEngine, ADependentStateOfAnOrderZeroCircuit) {
  DeviceList list = reactiveList({{"VS", 1, 0}, {"CAP", 1, 0, 1e-6f, 1.0f}, {"RES", 1, 0, 100.0f}}, 2, kVoltage);
  ReactiveRun run(list, Program::TR);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.analysis.tf.order, 0);
  ASSERT_EQ(run.analysis.consistent.size(), 1u);
  EXPECT_EQ(run.analysis.consistent[0].given, 1.0);
  EXPECT_EQ(run.analysis.consistent[0].value, 0.0);
}

// The statuses of a failed run, and the last lines each program prints for them.
TEST(ReactiveEngine, Failures) {
  struct Failure {
    const char* name;
    std::vector<Dev> devices;
    RunStatus status;
    const char* tfText;
    const char* trText;
  };
  const Failure cases[] = {
      // Two sources in parallel: the second norator closes a loop.
      {"parallel sources", {{"VS", 1, 0}, {"NOR", 1, 0}, {"NUL", 1, 0}, {"RES", 1, 0, 1.0f}},
       RunStatus::NoratorNodesSame, "This network is not solvable. Both\nnodes of a norator are the same.\n",
       "No solution found\n"},
      {"nullator loop", {{"VS", 1, 0}, {"NUL", 0, 0}, {"NOR", 1, 2}, {"RES", 2, 0, 1.0f}},
       RunStatus::NullatorNodesSame, "This network is not solvable. Both\nnodes of a nullator are the same.\n",
       "No solution found\n"},
      // A floating capacitor node: no equation holds it.
      {"floating", {{"VS", 1, 0}, {"RES", 1, 0, 1.0f}, {"CAP", 2, 3, 1.0f}}, RunStatus::Singular,
       "Could not solve system\n", "No solution found\n"},
      // A nullator without its norator leaves the system not square.
      {"lone nullator", {{"CS", 0, 1}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"NUL", 1, 2}}, RunStatus::Singular,
       "Could not solve system\n", "No solution found\n"},
  };
  for (const Failure& c : cases) {
    for (Program p : {Program::TF, Program::TR}) {
      SCOPED_TRACE(std::string(c.name) + (p == Program::TF ? " TF" : " TR"));
      DeviceList list = reactiveList(c.devices, 1, kVoltage);
      ReactiveRun run(list, p);
      EXPECT_FALSE(run.ok);
      ASSERT_GE(run.report.count, 1);
      const bool tied = c.status == RunStatus::NoratorNodesSame || c.status == RunStatus::NullatorNodesSame;
      EXPECT_EQ(run.report.statuses[0], c.status);
      EXPECT_EQ(run.report.statuses[run.report.count - 1], tied ? RunStatus::NullorsTied : c.status);
      const std::string text = test::printedReport(list, run.report, p);
      const std::string want = p == Program::TF ? c.tfText : c.trText;
      EXPECT_EQ(text.substr(0, want.size()), want);
    }
  }
}

// A VS at node 1 and a chain of 1-ohm resistors to node `nodes`, with a
// capacitor from each of nodes 2 .. caps+1 to ground; a CCS sensing the first
// resistor adds one node voltage (four nodes, three nullators).
DeviceList ladder(int nodes, int caps, bool sensing) {
  DeviceList list = reactiveList({{"VS", 1, 0}}, 1, kVoltage);
  auto add = [&](const char* code, int from, int to, int cont = 0) {
    Device& d = list.slot(++list.deviceCount);
    d.setCode(code);
    d.fromNode = static_cast<std::int16_t>(from);
    d.toNode = static_cast<std::int16_t>(to);
    d.value1 = 1.0f;
    d.contDevice = static_cast<std::int16_t>(cont);
  };
  for (int i = 1; i < nodes; ++i) add("RES", i, i + 1);
  for (int i = 0; i < caps; ++i) add("CAP", 2 + i, 0);
  if (sensing) add("CCS", nodes, 0, 2);
  list.slotCount = list.deviceCount;
  return list;
}

TEST(StateModel, VariableLimitsCountWhatEachProgramCounts) {
  // The transfer-function program counts every variable (31 at most), the
  // transient program its node voltages (30 at most), not the state currents.
  struct LimitCase {
    Program program;
    int nodes;
    int caps;
    bool sensing;
    bool ok;
  };
  const LimitCase cases[] = {
      {Program::TF, 29, 2, false, true},   // 29 voltages + 2 currents
      {Program::TF, 30, 2, false, false},  // 32 variables
      {Program::TF, 24, 9, false, false},  // 33 variables
      {Program::TR, 30, 2, false, true},   // 30 voltages
      {Program::TR, 30, 9, false, true},
      {Program::TR, 30, 2, true, false},   // 31 voltages
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::string(c.program == Program::TF ? "TF " : "TR ") + std::to_string(c.nodes) + " nodes, " +
                 std::to_string(c.caps) + " capacitors" + (c.sensing ? ", a CCS" : ""));
    DeviceList list = ladder(c.nodes, c.caps, c.sensing);
    ReactiveRun run(list, c.program);
    EXPECT_EQ(run.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(run.analysis.tf.order, c.caps);
      EXPECT_EQ(run.report.count, 0);
    } else {
      ASSERT_EQ(run.report.count, 1);
      EXPECT_EQ(run.report.statuses[0], c.program == Program::TF ? RunStatus::TooManyVariables
                                                                 : RunStatus::TooManyVariables);
    }
  }
}

}  // namespace
}  // namespace zarb
