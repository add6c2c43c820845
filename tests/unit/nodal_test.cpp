/*
 * Checks the nodal solver on small circuits, in DC and in AC, by comparing the voltage and current
 * of chosen devices with values worked out by hand. Lists of Dev rows go through solveDc or
 * solveAc, which build the model network and, if that succeeds, solve it. The statuses therefore
 * have to be checked before the numbers: model first, then status. Other tests cover refusals at
 * the size limits and for circuits without a unique solution, the merging of node classes, and
 * results that must be exactly zero.
 */
#include "core/network/nodal.h"

#include <gtest/gtest.h>

#include "tests/unit/nodal_run.h"
#include "tests/unit/test_circuit.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/network/complex.h"
#include "core/devices/model_network.h"

namespace zarb {
namespace {

using test::Dev;
using test::makeList;

// One run of a program: the network, the equations and the results.
using test::Solved;
using test::solve;

// DC lists are built without paired slots, AC lists with them, so transformers and coupled coils,
// which take a second "+" row, appear only in the AC tests.
Solved solveDc(const std::vector<Dev>& devs) { return solve(makeList(devs, false), Domain::DC); }
// At the default of 1 rad/s a capacitor of C farads has an admittance of C siemens and an inductor
// of L henries a reactance of L ohms, which keeps the hand calculations short.
Solved solveAc(const std::vector<Dev>& devs, float omega = 1.0f) { return solve(makeList(devs, true, omega), Domain::AC); }

// The tolerance is 1e-6 absolute for wanted values up to 1 in size and relative above that: 1e-4
// for a wanted 100.
void expectNear(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what;
}

// Device voltage and current of a DC slot.
struct DcExpect {
  // Slots count from 1 in the order of the device rows.
  int slot;
  // Voltage of the from node minus that of the to node. The 1 A source from 0 to 1 feeding 2 ohms
  // thus shows -2 V.
  float volts;
  // Current through the device from its from node to its to node. A source that delivers power
  // therefore shows voltage and current of opposite sign.
  float amps;
};

struct DcCase {
  const char* name;
  std::vector<Dev> devices;
  // Only the slots listed here are checked; a case may leave out devices that add nothing to its
  // point.
  std::vector<DcExpect> expect;
};

TEST(SolveNodal, DcDeviceVoltagesAndCurrents) {
  // Two cases traced. In the amplifier, node 2 must follow the 1 V input, so 1 A flows through the
  // 1 ohm resistor and also through the 3 ohm one, giving 4 V at the output; the op amp's row
  // shows that output voltage and -1 A. In the last case 1 A is sensed by device 4, which sets 5 V
  // across 5 ohms and so carries -1 A. Device 3 senses that and sets 2 * -1 = -2 V. It stands
  // before device 4 in the list, so the result must not depend on list order.
  const DcCase cases[] = {
      {"1 A into 2 ohms", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 2.0f}}, {{1, -2.0f, 1.0f}, {2, 2.0f, 1.0f}}},
      {"10 V across 5 ohms: the source carries -2 A from + to -", {{"VS", 1, 0, 10.0f}, {"RES", 1, 0, 5.0f}},
       {{1, 10.0f, -2.0f}, {2, 10.0f, 2.0f}}},
      {"non-inverting amplifier of gain 1 + 3/1",
       {{"VS", 1, 0, 1.0f}, {"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 2, 3.0f}, {"RES", 2, 0, 1.0f}},
       {{1, 1.0f, 0.0f}, {2, 4.0f, -1.0f}, {3, 3.0f, 1.0f}, {4, 1.0f, 1.0f}}},
      {"a short carries its current at zero volts", {{"CS", 0, 1, 1.5f}, {"SCR", 1, 0}, {"RES", 1, 0, 1.0f}},
       {{2, 0.0f, 1.5f}, {3, 0.0f, 0.0f}}},
      {"an open circuit shows its voltage", {{"VS", 1, 0, 3.0f}, {"OCR", 1, 2}, {"RES", 2, 0, 1.0f}},
       {{2, 3.0f, 0.0f}, {3, 0.0f, 0.0f}}},
      {"nullator and norator entered as devices",
       {{"VS", 1, 0, 2.0f}, {"RES", 1, 2, 1.0f}, {"NUL", 2, 0}, {"NOR", 2, 0}},
       {{3, 0.0f, 0.0f}, {4, 0.0f, 2.0f}}},
      {"VCS shows the voltage of its own nodes", {{"VS", 1, 0, 2.0f}, {"VCS", 0, 2, 0.5f, 0, 1}, {"RES", 2, 0, 4.0f}},
       {{2, -4.0f, 1.0f}, {3, 4.0f, 1.0f}}},
      {"CCS senses a 0-ohm resistor", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 0.0f}, {"CCS", 0, 2, 3.0f, 0, 2}, {"RES", 2, 0, 1.0f}},
       {{2, 0.0f, 1.0f}, {3, -3.0f, 3.0f}, {4, 3.0f, 3.0f}}},
      {"VCS of gain 0 drives nothing", {{"VS", 1, 0, 5.0f}, {"VCS", 2, 0, 0.0f, 0, 1}, {"RES", 2, 0, 1.0f}, {"CS", 0, 2, 1.0f}},
       {{2, 1.0f, 0.0f}, {3, 1.0f, 1.0f}}},
      {"CCS of gain 0 drives nothing", {{"VS", 1, 0, 5.0f}, {"RES", 1, 0, 1.0f}, {"CCS", 2, 0, 0.0f, 0, 2},
                                        {"RES", 2, 0, 1.0f}, {"CS", 0, 2, 1.0f}},
       {{2, 5.0f, 5.0f}, {3, 1.0f, 0.0f}, {4, 1.0f, 1.0f}}},
      {"VVS of gain 0 holds zero volts", {{"VS", 1, 0, 5.0f}, {"VVS", 2, 0, 0.0f, 0, 1}, {"RES", 2, 0, 1.0f}},
       {{2, 0.0f, 0.0f}, {3, 0.0f, 0.0f}}},
      {"CVS of gain 0 holds zero volts", {{"VS", 1, 0, 5.0f}, {"RES", 1, 0, 1.0f}, {"CVS", 2, 0, 0.0f, 0, 2},
                                          {"RES", 2, 0, 1.0f}},
       {{2, 5.0f, 5.0f}, {3, 0.0f, 0.0f}}},
      {"an infinite resistance is open", {{"VS", 1, 0, 5.0f}, {"RES", 1, 0, INFINITY}, {"RES", 1, 0, 5.0f}},
       {{1, 5.0f, -1.0f}, {2, 5.0f, 0.0f}}},
      // Several current-controlled sources sensing one device: each sees the
      // 1 A of the sensed resistor, which keeps its own voltage and current.
      {"two CCS and a CVS sense one resistor",
       {{"VS", 1, 0, 10.0f}, {"RES", 1, 2, 5.0f}, {"RES", 2, 0, 5.0f}, {"CCS", 0, 3, 2.0f, 0, 2}, {"RES", 3, 0, 1.0f},
        {"CVS", 4, 0, 3.0f, 0, 2}, {"RES", 4, 0, 1.0f}, {"CCS", 0, 5, -1.0f, 0, 2}, {"RES", 5, 0, 1.0f}},
       {{1, 10.0f, -1.0f}, {2, 5.0f, 1.0f}, {3, 5.0f, 1.0f}, {5, 2.0f, 2.0f}, {7, 3.0f, 3.0f}, {9, -1.0f, -1.0f}}},
      {"a zero-gain CCS and a CVS sense one resistor",
       {{"VS", 1, 0, 2.0f}, {"RES", 1, 0, 1.0f}, {"CCS", 0, 2, 0.0f, 0, 2}, {"RES", 2, 0, 1.0f},
        {"CVS", 3, 0, -4.0f, 0, 2}, {"RES", 3, 0, 2.0f}},
       {{2, 2.0f, 2.0f}, {4, 0.0f, 0.0f}, {6, -8.0f, -4.0f}}},
      {"two CVS sense a source's current",
       {{"CS", 0, 1, 1.0f}, {"VS", 1, 0, 3.0f}, {"CVS", 2, 0, 1.0f, 0, 2}, {"RES", 2, 0, 1.0f},
        {"CVS", 3, 0, 2.0f, 0, 2}, {"RES", 3, 0, 1.0f}},
       {{2, 3.0f, 1.0f}, {4, 1.0f, 1.0f}, {6, 2.0f, 2.0f}}},
      // Controlled sources controlled by controlled sources.
      {"a VVS senses a VVS", {{"VS", 1, 0, 1.0f}, {"VVS", 2, 0, 10.0f, 0, 1}, {"VVS", 3, 0, 10.0f, 0, 2}, {"RES", 3, 0, 1.0f}},
       {{2, 10.0f, 0.0f}, {3, 100.0f, -100.0f}, {4, 100.0f, 100.0f}}},
      {"a VCS senses an op amp's inputs",
       {{"VS", 1, 0, 2.0f}, {"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 2, 1.0f}, {"RES", 2, 0, 1.0f},
        {"VCS", 0, 4, 3.0f, 0, 2}, {"RES", 4, 0, 1.0f}},
       {{5, 0.0f, 0.0f}, {6, 0.0f, 0.0f}}},
      {"a CCS senses a VVS listed after it",
       {{"VS", 1, 0, 1.0f}, {"CCS", 0, 3, 2.0f, 0, 3}, {"VVS", 2, 0, 10.0f, 0, 1}, {"RES", 2, 0, 5.0f}, {"RES", 3, 0, 1.0f}},
       {{2, 4.0f, -4.0f}, {3, 10.0f, -2.0f}, {5, -4.0f, -4.0f}}},
      {"a CVS senses a CVS listed after it",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"CVS", 3, 0, 2.0f, 0, 4}, {"CVS", 2, 0, 5.0f, 0, 2},
        {"RES", 2, 0, 5.0f}, {"RES", 3, 0, 1.0f}},
       {{3, -2.0f, 2.0f}, {4, 5.0f, -1.0f}, {6, -2.0f, -2.0f}}},
  };
  for (const DcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Solved r = solveDc(c.devices);
    // When the model fails, solve() does not call the solver and status keeps its initial Ok, so
    // this check has to come before the next one.
    ASSERT_EQ(r.model, ModelStatus::Ok);
    ASSERT_EQ(r.status, SolveStatus::Ok);
    for (const DcExpect& e : c.expect) {
      // DC results are in the real parts, so the imaginary parts are not compared here.
      expectNear(r.voltage(e.slot).re, e.volts, "volts of device " + std::to_string(e.slot));
      expectNear(r.current(e.slot).re, e.amps, "amps of device " + std::to_string(e.slot));
    }
  }
}

