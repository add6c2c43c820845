// The equations of a modelled network in the element symbols, in the Laplace
// domain: Kirchhoff's current law at every node but ground, in the node
// voltages after the nullators have merged them, the current of every norator
// and one value X per state; then the rate equation of each state
//   CAP  J - C s X = 0      IND  V - L s X = 0      NOA  GBP J - s X = 0
// (J the current of the state's norator, V the voltage of its inductor). The
// state sources inject X; the input (transfer function) or every current
// source with its value (DC) is the right-hand side b of M x = b.
#pragma once

#include <ginac/ginac.h>

#include <vector>

#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "symbolic/bordered_determinants.h"
#include "symbolic/element_symbols.h"

namespace zarb {

// What drives the network: the unit input through one current source (the
// transfer function; no other source drives), or every current source with
// its own value (DC).
struct NetworkDrive {
  bool sourceValues = false;
  int inputElement = 0;  // with unit input: its current source (0: none)
};

class NetworkEquations {
 public:
  // The states are the network's own (none in DC).
  NetworkEquations(const ModelNetwork& network, NetworkDrive drive, const ElementValues& values, const GiNaC::symbol& s);

  // False when the nullators tie nodes already tied, the system is not
  // square, or an admittance has a rule these equations do not take (1/(s v)).
  bool valid() const { return valid_; }

  // An admittance's value as its rule enters it.
  GiNaC::ex admittance(const ElementValue& y) const;

  // M and b, with room for the border rows.
  BorderedMatrix matrix(int borderRows) const;

  // Terms of border row r: factor times a voltage, a norator's current, a
  // state, or a constant (the corner: y = c x + d is the border row (c, -d)).
  void addVoltage(BorderedMatrix& m, int r, int fromNode, int toNode, const GiNaC::ex& factor = 1) const;
  void addNoratorCurrent(BorderedMatrix& m, int r, int element) const;
  void addState(BorderedMatrix& m, int r, int state) const;
  void addConstant(BorderedMatrix& m, int r, const GiNaC::ex& value) const;

  // A linear quantity y of border row r: -bordered / det.
  static GiNaC::ex quantity(const GiNaC::ex& bordered) { return -bordered; }

 private:
  int voltageColumn(int node) const { return node == 0 ? -1 : classes_[static_cast<std::size_t>(node)] - 1; }
  int stateColumn(int state) const { return voltages_ + norators_ + state - 1; }

  const ModelNetwork& net_;
  const ElementValues& values_;
  GiNaC::symbol s_;
  NetworkDrive drive_;
  ClassTable classes_{};
  std::vector<int> noratorColumn_;  // by element, -1 for any other
  int voltages_ = 0;
  int norators_ = 0;
  int size_ = 0;
  bool valid_ = true;
};

}  // namespace zarb
