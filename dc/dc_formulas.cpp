/*
 * Gives the voltage and current of the chosen devices as formulas in the element symbols. The
 * circuit is first solved in numbers, and the modelled network that this leaves in the session's
 * storage is what the symbolic solution works on. The user then chooses symbols and devices,
 * formulaSheet computes within a budget, and the finished sheet is shown.
 */
#include "dc/dc_formulas.h"

#include <string>

#include "core/console/console.h"
#include "core/console/network_run.h"
#include "core/console/session.h"
#include "core/devices/model_network.h"
#include "dc/dc_run.h"
#include "symbolic/bounded_run.h"
#include "symbolic/dialog/formula_pages.h"
#include "symbolic/dialog/symbol_choice.h"
#include "symbolic/formula_text.h"
#include "symbolic/symbolic_dc.h"

namespace zarb {

namespace {

// Runs in the child of computeWithinBudget.
SheetResult formulaSheet(const DeviceList& circuit, const ModelNetwork& network, const SymbolList& symbols,
                         const std::vector<int>& devices, SymbolicBudget& budget) {
  const ElementValues values(symbols);
  std::vector<DeviceFormulas> formulas;
  const SymbolicStatus status = symbolicDc(network, circuit, values, devices, budget, formulas);
  if (status != SymbolicStatus::Ok) return {status, {}};
  const GiNaC::symbol unused("s");
  // The printers take a symbol besides the values, and DC formulas have none to give, so an unused
  // one fills the place.
  const FormulaPrinter text(values, unused, Notation::Text), latex(values, unused, Notation::Latex);
  SheetResult r;
  FormulaSheet& sheet = r.sheet;
  sheet.title = "DC VOLTAGES AND CURRENTS IN THE ELEMENT SYMBOLS";
  sheet.notes.push_back("v(k): V(From node) - V(To node) of device k; i(k): its current from + to -");
  if (const std::string numbers = text.numbersUsed(); !numbers.empty()) sheet.notes.push_back("As numbers: " + numbers);
  for (const DeviceFormulas& f : formulas) {
    const std::string k = std::to_string(f.device);
    sheet.formulas.push_back({"v(" + k + ")", "v_{" + k + "}", text.value(f.voltage), latex.value(f.voltage), true});
    sheet.formulas.push_back({"i(" + k + ")", "i_{" + k + "}", text.value(f.current), latex.value(f.current)});
  }
  return r;
}

}  // namespace

void showDcFormulas(Session& s) {
  Console& con = s.console;
  // The circuit must solve in numbers first: its failures are reported as R reports them.
  if (!solveDcCircuit(s)) return;
  const NetworkStorage& st = networkStorage(s);
  SymbolList symbols = circuitSymbols(st.network, s.circuit, Program::DC, true);
  // Refused before any question is asked: without a symbol there is nothing to write a formula in.
  if (symbols.empty()) {
    s.runAborted = true;
    con.line("No device of this circuit has a value to keep as a symbol");
    return;
  }
  chooseSymbols(con, symbols);
  const std::vector<int> devices = chooseDevices(con, s.circuit.deviceCount);
  con.line("Please stand by ...");
  // Flushed here so that the message is out before the computation starts, which may take long.
  con.flush();
  // Only a status and finished texts come back; the symbolic expressions end inside formulaSheet.
  const SheetResult r = computeWithinBudget(
      [&](SymbolicBudget& budget) { return formulaSheet(s.circuit, st.network, symbols, devices, budget); });
  if (r.status != SymbolicStatus::Ok) {
    s.runAborted = true;
    con.line(symbolicFailure(r.status));
    return;
  }
  showFormulaSheet(s, r.sheet);
}

}  // namespace zarb