TEST(SolveNodal, ShortCircuitVoltageIsExactlyZero) {
  // 7 and 0.3 ohms give node voltages that are rounded. The short still has to show exactly 0,
  // which holds if both its ends share one voltage but need not if two separately computed values
  // are subtracted.
  Solved r = solveDc({{"VS", 1, 0, 3.0f}, {"RES", 1, 2, 7.0f}, {"SCR", 2, 3}, {"RES", 3, 0, 0.3f}});
  ASSERT_EQ(r.status, SolveStatus::Ok);
  EXPECT_EQ(r.voltage(3).re, 0.0f);
  EXPECT_EQ(r.voltage(3).im, 0.0f);
  EXPECT_EQ(r.current(3).im, 0.0f);  // DC fills the real parts only
}

// n resistors from nodes 1..n to ground, fed by a current source.
std::vector<Dev> resistorFan(int n) {
  std::vector<Dev> devs{{"CS", 0, 1, 1.0f}};
  for (int k = 1; k <= n; ++k) devs.push_back({"RES", k, 0, 1.0f});
  for (int k = 2; k <= n; ++k) devs.push_back({"RES", k - 1, k, 1.0f});
  return devs;
}

// n shorts in a chain from node 0 to node n, with a source and a resistor at its end.
std::vector<Dev> shortChain(int n) {
  // The source and its resistor sit on node n + 1, while the shorts run from node 0 to node n and
  // carry no current. The shorts tie nodes 1 to n to ground, so few voltage variables remain and
  // the number of norators is what reaches its limit.
  std::vector<Dev> devs{{"CS", 0, n + 1, 1.0f}, {"RES", n + 1, 0, 2.0f}};
  for (int k = 1; k <= n; ++k) devs.push_back({"SCR", k - 1, k});
  return devs;
}

