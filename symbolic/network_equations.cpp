/*
 * Builds the matrix M and right-hand side b of a network with exact symbolic entries. The
 * constructor fixes the column layout (merged voltages, then norator currents, then states) and
 * checks that the system is square. matrix fills the rows from it, and the add methods then write
 * border rows below, which pick out the quantities wanted.
 */
#include "symbolic/network_equations.h"

namespace zarb {

NetworkEquations::NetworkEquations(const ModelNetwork& network, NetworkDrive drive, const ElementValues& values,
                                   const GiNaC::symbol& s)
    : net_(network), values_(values), s_(s), drive_(drive),
      noratorColumn_(static_cast<std::size_t>(network.elementCount) + 1, -1) {
  const int nodes = network.nodeCount;
  for (int n = 0; n <= kModelNodeLimit; ++n) classes_[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  voltages_ = nodes;
  // A nullator that joins two classes removes one unknown voltage; its current is zero, so it adds
  // no unknown.
  for (int k = 1; k <= network.elementCount; ++k) {
    const ModelElement& e = network.element(k);
    if (e.is(ElementKind::Nullator)) {
      if (mergeClasses(classes_, nodes, e.fromNode, e.toNode))
        --voltages_;
      else
        valid_ = false;
    }
    if (e.is(ElementKind::Admittance) && powerOfS(e.value.entry) != 0) valid_ = false;
  }
  // Norator columns follow the voltages, so they can be numbered only once every nullator has been
  // merged.
  for (int k = 1; k <= network.elementCount; ++k)
    if (network.element(k).is(ElementKind::Norator)) noratorColumn_[static_cast<std::size_t>(k)] = voltages_ + norators_++;
  size_ = voltages_ + norators_ + network.stateCount;
  // The rates add one row and one column per state, so only the rest has to balance: 5 nodes with
  // 2 effective nullators leave 3 voltages and need 2 norators.
  valid_ = valid_ && voltages_ + norators_ == nodes;
}

GiNaC::ex NetworkEquations::admittance(const ElementValue& y) const {
  return isReciprocal(y.entry) ? values_.reciprocal(y) : values_.stored(y);
}

BorderedMatrix NetworkEquations::matrix(int borderRows) const {
  BorderedMatrix m(size_, borderRows);
  const int b = size_, states = net_.stateCount;
  auto row = [](int node) { return node - 1; };  // ground has no row
  auto put = [&](int r, int c, const GiNaC::ex& v) {
    if (r >= 0 && c >= 0) m.add(r, c, v);
  };
  // The rate rows follow the node rows; in a valid system the row of a state has the same number
  // as its column.
  auto rateRow = [&](int state) { return net_.nodeCount + state - 1; };
  for (int k = 1; k <= net_.elementCount; ++k) {
    const ModelElement& e = net_.element(k);
    const int rf = row(e.fromNode), rt = row(e.toNode);
    const int cf = voltageColumn(e.fromNode), ct = voltageColumn(e.toNode);
    const int j = noratorColumn_[static_cast<std::size_t>(k)];
    if (e.is(ElementKind::Admittance)) {
      const GiNaC::ex y = admittance(e.value);
      // Rows go by node but columns by merged class: between two nodes tied by a nullator, y and
      // -y meet in one column and cancel.
      put(rf, cf, y), put(rf, ct, -y), put(rt, cf, -y), put(rt, ct, y);
    } else if (e.is(ElementKind::Norator)) {
      put(rf, j, 1), put(rt, j, -1);
    } else if (e.is(ElementKind::CurrentSource)) {
      // A current from the from node to the to node: a state, the unit input,
      // or (DC) the source's value.
      if (e.driveState >= 1 && e.driveState <= states) {
        put(rf, stateColumn(e.driveState), 1), put(rt, stateColumn(e.driveState), -1);
      } else if (drive_.sourceValues || k == drive_.inputElement) {
        const GiNaC::ex i = drive_.sourceValues ? values_.stored(e.value) : GiNaC::ex(1);
        // The source current leaves the from node, so moving it to the right-hand side turns its
        // sign there.
        put(rf, b, -i), put(rt, b, i);
      }
    }
    // The rate equation J - f s X = 0 of the state this element gives the
    // rate of (J a state norator's current or an inductor's voltage, f its
    // factor); for a factor 1/v the row is v J - s X = 0.
    if (e.rateState >= 1 && e.rateState <= states) {
      // Multiplying a 1/v row through by v keeps the reciprocal out of the matrix and leaves the
      // solution unchanged.
      const int r = rateRow(e.rateState), x = stateColumn(e.rateState);
      const GiNaC::ex v = values_.stored(e.value);
      const bool over = isReciprocal(e.value.entry);
      const GiNaC::ex factorOfJ = over ? v : GiNaC::ex(1);
      if (e.is(ElementKind::Norator)) {
        put(r, j, factorOfJ);
      } else {
        put(r, cf, factorOfJ), put(r, ct, -factorOfJ);
      }
      put(r, x, over ? GiNaC::ex(-s_) : -v * s_);
    }
  }
  return m;
}

// Ground has no column, so a voltage against ground adds a single term.
void NetworkEquations::addVoltage(BorderedMatrix& m, int r, int fromNode, int toNode, const GiNaC::ex& factor) const {
  if (const int c = voltageColumn(fromNode); c >= 0) m.add(size_ + r, c, factor);
  if (const int c = voltageColumn(toNode); c >= 0) m.add(size_ + r, c, -factor);
}

// An element without a norator column leaves the border row as it was.
void NetworkEquations::addNoratorCurrent(BorderedMatrix& m, int r, int element) const {
  if (element >= 1 && element <= net_.elementCount && noratorColumn_[static_cast<std::size_t>(element)] >= 0)
    m.add(size_ + r, noratorColumn_[static_cast<std::size_t>(element)], 1);
}

void NetworkEquations::addState(BorderedMatrix& m, int r, int state) const {
  if (state >= 1 && state <= net_.stateCount) m.add(size_ + r, stateColumn(state), 1);
}

// The minus sign matches quantity: with M = 2, b = 6 and border row (5, -1), the bordered
// determinant is -32, and 32 / 2 = 16 = 5 * 3 + 1.
void NetworkEquations::addConstant(BorderedMatrix& m, int r, const GiNaC::ex& value) const { m.add(size_ + r, size_, -value); }

}  // namespace zarb
