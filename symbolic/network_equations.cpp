#include "symbolic/network_equations.h"

namespace zarb {

NetworkEquations::NetworkEquations(const ModelNetwork& network, int stateCount, NetworkDrive drive,
                                   const ElementValues& values, const GiNaC::symbol& s)
    : net_(network), values_(values), s_(s), stateCount_(stateCount), drive_(drive),
      noratorColumn_(static_cast<std::size_t>(network.elementCount) + 1, -1) {
  const int nodes = network.nodeCount;
  for (int n = 0; n <= kModelNodeLimit; ++n) classes_[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
  voltages_ = nodes;
  for (int k = 1; k <= network.elementCount; ++k) {
    const ModelElement& e = network.element(k);
    if (e.hasKind("NUL")) {
      if (mergeClasses(classes_, nodes, e.fromNode, e.toNode))
        --voltages_;
      else
        valid_ = false;
    }
  }
  for (int k = 1; k <= network.elementCount; ++k)
    if (network.element(k).hasKind("NOR")) noratorColumn_[static_cast<std::size_t>(k)] = voltages_ + norators_++;
  size_ = voltages_ + norators_ + stateCount;
  valid_ = valid_ && voltages_ + norators_ == nodes;
}

BorderedMatrix NetworkEquations::matrix(int borderRows) const {
  BorderedMatrix m(size_, borderRows);
  const int b = size_;
  auto row = [](int node) { return node - 1; };  // ground has no row
  auto put = [&](int r, int c, const GiNaC::ex& v) {
    if (r >= 0 && c >= 0) m.add(r, c, v);
  };
  auto rateRow = [&](int state) { return net_.nodeCount + state - 1; };
  for (int k = 1; k <= net_.elementCount; ++k) {
    const ModelElement& e = net_.element(k);
    const int rf = row(e.fromNode), rt = row(e.toNode);
    const int cf = voltageColumn(e.fromNode), ct = voltageColumn(e.toNode);
    const int j = noratorColumn_[static_cast<std::size_t>(k)];
    if (e.hasKind("RES")) {
      const GiNaC::ex g = values_.conductance(e);
      put(rf, cf, g), put(rf, ct, -g), put(rt, cf, -g), put(rt, ct, g);
    } else if (e.hasKind("NOR")) {
      put(rf, j, 1), put(rt, j, -1);
    } else if (e.hasKind("CS ")) {
      // A current from the from node to the to node: a state, the unit input,
      // or (DC) the source's value.
      if (e.driveState >= 1 && e.driveState <= stateCount_) {
        put(rf, stateColumn(e.driveState), 1), put(rt, stateColumn(e.driveState), -1);
      } else if (drive_.sourceValues || k == drive_.inputElement) {
        const GiNaC::ex i = drive_.sourceValues ? values_.current(e) : GiNaC::ex(1);
        put(rf, b, -i), put(rt, b, i);
      }
    }
    if (e.rateState >= 1 && e.rateState <= stateCount_) {
      const int r = rateRow(e.rateState), x = stateColumn(e.rateState);
      if (e.hasKind("NOR") && e.im != 0.0) {  // NOA
        put(r, j, values_.stateValue(e, e.im));
        put(r, x, -s_);
      } else if (e.hasKind("NOR")) {  // CAP
        put(r, j, 1);
        put(r, x, -values_.stateValue(e, e.re) * s_);
      } else {  // IND
        put(r, cf, 1), put(r, ct, -1);
        put(r, x, -values_.stateValue(e, e.re) * s_);
      }
    }
  }
  return m;
}

void NetworkEquations::addVoltage(BorderedMatrix& m, int r, int fromNode, int toNode, const GiNaC::ex& factor) const {
  if (const int c = voltageColumn(fromNode); c >= 0) m.add(size_ + r, c, factor);
  if (const int c = voltageColumn(toNode); c >= 0) m.add(size_ + r, c, -factor);
}

void NetworkEquations::addNoratorCurrent(BorderedMatrix& m, int r, int element) const {
  if (element >= 1 && element <= net_.elementCount && noratorColumn_[static_cast<std::size_t>(element)] >= 0)
    m.add(size_ + r, noratorColumn_[static_cast<std::size_t>(element)], 1);
}

void NetworkEquations::addState(BorderedMatrix& m, int r, int state) const {
  if (state >= 1 && state <= stateCount_) m.add(size_ + r, stateColumn(state), 1);
}

void NetworkEquations::addConstant(BorderedMatrix& m, int r, const GiNaC::ex& value) const { m.add(size_ + r, size_, -value); }

}  // namespace zarb