struct FailureCase {
  const char* name;
  std::vector<Dev> devices;
  // Chooses solveAc or solveDc, which have different size limits.
  bool ac;
  SolveStatus status;
};

TEST(SolveNodal, FailuresAreReportedNotSolved) {
  // These lists stand on both sides of the limits: 30 voltage variables fit in DC and 31 do not,
  // 25 fit in AC and 26 do not. One node per resistor makes the count easy to see.
  std::vector<Dev> dc31 = resistorFan(31);
  dc31.resize(32);  // the fan alone: 31 variables
  std::vector<Dev> ac26 = resistorFan(26);
  // One source and 26 resistors to ground; the linking resistors are cut off.
  ac26.resize(27);
  std::vector<Dev> ac25 = resistorFan(25);
  ac25.resize(26);
  // Parallel sources and loops of shorts are refused because the last branch joins nodes that are
  // already joined, which leaves the split of current undefined. A floating pair fixes only the
  // difference of its two voltages. Unmatched nullators or norators give unequal numbers of
  // equations and unknowns, and in the nullator loop the numbers match but one equation repeats
  // another. The large case reaches 3e38 * 1e10 = 3e48 V, beyond a float's range but within a
  // double's, and must be solved.
  const FailureCase cases[] = {
      {"31 voltage variables", dc31, false, SolveStatus::NodeCapacityExceeded},
      {"26 complex voltage variables", ac26, true, SolveStatus::NodeCapacityExceeded},
      {"25 complex voltage variables fit", ac25, true, SolveStatus::Ok},
      {"30 variables fit", [] { auto d = resistorFan(30); d.resize(31); return d; }(), false, SolveStatus::Ok},
      {"a floating pair of nodes", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"RES", 2, 3, 1.0f}}, false,
       SolveStatus::NoSolution},
      {"a node tied to nothing but a source", {{"CS", 0, 1, 1.0f}}, false, SolveStatus::NoSolution},
      {"two voltage sources in parallel", {{"VS", 1, 0, 1.0f}, {"VS", 1, 0, 2.0f}, {"RES", 1, 0, 1.0f}}, false,
       SolveStatus::ParallelNorators},
      {"a loop of shorts", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"SCR", 1, 2}, {"SCR", 2, 0}, {"SCR", 1, 0}},
       false, SolveStatus::ParallelNorators},
      {"a short from a node to itself", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"SCR", 1, 1}}, true,
       SolveStatus::ParallelNorators},
      {"a loop of nullators", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"NUL", 1, 0}, {"NUL", 0, 1}, {"NOR", 1, 0},
                               {"NOR", 2, 0}, {"RES", 2, 0, 1.0f}}, false, SolveStatus::NoSolution},
      {"a norator without a nullator", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"NOR", 2, 0}, {"RES", 2, 1, 1.0f}},
       false, SolveStatus::NoSolution},
      {"a nullator without a norator", {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 1.0f}, {"NUL", 2, 0}}, true,
       SolveStatus::NoSolution},
      {"30 norators fit", shortChain(30), false, SolveStatus::Ok},
      {"31 norators", shortChain(31), false, SolveStatus::NoratorCapacityExceeded},
      {"a node voltage beyond single precision is solved", {{"CS", 0, 1, 3e38f}, {"RES", 1, 0, 1e10f}}, false, SolveStatus::Ok},
      {"a NaN resistance", {{"CS", 0, 1, 1.0f}, {"RES", 1, 0, NAN}}, false, SolveStatus::NoSolution},
      {"a NaN source in AC", {{"CS", 0, 1, NAN}, {"RES", 1, 0, 1.0f}}, true, SolveStatus::NoSolution},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Solved r = c.ac ? solveAc(c.devices) : solveDc(c.devices);
    // The circuits here must pass modelling, even those with NaN values, so that the status
    // compared next really comes from the solver.
    ASSERT_EQ(r.model, ModelStatus::Ok);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(SolveNodal, ADegenerateNoratorRenumbersNothing) {
  // The degenerate norator of the second source must leave the classes alone.
  Solved r = solveDc({{"VS", 1, 0, 1.0f}, {"VS", 1, 0, 2.0f}, {"RES", 1, 2, 1.0f}, {"RES", 2, 0, 1.0f}});
  ASSERT_EQ(r.status, SolveStatus::ParallelNorators);
  // The first source has put node 1 into class 0 and moved node 2 down to class 1. Had the second
  // source been merged as well, the classes above would have moved down again and node 2 would
  // have landed in class 0.
  EXPECT_EQ(r.system.rowClass[1], 0);
  EXPECT_EQ(r.system.rowClass[2], 1);
}

