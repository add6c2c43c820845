// Nodal solution of a modelled network. Nullators and norators never enter the
// matrix: a nullator merges the voltage variables of its two nodes (one column
// less), a norator merges their current equations (one row less). Resistors
// (AC: admittances) and current sources are stamped into what remains; the
// norator currents, which the merged equations no longer hold, come afterwards
// from Kirchhoff's current law at the merged nodes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/circuit/device_list.h"
#include "core/network/complex.h"
#include "core/devices/model_network.h"
#include "core/exact/decimal_real.h"
#include "core/exact/exact_polar.h"
#include "core/network/solve_linear.h"

namespace zarb {

// Rows of the one matrix: DC node voltages (30) or norators (30); AC the real
// and imaginary node equations (2 x 25) or norators (50).
inline constexpr int kNodalEquationLimit = 50;

using ClassTable = std::array<std::int16_t, kModelNodeLimit + 1>;

struct NoratorEnds {
  std::int16_t fromNode = 0;
  std::int16_t toNode = 0;
  std::int16_t element = 0;  // its place in the modelled network
};

// The equations of one solution; the caller keeps one for the program's run
// and solveNodal clears and refills it.
struct NodalSystem {
  LinearSystem<double, kNodalEquationLimit> equations;
  ClassTable rowClass{};     // row of node n's current equation; 0 = the ground row, never written
  ClassTable columnClass{};  // variable holding node n's voltage; 0 = ground
  std::array<ComplexValue, kModelNodeLimit + 1> nodeResidual{};  // current into node n through admittances and current sources
  std::array<NoratorEnds, kNodalEquationLimit + 1> noratorList{};  // indexed from 1, in element order
  // Per element: a current source's current, an admittance's y (DC: its
  // conductance), as sourceCurrent and admittanceAt give them once.
  std::array<ComplexValue, kModelElementCapacity + 1> elementNumber{};
  int noratorCount = 0;
  int variableCount = 0;  // N: node-voltage variables after merging (AC: complex ones)
};

// The numbers the result tables print of an element: DC its voltage and
// current, AC their magnitudes and phases.
enum class PrintedValue : std::uint8_t { Voltage, Current, VoltageMagnitude, VoltagePhase, CurrentMagnitude, CurrentPhase };

// One printed number's exact digits (see exactDigits).
struct ExactDigits {
  std::int16_t element = 0;
  PrintedValue value = PrintedValue::Voltage;
  DecimalReal digits;
};

// Per element (indexed from 1 as the network): the voltage V(fromNode) -
// V(toNode) and the current from fromNode to toNode through it. DC fills the
// real parts only. Special devices show their terminal voltage in place of
// their principal element's: VCS and CCS, and in AC the two windings of XFM and ML.
struct NodalSolution {
  std::array<ComplexValue, kModelElementCapacity + 1> branchVoltage{};
  std::array<ComplexValue, kModelElementCapacity + 1> branchCurrent{};
  std::array<ComplexValue, kModelNodeLimit + 1> nodeVoltage{};
  // AC: the same as magnitude and phase, each rounded once from the exact
  // value where the exact solution gives it (the principal elements).
  std::array<Polar, kModelElementCapacity + 1> voltagePolar{};
  std::array<Polar, kModelElementCapacity + 1> currentPolar{};
  // The exact digits of the printed numbers whose doubles lie so near a
  // decimal tie that they could print otherwise (mayPrintOtherwise): the
  // tables print these in their place. Few or none.
  std::vector<ExactDigits> exactDigits;
};

// A printed number of element k as the solution holds it, and its exact
// digits where they are recorded (else nullptr).
double printedNumber(const NodalSolution& solution, int k, PrintedValue value);
const DecimalReal* exactDigitsOf(const NodalSolution& solution, int k, PrintedValue value);

// The double-precision numbers of an element as the solution takes them: a
// current source's current (AC: its phasor) and an admittance's y at the
// network's frequency (DC: its conductance, the real part).
ComplexValue sourceCurrent(const ModelElement& e, Domain domain);
ComplexValue admittanceAt(const ModelElement& e, const ModelNetwork& network, Domain domain);

enum class SolveStatus : std::uint8_t {
  Ok,
  NodeCapacityExceeded,     // "Program node capacity exceeded"
  NoSolution,               // "No solution found"
  ParallelNorators,         // "Check for parallel norators"
  NoratorCapacityExceeded,  // more norators than the norator list holds
};

// Merges the classes of two nodes: the higher class joins the lower and the
// classes above it move down by one, so classes stay numbered without gaps and
// class 0 always holds node 0. Returns false, changing nothing, when both
// nodes are in one class already.
bool mergeClasses(ClassTable& table, int nodeCount, int fromNode, int toNode);

// Solves the network. A nullator across nodes already tied, a count of
// effective nullators that differs from that of effective norators, a
// singular voltage system or any non-finite result gives NoSolution; a norator
// across nodes already merged (a loop of norators, parallel voltage sources)
// or a singular norator system gives ParallelNorators.
SolveStatus solveNodal(const ModelNetwork& network, const DeviceList& list, Domain domain,
                       const NetworkLimits& limits, NodalSystem& system, NodalSolution& solution);

}  // namespace zarb
