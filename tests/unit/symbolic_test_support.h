// The symbolic results of small circuits for the tests: a run of the DC or
// the transfer-function program's modelling and the symbolic solution, with
// formulas read in the circuit's own symbols.
#pragma once

#include <ginac/ginac.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/devices/model_network.h"
#include "symbolic/element_symbols.h"
#include "symbolic/formula_text.h"
#include "symbolic/ratio.h"
#include "symbolic/symbolic_dc.h"
#include "symbolic/symbolic_transfer.h"
#include "tests/unit/reactive_circuit.h"

namespace zarb::test {

// Whether the ratio equals the formula, written in the circuit's symbols.
inline bool sameFormula(const Ratio& r, const ElementValues& values, const std::string& formula) {
  GiNaC::parser read(values.table());
  read.strict = true;
  const GiNaC::ex expected = read(formula);
  return GiNaC::normal(r.num / r.den - expected).is_zero();
}

struct DcFormulas {
  DeviceList list;
  ModelNetwork network;
  SymbolList symbols;
  std::optional<ElementValues> values;  // the one set of symbols the formulas are in
  std::vector<DeviceFormulas> formulas;
  SymbolicStatus status = SymbolicStatus::Failed;

  // keep: the symbols that stay symbolic (empty: all).
  explicit DcFormulas(const std::vector<Dev>& devs, const std::vector<std::string>& keep = {})
      : list(makeList(devs, false)) {
    if (buildModelNetwork(list, Domain::DC, kDcNetworkLimits, network).status != ModelStatus::Ok) return;
    symbols = circuitSymbols(network, list, Program::DC, true);
    for (ElementSymbol& x : symbols)
      x.symbolic = keep.empty() || std::find(keep.begin(), keep.end(), x.name) != keep.end();
    std::vector<int> devices;
    for (int k = 1; k <= list.deviceCount; ++k) devices.push_back(k);
    values.emplace(symbols);
    SymbolicBudget budget;
    status = symbolicDc(network, list, *values, devices, budget, formulas);
  }
  bool is(int device, const std::string& voltage, const std::string& current) const {
    const DeviceFormulas& f = formulas.at(static_cast<std::size_t>(device - 1));
    return sameFormula(f.voltage, *values, voltage) && sameFormula(f.current, *values, current);
  }
};

struct TransferFormulas {
  DeviceList list;
  ReactiveRun run;
  SymbolList symbols;
  GiNaC::symbol s{"s"};
  std::optional<ElementValues> values;
  SymbolicTransfer transfer;
  SymbolicStatus status = SymbolicStatus::Failed;

  TransferFormulas(const std::vector<Dev>& devs, int outputDevice, int outputKind,
                   const std::vector<std::string>& keep = {})
      : list(reactiveList(devs, outputDevice, outputKind)), run(list, Program::TF) {
    if (!run.ok) return;
    symbols = circuitSymbols(run.net.network, list, Program::TF, false);
    for (ElementSymbol& x : symbols)
      x.symbolic = keep.empty() || std::find(keep.begin(), keep.end(), x.name) != keep.end();
    values.emplace(symbols);
    SymbolicBudget budget;
    status = symbolicTransfer(run.net.network, run.net.outputElement, list.output.outputKind, *values, s, budget, transfer);
  }
  bool agrees() const { return agreesWithNumbers(transfer, *values, s, run.analysis.num, run.analysis.den); }
  std::string text(const std::vector<Ratio>& p) const { return FormulaPrinter(*values, s, Notation::Text).polynomial(p); }
  std::string latex(const std::vector<Ratio>& p) const { return FormulaPrinter(*values, s, Notation::Latex).polynomial(p); }
};

}  // namespace zarb::test