TEST(MergeClasses, HigherClassJoinsTheLowerAndTheRestMoveDown) {
  struct Case {
    // The pairs are node numbers, not class numbers, and are applied in order.
    std::vector<std::pair<int, int>> merges;
    std::vector<int> classes;  // nodes 0..4 afterwards
  };
  // The last case step by step, from 0 1 2 3 4: joining nodes 3 and 1 gives 0 1 2 1 3, as class 4
  // moves down to 3. Joining 4 and 0 gives 0 1 2 1 0, and joining 2 and 1 gives 0 1 1 1 0. The
  // cases name the higher node first or second, because the order of a pair must not matter.
  const Case cases[] = {
      {{{2, 4}}, {0, 1, 2, 3, 2}},
      {{{2, 4}, {1, 3}}, {0, 1, 2, 1, 2}},
      {{{1, 3}}, {0, 1, 2, 1, 3}},
      {{{4, 0}}, {0, 1, 2, 3, 0}},
      {{{3, 1}, {4, 0}, {2, 1}}, {0, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    ClassTable t{};
    // Each node starts in a class of its own. The whole table is filled, not just nodes 0 to 4,
    // because it is compared as a whole further down.
    for (int n = 0; n <= kModelNodeLimit; ++n) t[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
    for (auto [f, to] : c.merges) EXPECT_TRUE(mergeClasses(t, 4, f, to));
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(t[static_cast<std::size_t>(n)], c.classes[static_cast<std::size_t>(n)]) << n;
    ClassTable before = t;
    // The first pair is already in one class by now, so repeating it must return false and leave
    // the table as it was. The solver relies on such a result to detect parallel norators.
    EXPECT_FALSE(mergeClasses(t, 4, c.merges[0].first, c.merges[0].second));
    EXPECT_EQ(t, before);
  }
}

// Angles are compared without wrapping, so the wanted phase must be given as phaseDegrees returns
// it: -135, not 225.
void expectPhasor(ComplexValue z, double mag, double phase, const std::string& what) {
  expectNear(magnitude(z.re, z.im), mag, what + " magnitude");
  // A phasor of zero length has no meaningful angle, so its phase is skipped.
  if (mag > 1e-6) expectNear(phaseDegrees(z.re, z.im), phase, what + " phase");
}

TEST(SolveNodal, AcPhasors) {
  {
    SCOPED_TRACE("1 ohm and 1 farad at w = 1");
    // The impedance is 1 - j, so the current is 1 / sqrt(2) at 45 degrees, and the capacitor's
    // voltage lies 90 degrees behind it.
    Solved r = solveAc({{"VS", 1, 0, 1.0f, 0.0f}, {"RES", 1, 2, 1.0f}, {"CAP", 2, 0, 1.0f}});
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.voltage(3), 0.70710678f, -45.0f, "capacitor voltage");
    expectPhasor(r.current(3), 0.70710678f, 45.0f, "capacitor current");
    // The source's current is counted from + to - through the source, opposite to the loop
    // current, hence the 180 degrees.
    expectPhasor(r.current(1), 0.70710678f, 45.0f - 180.0f, "source current");
  }
  {
    SCOPED_TRACE("an inductor's current lags its voltage by 90 degrees");
    // The reactance is 4 * 0.5 = 2 ohms, so 2 V drive 1 A at 30 - 90 = -60 degrees.
    Solved r = solveAc({{"VS", 1, 0, 2.0f, 30.0f}, {"IND", 1, 0, 0.5f}}, 4.0f);
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.voltage(2), 2.0f, 30.0f, "inductor voltage");
    expectPhasor(r.current(2), 1.0f, -60.0f, "inductor current");
  }
  {
    SCOPED_TRACE("ideal transformer 1:2 loaded by 1 ohm");
    // Slots 2 and 3 are the two windings and slot 4 is the load. The load takes 2 V / 1 ohm = 2 A,
    // which leaves the secondary and so counts as -2. The ampere-turns must cancel, 1 * I1 + 2 *
    // (-2) = 0, so the primary takes 4 A.
    Solved r = solveAc({{"VS", 1, 0, 1.0f}, {"XFM", 1, 0, 1.0f}, {"+", 2, 0, 2.0f}, {"RES", 2, 0, 1.0f}});
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectNear(r.voltage(2).re, 1.0f, "primary voltage");
    expectNear(r.voltage(3).re, 2.0f, "secondary voltage");
    expectNear(r.current(3).re, -2.0f, "secondary current into the dotted node");
    expectNear(r.current(2).re, 4.0f, "primary current into the dotted node");
    expectNear(r.current(4).re, 2.0f, "load current");
  }
  {
    SCOPED_TRACE("coupled coils with M = 0 are two separate inductors");
    // Each coil has its own source, so any coupling between them would show in the currents: 1 V /
    // 2 ohms at -90 degrees, and 1 V / 4 ohms at 90 - 90 = 0 degrees.
    Solved r = solveAc({{"VS", 1, 0, 1.0f}, {"VS", 2, 0, 1.0f, 90.0f}, {"ML", 1, 0, 2.0f, 0.0f}, {"+", 2, 0, 4.0f}});
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.current(3), 0.5f, -90.0f, "first coil");
    expectPhasor(r.current(4), 0.25f, 0.0f, "second coil");
    expectPhasor(r.voltage(3), 1.0f, 0.0f, "first coil voltage");
    expectPhasor(r.voltage(4), 1.0f, 90.0f, "second coil voltage");
  }
  {
    SCOPED_TRACE("a capacitor at w = 0 is open, an inductor a short");
    // No current flows through the first branch, so the capacitor shows the full 1 V; in the
    // second the resistor alone limits the current to 1 A.
    Solved r = solveAc({{"VS", 1, 0, 1.0f}, {"RES", 1, 2, 1.0f}, {"CAP", 2, 0, 1.0f}, {"RES", 1, 3, 1.0f},
                     {"IND", 3, 0, 1.0f}},
                    0.0f);
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.voltage(3), 1.0f, 0.0f, "capacitor voltage");
    expectPhasor(r.current(3), 0.0f, 0.0f, "capacitor current");
    expectPhasor(r.voltage(5), 0.0f, 0.0f, "inductor voltage");
    expectPhasor(r.current(5), 1.0f, 0.0f, "inductor current");
  }
  {
    // I = 10 / (5 - j5) = 1 + j through the resistor, sensed by three sources.
    SCOPED_TRACE("two CCS and a CVS sense one resistor");
    // The loads are slots 5, 7 and 9, each 1 ohm, so their voltages equal the sensed current times
    // the gains 2, 3 and -1. The negative gain turns 45 degrees into -135.
    Solved r = solveAc({{"VS", 1, 0, 10.0f}, {"RES", 1, 2, 5.0f}, {"CAP", 2, 0, 0.2f}, {"CCS", 0, 3, 2.0f, 0, 2},
                        {"RES", 3, 0, 1.0f}, {"CVS", 4, 0, 3.0f, 0, 2}, {"RES", 4, 0, 1.0f},
                        {"CCS", 0, 5, -1.0f, 0, 2}, {"RES", 5, 0, 1.0f}});
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.current(2), std::sqrt(2.0f), 45.0f, "sensed resistor");
    expectPhasor(r.voltage(2), 5.0f * std::sqrt(2.0f), 45.0f, "sensed resistor voltage");
    expectPhasor(r.voltage(5), 2.0f * std::sqrt(2.0f), 45.0f, "first CCS load");
    expectPhasor(r.voltage(7), 3.0f * std::sqrt(2.0f), 45.0f, "CVS load");
    expectPhasor(r.voltage(9), std::sqrt(2.0f), -135.0f, "inverting CCS load");
  }
  {
    SCOPED_TRACE("a 0-henry inductor is a short a CCS can sense");
    // The CCS drives 2 A from ground into node 2. Its own voltage is ground minus node 2, so it
    // has the opposite phase to its current.
    Solved r = solveAc({{"CS", 0, 1, 1.0f, 90.0f}, {"IND", 1, 0, 0.0f}, {"CCS", 0, 2, 2.0f, 0, 2}, {"RES", 2, 0, 1.0f}});
    ASSERT_EQ(r.status, SolveStatus::Ok);
    expectPhasor(r.current(2), 1.0f, 90.0f, "inductor current");
    expectPhasor(r.current(3), 2.0f, 90.0f, "CCS current");
    expectPhasor(r.voltage(3), 2.0f, -90.0f, "CCS voltage");
  }
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// The output-node field means something only to an op amp; whatever a file
// holds there for another device neither adds nodes nor refuses the circuit.
TEST(SolveNodal, OutNodeOfDevicesOtherThanOpAmpsIsIgnored) {
  // The last field of each row is the output node: one unused number, one negative and one larger,
  // none of which names a node of this divider.
  const std::vector<Dev> divider = {{"VS", 1, 0, 10.0f, 0.0f, 0, 7},
                                    {"RES", 1, 2, 1000.0f, 0.0f, 0, -3},
                                    {"RES", 2, 0, 1000.0f, 0.0f, 0, 12}};
  for (bool ac : {false, true}) {
    SCOPED_TRACE(ac ? "AC" : "DC");
    Solved r = ac ? solveAc(divider) : solveDc(divider);
    ASSERT_EQ(r.model, ModelStatus::Ok);
    ASSERT_EQ(r.status, SolveStatus::Ok);
    // Counting any of the stray output nodes would raise this number.
    EXPECT_EQ(r.network.nodeCount, 3);  // nodes 1 and 2 and the source's internal node
    expectNear(r.voltage(3).re, 5.0, "lower resistor");
  }
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// A quantity that is exactly 0 comes out as 0, not as the rounding residue of
// the elimination: a resistor hanging off one node, the diagonal of a
// balanced bridge (its arms in exact ratio 1 : 2), in DC and in AC.
TEST(Nodal, ExactZerosAreZero) {
  // Nodes 2 and 3 both sit at two thirds of the source voltage. Slot 6 is the diagonal between
  // them and slot 7 ends at node 4, where nothing else is connected, so neither can carry current.
  const std::vector<Dev> bridge = {{"VS", 1, 0, 1.7f},  {"RES", 1, 2, 0.1f}, {"RES", 2, 0, 0.2f},
                                   {"RES", 1, 3, 0.7f}, {"RES", 3, 0, 1.4f}, {"RES", 2, 3, 3.3f},
                                   {"RES", 3, 4, 4.7f}};
  const Solved dc = solveDc(bridge);
  ASSERT_EQ(dc.status, SolveStatus::Ok);
  for (int k : {6, 7}) {
    // EXPECT_EQ is used on purpose: a tolerance would also accept a rounding residue.
    EXPECT_EQ(dc.voltage(k).re, 0.0) << k;
    EXPECT_EQ(dc.current(k).re, 0.0) << k;
  }
  // The arm next to the diagonal must still carry current, so a solver that turned everything into
  // zero would fail here.
  EXPECT_NE(dc.current(2).re, 0.0);
  EXPECT_NEAR(dc.voltage(3).re, 1.7 * 2.0 / 3.0, 1e-15);
  std::vector<Dev> ac = bridge;
  // Vector indices count from 0, so entries 5 and 6 are slots 6 and 7. The arms stay resistive and
  // the bridge stays balanced at any frequency, whatever the diagonal is.
  ac[5] = {"CAP", 2, 3, 1e-3f};
  ac[6] = {"IND", 3, 4, 2.2f};
  const Solved a = solveAc(ac, 314.0f);
  ASSERT_EQ(a.status, SolveStatus::Ok);
  for (int k : {6, 7}) {
    EXPECT_EQ(a.voltage(k).re, 0.0) << k;
    EXPECT_EQ(a.voltage(k).im, 0.0) << k;
    EXPECT_EQ(a.current(k).re, 0.0) << k;
    EXPECT_EQ(a.current(k).im, 0.0) << k;
  }
  EXPECT_EQ(a.voltage(3).im, 0.0);  // a real source into resistors: no imaginary part at all
}

}  // namespace
}  // namespace zarb
