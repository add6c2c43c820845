// The element symbols of a circuit: one for each device value that its
// modelled network uses, named from the device list (R2, C4, E3, GBP5), and
// the values the elements of the network carry in them.
#pragma once

#include <ginac/ginac.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"

namespace zarb {

struct ElementSymbol {
  int device = 0;
  Field field = Field::Value1;
  std::string name;    // "R2"
  std::string latex;   // "R_{2}"
  float stored = 0.0f; // the value the device holds
  bool symbolic = true;
};

// In device order, and for one device value1 before value2: the order in
// which formulas name them.
using SymbolList = std::vector<ElementSymbol>;

// The symbols of the device values that enter the network's equations: every
// admittance's, the rate factor of every state, and (sourceValues, DC) every
// current source's (a device replaced by a short or an open circuit has none).
SymbolList circuitSymbols(const ModelNetwork& network, const DeviceList& list, Program program, bool sourceValues);

// The values of the elements: a symbolic device value as its symbol X, any
// other as the exact rational the numeric engine uses. A value that enters as
// 1/X is written with a symbol of its own for 1/X, so that the equations stay
// polynomials; reciprocals() turns those back into 1/X.
class ElementValues {
 public:
  explicit ElementValues(const SymbolList& symbols);

  // The stored value v of an element value, and 1/v (a reciprocal symbol for
  // a symbolic one); the equations apply its rule (ValueEntry). A number of
  // the model itself (device 0) is always a number.
  GiNaC::ex stored(const ElementValue& v) const;
  GiNaC::ex reciprocal(const ElementValue& v) const;

  // Each reciprocal symbol with its symbol X; the substitutions of each
  // reciprocal by 1/X, and of each symbol (and reciprocal) by its stored
  // value (and its inverse).
  const std::vector<std::pair<GiNaC::symbol, GiNaC::symbol>>& reciprocalPairs() const { return pairs_; }
  const GiNaC::lst& reciprocals() const { return reciprocals_; }
  const GiNaC::lst& storedValues() const { return storedValues_; }

  const SymbolList& symbols() const { return symbols_; }
  // The symbols by name, for reading formulas (GiNaC's parser).
  GiNaC::symtab table() const;
  // The place of a symbol in the list, -1 for one not of it (s).
  int order(const GiNaC::symbol& x) const;

 private:
  const ElementSymbol* symbolic(const ElementValue& v, std::size_t& at) const;

  SymbolList symbols_;
  std::map<std::pair<int, Field>, std::size_t> index_;  // (device, field) to symbols_
  std::vector<GiNaC::symbol> x_;
  std::vector<GiNaC::symbol> inverse_;
  std::vector<std::pair<GiNaC::symbol, GiNaC::symbol>> pairs_;
  std::map<GiNaC::ex, int, GiNaC::ex_is_less> order_;
  GiNaC::lst reciprocals_;
  GiNaC::lst storedValues_;
};

}  // namespace zarb
