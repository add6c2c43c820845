/*
 * Derives the transfer function of the last run again in element symbols and shows it as a sheet
 * of formulas. showSymbolicTransfer gathers the circuit's symbols, lets the user choose among them
 * and hands the work to transferSheet, which runs under a budget. That function forms N(s) and
 * D(s), compares them with the run's own polynomials and only then writes each formula twice, as
 * plain text and as LaTeX. A failure comes back as a status, printed as one line in place of the
 * sheet.
 */
#include "tf/symbolic_view.h"

#include <string>

#include "core/console/console.h"
#include "core/console/session.h"
#include "symbolic/bounded_run.h"
#include "symbolic/dialog/formula_pages.h"
#include "symbolic/dialog/symbol_choice.h"
#include "symbolic/formula_text.h"
#include "symbolic/symbolic_transfer.h"
#include "tf/tf_storage.h"

namespace zarb {
namespace {

// "the voltage across device 6 (IOA) for 1 V at device 1 (VS)"
std::string outputText(const DeviceList& list, const ReactiveNetwork& net) {
  // The blanks that pad a code are cut: "VS " at device 1 gives "device 1 (VS)".
  auto device = [&](int k) {
    std::string code(list.slot(k).codeText());
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return "device " + std::to_string(k) + " (" + code + ")";
  };
  const int o = list.output.outputDevice;
  std::string text = list.output.outputKind == 2 ? "the current through " : "the voltage across ";
  text += device(o);
  // Device numbers start at 1, so 0 means that no source was found and the clause is left out. The
  // loop does not stop at a match: the last source in the list is named.
  int source = 0;
  for (int k = 1; k <= list.deviceCount; ++k)
    if (net.network.inputElement != 0 && (list.slot(k).hasCode("VS ") || list.slot(k).hasCode("CS "))) source = k;
  if (source != 0) text += std::string(list.slot(source).hasCode("VS ") ? " for 1 V" : " for 1 A") + " at " + device(source);
  return text;
}

void addFormula(FormulaSheet& sheet, const FormulaPrinter& text, const FormulaPrinter& latex, std::string label,
                std::string latexLabel, const Ratio& value) {
  sheet.formulas.push_back({std::move(label), std::move(latexLabel), text.value(value), latex.value(value)});
}

// outside * sqrt(inside)
void addRoot(FormulaSheet& sheet, const FormulaPrinter& text, const FormulaPrinter& latex, std::string label,
             std::string latexLabel, const Ratio& outside, const Ratio& inside) {
  sheet.formulas.push_back({std::move(label), std::move(latexLabel), text.squareRoot(outside, inside),
                            latex.squareRoot(outside, inside)});
}

// Runs in the child of computeWithinBudget.
SheetResult transferSheet(const DeviceList& circuit, const TfStorage& st, const SymbolList& symbols,
                          SymbolicBudget& budget) {
  const ElementValues values(symbols);
  const GiNaC::symbol sv("s");
  SymbolicTransfer t;
  const SymbolicStatus status = symbolicTransfer(st.network.network, st.network.outputElement, circuit.output.outputKind, values, sv, budget, t);
  if (status != SymbolicStatus::Ok) return {status, {}};
  const std::optional<StandardParameters> parameters = standardParameters(t, values, budget);
  // standardParameters returns no status of its own, so an exhausted budget has to be told here
  // from a transfer function without such parameters.
  if (budget.exceeded()) return {SymbolicStatus::OverBudget, {}};
  if (!agreesWithNumbers(t, values, sv, st.analysis.num, st.analysis.den)) return {SymbolicStatus::Disagrees, {}};

  SheetResult r;
  FormulaSheet& sheet = r.sheet;
  sheet.title = "TRANSFER FUNCTION IN THE ELEMENT SYMBOLS";
  sheet.notes.push_back("H(s) = N(s)/D(s): " + outputText(circuit, st.network));
  const FormulaPrinter text(values, sv, Notation::Text), latex(values, sv, Notation::Latex);
  if (const std::string numbers = text.numbersUsed(); !numbers.empty()) sheet.notes.push_back("As numbers: " + numbers);
  sheet.formulas.push_back({"N(s)", "N(s)", text.polynomial(t.num), latex.polynomial(t.num)});
  sheet.formulas.push_back({"D(s)", "D(s)", text.polynomial(t.den), latex.polynomial(t.den)});
  if (parameters) {
    const StandardParameters& p = *parameters;
    const std::size_t first = sheet.formulas.size();
    if (p.timeConstant) addFormula(sheet, text, latex, "tau", "\\tau", *p.timeConstant);
    if (p.omega0Squared) addRoot(sheet, text, latex, "w0", "\\omega_{0}", Ratio{1, 1}, *p.omega0Squared);
    // Q is (Q/w0) * sqrt(w0^2), hence both are needed: 0.5 and 4 give 0.5 * 2 = 1.
    if (p.omega0Squared && p.qOverOmega0) addRoot(sheet, text, latex, "Q", "Q", *p.qOverOmega0, *p.omega0Squared);
    if (p.gainAtZero) addFormula(sheet, text, latex, "H(0)", "H(0)", *p.gainAtZero);
    if (p.gainAtInfinity) addFormula(sheet, text, latex, "H(inf)", "H(\\infty)", *p.gainAtInfinity);
    // Only the first parameter that was added gets the gap. N and D take places 0 and 1, so first
    // is 2; with no parameter added the size stays 2 and nothing is indexed.
    if (sheet.formulas.size() > first) sheet.formulas[first].gap = true;
  }
  return r;
}

}  // namespace

bool showSymbolicTransfer(Session& s, const TfStorage& st) {
  Console& con = s.console;
  SymbolList symbols = circuitSymbols(st.network.network, s.circuit, Program::TF, false);
  if (symbols.empty()) {
    con.line("No device of this circuit has a value to keep as a symbol");
    return false;
  }
  chooseSymbols(con, symbols);
  con.line("Please stand by ...");
  // Sent out now, or the line could wait in a buffer until the computation ends.
  con.flush();
  const SheetResult r = computeWithinBudget(
      [&](SymbolicBudget& budget) { return transferSheet(s.circuit, st, symbols, budget); });
  // False keeps transferMenu from redrawing, so the line stays on the screen.
  if (r.status != SymbolicStatus::Ok) {
    con.line(symbolicFailure(r.status));
    return false;
  }
  showFormulaSheet(s, r.sheet);
  return true;
}

}  // namespace zarb
