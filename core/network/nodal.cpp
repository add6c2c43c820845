/*
 * Solves the modelled network for its node voltages, branch voltages and branch currents, for DC
 * or AC. Norators merge node equations into row classes and nullators merge node voltages into
 * column classes, and the stamping helpers add each admittance and current source to one dense
 * system through those two tables. The solved voltages give the currents of admittances and
 * sources, whose sums at the nodes feed a second, smaller system for the norator currents. Both
 * systems use the matrix in NodalSystem one after the other, so the voltages are read out before
 * the second is built. An exact solution runs last, on the filled results.
 */
#include "core/network/nodal.h"

#include "core/network/exact_solution.h"

#include <algorithm>
#include <cmath>

#include "core/network/complex.h"
#include "core/devices/slot_map.h"

namespace zarb {
namespace {

using Equations = LinearSystem<double, kNodalEquationLimit>;

std::int16_t& at(ClassTable& t, int n) { return t[static_cast<std::size_t>(n)]; }
int classOf(const ClassTable& t, int n) { return t[static_cast<std::size_t>(n)]; }
ComplexValue& at(std::array<ComplexValue, kModelNodeLimit + 1>& a, int n) { return a[static_cast<std::size_t>(n)]; }

bool finite(ComplexValue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The classes of one element's nodes; o and o2 are the offsets of the AC
// real/imaginary halves (0 in DC).
struct Terminals {
  // The row classes pick the equations a branch current enters, the column classes the unknowns it
  // depends on. They differ once a norator or nullator has merged nodes, so the two pairs must not
  // be swapped.
  int rF, rT, cF, cT;
};

Terminals terminalsOf(const NodalSystem& sys, const ModelElement& e) {
  return {classOf(sys.rowClass, e.fromNode), classOf(sys.rowClass, e.toNode),
          classOf(sys.columnClass, e.fromNode), classOf(sys.columnClass, e.toNode)};
}

// The only writes into the matrix: a conductance between two nodes and a
// current driven from one node to the other. A term whose row or column
// class is the ground is left out.
void stampConductance(Equations& q, const Terminals& t, int o, int o2, double g) {
  // Current g (V(from) - V(to)) leaves the from row and enters the to row. For 2 siemens between
  // unmerged nodes 1 and 2, a(1,1) and a(2,2) gain 2 while a(1,2) and a(2,1) lose 2. If a nullator
  // ties node 2 to ground, cT is 0 and only the entries of column 1 remain: +2 in row 1 and -2 in
  // row 2.
  if (t.rT != 0 && t.cT != 0) q.a(o + t.rT, o2 + t.cT) = q.a(o + t.rT, o2 + t.cT) + g;
  if (t.rT != 0 && t.cF != 0) q.a(o + t.rT, o2 + t.cF) = q.a(o + t.rT, o2 + t.cF) - g;
  if (t.rF != 0 && t.cT != 0) q.a(o + t.rF, o2 + t.cT) = q.a(o + t.rF, o2 + t.cT) - g;
  if (t.rF != 0 && t.cF != 0) q.a(o + t.rF, o2 + t.cF) = q.a(o + t.rF, o2 + t.cF) + g;
}

void stampCurrent(Equations& q, const Terminals& t, int o, double value) {
  // The right-hand side holds current driven into a node, so a source of 3 A gives -3 in its from
  // row and +3 in its to row.
  if (t.rF != 0) q.b(o + t.rF) = q.b(o + t.rF) - value;
  if (t.rT != 0) q.b(o + t.rT) = q.b(o + t.rT) + value;
}

// Every element's nodes within 0..nodeCount, and the counts within capacity.
bool wellFormed(const ModelNetwork& net) {
  // The counts are tested first because the loop indexes elements up to elementCount. Once this
  // returns true, the nodes of every element can index the class tables and voltage arrays without
  // further tests.
  if (net.elementCount < 0 || net.elementCount > kModelElementCapacity) return false;
  if (net.nodeCount < 0 || net.nodeCount > kModelNodeLimit) return false;
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    if (e.fromNode < 0 || e.fromNode > net.nodeCount || e.toNode < 0 || e.toNode > net.nodeCount) return false;
  }
  return true;
}

// Without s an admittance is real; with s = j omega (or its reciprocal) imaginary.
bool realAdmittance(const ModelElement& e) { return powerOfS(e.value.entry) == 0; }

bool stampDc(const ModelNetwork& net, NodalSystem& sys) {
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    const Terminals t = terminalsOf(sys, e);
    if (e.is(ElementKind::Admittance)) {
      const double g = sys.elementNumber[static_cast<std::size_t>(k)].re;
      if (!std::isfinite(g)) return false;
      stampConductance(sys.equations, t, 0, 0, g);
    } else if (e.is(ElementKind::CurrentSource)) {
      const double i = sys.elementNumber[static_cast<std::size_t>(k)].re;
      if (!std::isfinite(i)) return false;
      stampCurrent(sys.equations, t, 0, i);
    }
  }
  return true;
}

// Rows 1..N: G x - B y = Jr; rows N+1..2N: B x + G y = Ji, where variable n is
// the real part of class n and N+n its imaginary part.
bool stampAc(const ModelNetwork& net, NodalSystem& sys, int n) {
  // The first pass fills the real rows, the second the imaginary rows. With n = 3, an imaginary
  // admittance between unmerged, ungrounded nodes 1 and 2 reaches a(1,4) with -B in the first pass
  // and a(4,1) with +B in the second, while a conductance reaches a(1,1) and a(4,4).
  for (int pass = 0; pass < 2; ++pass) {
    const int o = pass == 0 ? 0 : n;
    const int o2 = pass == 0 ? n : 0;
    for (int k = 1; k <= net.elementCount; ++k) {
      const ModelElement& e = net.element(k);
      const Terminals t = terminalsOf(sys, e);
      if (e.is(ElementKind::Admittance)) {
        const ComplexValue y = sys.elementNumber[static_cast<std::size_t>(k)];
        if (realAdmittance(e)) {
          if (!std::isfinite(y.re)) return false;
          stampConductance(sys.equations, t, o, o, y.re);
        } else {
          if (!std::isfinite(y.im)) return false;
          stampConductance(sys.equations, t, o, o2, pass == 0 ? -y.im : y.im);
        }
      } else if (e.is(ElementKind::CurrentSource)) {
        const ComplexValue i = sys.elementNumber[static_cast<std::size_t>(k)];
        if (!std::isfinite(i.re) || !std::isfinite(i.im)) return false;
        stampCurrent(sys.equations, t, o, pass == 0 ? i.re : i.im);
      }
    }
  }
  return true;
}

ComplexValue difference(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

}  // namespace

ComplexValue sourceCurrent(const ModelElement& e, Domain domain) {
  const double m = valueOf(e.value);
  if (domain != Domain::AC) return {m, 0.0};
  const double p = valueOf(e.phase);
  return {phasorRe(m, p), phasorIm(m, p)};
}

// In DC the frequency is passed as 0, so the frequency stored in the network has no influence
// there.
ComplexValue admittanceAt(const ModelElement& e, const ModelNetwork& network, Domain domain) {
  const AdmittanceParts y = admittanceOf(e.value, domain == Domain::AC ? valueOf(network.frequency) : 0.0);
  return {y.re, y.im};
}

// Voltage and Current read the real part alone, which is the whole value in DC. The magnitudes and
// phases come from the polar arrays, which solveNodal computes for AC only. The final return
// covers a value outside the enumeration.
double printedNumber(const NodalSolution& solution, int k, PrintedValue value) {
  const auto at = static_cast<std::size_t>(k);
  switch (value) {
    case PrintedValue::Voltage: return solution.branchVoltage[at].re;
    case PrintedValue::Current: return solution.branchCurrent[at].re;
    case PrintedValue::VoltageMagnitude: return solution.voltagePolar[at].magnitude;
    case PrintedValue::VoltagePhase: return solution.voltagePolar[at].phase;
    case PrintedValue::CurrentMagnitude: return solution.currentPolar[at].magnitude;
    case PrintedValue::CurrentPhase: return solution.currentPolar[at].phase;
  }
  return 0.0;
}

// Returns the first entry matching both the element and the quantity, or null when there is none.
// The pointer leads into the solution, so it must not be used after the solution is changed or
// destroyed.
const DecimalReal* exactDigitsOf(const NodalSolution& solution, int k, PrintedValue value) {
  for (const ExactDigits& d : solution.exactDigits)
    if (d.element == k && d.value == value) return &d.digits;
  return nullptr;
}

// Gives both classes the lower number and moves the higher ones down by one, so that classes stay
// numbered without gaps and can serve as matrix indices. From 0 1 2 3 4, joining nodes 1 and 3
// gives 0 1 2 1 3. Ground keeps class 0 because the lower number wins, which is why the loop may
// start at node 1. Returns false, with the table unchanged, when the nodes already share a class.
bool mergeClasses(ClassTable& table, int nodeCount, int fromNode, int toNode) {
  const int p = classOf(table, fromNode), q = classOf(table, toNode);
  const int hi = std::max(p, q), lo = std::min(p, q);
  if (hi == lo) return false;
  for (int j = 1; j <= nodeCount; ++j) {
    std::int16_t& c = at(table, j);
    if (c == hi) c = static_cast<std::int16_t>(lo);
    if (c > hi) c = static_cast<std::int16_t>(c - 1);
  }
  return true;
}

// Both sys and sol are reset on entry, and several failures return after part of sol has been
// written, so its contents count only when the status is Ok.
SolveStatus solveNodal(const ModelNetwork& net, const DeviceList& list, Domain domain,
                       const NetworkLimits& limits, NodalSystem& sys, NodalSolution& sol) {
  sys = NodalSystem{};
  sol = NodalSolution{};
  // Each node starts as a class of its own; the merges below only ever lower these numbers.
  for (int n = 0; n <= kModelNodeLimit; ++n) {
    at(sys.rowClass, n) = static_cast<std::int16_t>(n);
    at(sys.columnClass, n) = static_cast<std::int16_t>(n);
  }
  const SlotMap map = mapDeviceSlots(list, domain);
  if (!wellFormed(net) || !map.consistent) return SolveStatus::NoSolution;
  const int nodeCount = net.nodeCount;
  const bool ac = domain == Domain::AC;

  // Merge node equations along norators and node voltages along nullators.
  const int noratorLimit = std::clamp(limits.noratorLimit, 0, kNodalEquationLimit);
  // Kept until the whole network has been scanned, so that exceeding a capacity is reported in
  // preference to a tied nullator or norator.
  SolveStatus tied = SolveStatus::Ok;  // the first nullor across nodes already merged
  int nullatorMerges = 0, noratorMerges = 0;
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    if (e.is(ElementKind::Norator)) {
      // Tested before the increment, which keeps the list write in bounds and the later norator
      // system within the matrix.
      if (sys.noratorCount >= noratorLimit) return SolveStatus::NoratorCapacityExceeded;
      sys.noratorList[static_cast<std::size_t>(++sys.noratorCount)] = {e.fromNode, e.toNode,
                                                                      static_cast<std::int16_t>(k)};
      if (mergeClasses(sys.rowClass, nodeCount, e.fromNode, e.toNode))
        ++noratorMerges;
      else if (tied == SolveStatus::Ok)
        tied = SolveStatus::ParallelNorators;
    } else if (e.is(ElementKind::Nullator)) {
      if (mergeClasses(sys.columnClass, nodeCount, e.fromNode, e.toNode))
        ++nullatorMerges;
      else if (tied == SolveStatus::Ok)
        tied = SolveStatus::NoSolution;
    }
  }
  // Each successful nullator merge removes one unknown: 5 nodes with 2 merges leave 3 variables,
  // which make 3 rows in DC and 6 in AC.
  const int n = nodeCount - nullatorMerges;
  sys.variableCount = n;
  const int rows = ac ? 2 * n : n;
  if (n > limits.nodeCapacity || rows > kNodalEquationLimit) return SolveStatus::NodeCapacityExceeded;
  if (tied != SolveStatus::Ok) return tied;
  // Otherwise rows would be left out of, or missing from, the voltage system.
  if (noratorMerges != nullatorMerges) return SolveStatus::NoSolution;

  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    ComplexValue& number = sys.elementNumber[static_cast<std::size_t>(k)];
    if (e.is(ElementKind::CurrentSource)) number = sourceCurrent(e, domain);
    if (e.is(ElementKind::Admittance)) number = admittanceAt(e, net, domain);
  }
  Equations& q = sys.equations;
  if (!(ac ? stampAc(net, sys, n) : stampDc(net, sys))) return SolveStatus::NoSolution;
  if (solveLinear(q, rows, ac ? RightHandSides::Two : RightHandSides::One) != LinearStatus::Ok)
    return SolveStatus::NoSolution;
  // Nodes in column class 0 are held at ground and keep their reset value. This copy has to
  // precede the norator system, which overwrites the same b.
  for (int node = 0; node <= nodeCount; ++node) {
    const int c = classOf(sys.columnClass, node);
    if (c != 0) sol.nodeVoltage[static_cast<std::size_t>(node)] = {q.b(c), ac ? q.b(n + c) : 0.0};
  }
  if (ac)
    for (int c = 1; c <= n; ++c) q.c(c) = q.b(n + c);

  // Branch quantities; the currents of admittances and current sources also sum up
  // at their nodes for the norator equations.
  auto voltage = [&](int node) { return sol.nodeVoltage[static_cast<std::size_t>(node)]; };
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    ComplexValue& v = sol.branchVoltage[static_cast<std::size_t>(k)];
    ComplexValue& i = sol.branchCurrent[static_cast<std::size_t>(k)];
    v = difference(voltage(e.fromNode), voltage(e.toNode));
    if (e.is(ElementKind::CurrentSource)) {
      i = sys.elementNumber[static_cast<std::size_t>(k)];
    } else if (!e.is(ElementKind::Admittance)) {
      continue;
    } else if (ac) {
      i = complexMultiply(v, sys.elementNumber[static_cast<std::size_t>(k)]);
    } else {
      // A resistance divides: the current of the value as it is stored.
      const double r = valueOf(e.value);
      // Dividing by the stored resistance rounds once, where multiplying by its reciprocal rounds
      // twice: 49 V across 49 ohms gives exactly 1 A, but 49 * (1.0 / 49) falls just below 1 in
      // double precision.
      i = {e.value.entry == ValueEntry::Reciprocal ? v.re / r : v.re * r, 0.0};
    }
    // nodeResidual collects the net current arriving at each node, so a branch adds at its to node
    // and subtracts at its from node. Nullators carry none, and norators are still unknown here.
    ComplexValue& into = at(sys.nodeResidual, e.toNode);
    into = {into.re + i.re, into.im + i.im};
    ComplexValue& outOf = at(sys.nodeResidual, e.fromNode);
    outOf = {outOf.re - i.re, outOf.im - i.im};
  }
  // Devices whose principal element ends on an internal node show their own
  // terminal voltage.
  for (int w = 1; w <= map.slotCount; ++w) {
    if (!net.ownTerminalVoltage[static_cast<std::size_t>(w)]) continue;
    const Device& winding = list.slot(w);
    // wellFormed looked only at the network, so the device's own nodes need their own range test
    // before they index the voltages.
    if (winding.fromNode < 0 || winding.fromNode > nodeCount || winding.toNode < 0 || winding.toNode > nodeCount ||
        w > net.elementCount)
      return SolveStatus::NoSolution;
    // Replaced only after the loop above, because the element's current has to follow from the
    // voltage across the element itself.
    sol.branchVoltage[static_cast<std::size_t>(w)] = difference(voltage(winding.fromNode), voltage(winding.toNode));
  }

  // Norator currents: Kirchhoff's current law at every node of a merged group
  // but its highest-numbered one, and at every node of the ground group but 0.
  if (sys.noratorCount > 0) {
    int row = 0;
    for (int p = 1; p <= nodeCount; ++p) {
      const int r = classOf(sys.rowClass, p);
      // The equations of a merged group add up to a row already solved, so one node per group is
      // redundant. With norators 1-3 and 4-0 on four nodes, the row classes are 0 1 2 1 0; nodes 1
      // and 4 get equations, node 2 stands alone and node 3 is the highest of its group. That
      // makes two rows for two norators.
      bool shared = r == 0;
      for (int other = p + 1; other <= nodeCount && !shared; ++other) shared = classOf(sys.rowClass, other) == r;
      if (!shared) continue;
      if (++row > sys.noratorCount) return SolveStatus::ParallelNorators;
      for (int j = 1; j <= sys.noratorCount; ++j) {
        const NoratorEnds& nor = sys.noratorList[static_cast<std::size_t>(j)];
        double& a = q.a(row, j);
        a = 0.0;
        // Norator currents leaving the node count +1 and those entering it -1, which balances the
        // arriving current on the right-hand side.
        if (nor.fromNode == p) a = 1.0;
        if (nor.toNode == p) a = -1.0;
      }
      q.b(row) = at(sys.nodeResidual, p).re;
      q.c(row) = at(sys.nodeResidual, p).im;
    }
    if (row < sys.noratorCount) return SolveStatus::ParallelNorators;
    if (solveLinear(q, sys.noratorCount, ac ? RightHandSides::Two : RightHandSides::One) != LinearStatus::Ok)
      return SolveStatus::ParallelNorators;
    for (int j = 1; j <= sys.noratorCount; ++j) {
      const int k = sys.noratorList[static_cast<std::size_t>(j)].element;
      sol.branchCurrent[static_cast<std::size_t>(k)] = {q.b(j), ac ? q.c(j) : 0.0};
    }
  }

  for (int k = 1; k <= net.elementCount; ++k)
    if (!finite(sol.branchVoltage[static_cast<std::size_t>(k)]) || !finite(sol.branchCurrent[static_cast<std::size_t>(k)]))
      return SolveStatus::NoSolution;
  for (int node = 0; node <= nodeCount; ++node)
    if (!finite(sol.nodeVoltage[static_cast<std::size_t>(node)])) return SolveStatus::NoSolution;
  // Taken after the terminal voltages were replaced, so the polar values describe the same
  // voltages as the rectangular ones.
  if (ac)
    for (int k = 1; k <= net.elementCount; ++k) {
      const ComplexValue v = sol.branchVoltage[static_cast<std::size_t>(k)], i = sol.branchCurrent[static_cast<std::size_t>(k)];
      sol.voltagePolar[static_cast<std::size_t>(k)] = {magnitude(v.re, v.im), phaseDegrees(v.re, v.im)};
      sol.currentPolar[static_cast<std::size_t>(k)] = {magnitude(i.re, i.im), phaseDegrees(i.re, i.im)};
    }
  // The printed numbers are those of the exact solution, rounded once.
  if (solveExactly(net, domain, list, map, sys, sol) == ExactOutcome::Singular) return SolveStatus::NoSolution;
  return SolveStatus::Ok;
}

}  // namespace zarb
