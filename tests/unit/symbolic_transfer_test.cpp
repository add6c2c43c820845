#include <gtest/gtest.h>

#include "symbolic/element_symbols.h"
#include "symbolic/formula_text.h"
#include "symbolic/symbolic_transfer.h"
#include "tests/unit/reactive_circuit.h"

namespace zarb {
namespace {

using test::Dev;

TEST(SymbolicTransfer, SallenKey) {
  DeviceList list = test::reactiveList({{"VS", 1, 0}, {"RES", 1, 2, 1e4f}, {"RES", 2, 3, 1e4f}, {"CAP", 2, 4, 2e-8f},
                                        {"CAP", 3, 0, 1e-8f}, {"IOA", 3, 4, 0, 0, 0, 4}, {"RES", 4, 0, 2e3f}},
                                       6, test::kVoltage);
  test::ReactiveRun run(list, Program::TF);
  ASSERT_TRUE(run.ok);
  const SymbolList symbols = circuitSymbols(run.net.network, list, Program::TF);
  ElementValues values(symbols, list);
  GiNaC::symbol s("s");
  SymbolicBudget budget;
  SymbolicTransfer t;
  ASSERT_EQ(symbolicTransfer(run.net, list.output, values, s, budget, t), SymbolicStatus::Ok);
  FormulaPrinter text(values, s, Notation::Text), latex(values, s, Notation::Latex);
  std::printf("N(s) = %s\nD(s) = %s\n", text.polynomial(t.num).c_str(), text.polynomial(t.den).c_str());
  std::printf("N(s) = %s\nD(s) = %s\n", latex.polynomial(t.num).c_str(), latex.polynomial(t.den).c_str());
  auto p = standardParameters(t, budget);
  ASSERT_TRUE(p);
  std::printf("w0 = %s\nQ = %s\nH0 = %s\n", text.squareRoot(*p->omega0Squared).c_str(), text.squareRoot(*p->qSquared).c_str(), text.value(*p->gainAtZero).c_str());
  EXPECT_TRUE(agreesWithNumbers(t, values, s, run.analysis.num, run.analysis.den));
}

}  // namespace
}  // namespace zarb
