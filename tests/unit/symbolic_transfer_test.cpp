#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

#include "symbolic/element_symbols.h"
#include "symbolic/formula_text.h"
#include "symbolic/symbolic_transfer.h"
#include "tests/unit/random_circuit.h"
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
  const SymbolList symbols = circuitSymbols(run.net.network, list, Program::TF, false);
  ElementValues values(symbols);
  GiNaC::symbol s("s");
  SymbolicBudget budget;
  SymbolicTransfer t;
  ASSERT_EQ(symbolicTransfer(run.net, list.output, values, s, budget, t), SymbolicStatus::Ok);
  FormulaPrinter text(values, s, Notation::Text), latex(values, s, Notation::Latex);
  std::printf("N(s) = %s\nD(s) = %s\n", text.polynomial(t.num).c_str(), text.polynomial(t.den).c_str());
  std::printf("N(s) = %s\nD(s) = %s\n", latex.polynomial(t.num).c_str(), latex.polynomial(t.den).c_str());
  auto p = standardParameters(t, values, budget);
  ASSERT_TRUE(p);
  std::printf("w0 = %s\nQ = %s\nH0 = %s\n", text.squareRoot(*p->omega0Squared).c_str(), text.squareRoot(*p->qSquared).c_str(), text.value(*p->gainAtZero).c_str());
  EXPECT_TRUE(agreesWithNumbers(t, values, s, run.analysis.num, run.analysis.den));
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

TEST(SymbolicTransfer, RandomCircuitsGiveTheNumericPolynomials) {
  std::mt19937 g(26);
  int solved = 0, overBudget = 0;
  std::array<int, 11> orders{};
  double slowest = 0;
  for (int trial = 0; trial < 2000 && solved < 300; ++trial) {
    const int target = 1 + trial % 6;
    test::Circuit c = test::randomCircuit(g, target);
    if (c.outDevice == 0) continue;
    DeviceList list = test::reactiveList(c.devs, c.outDevice, c.outKind);
    test::ReactiveRun run(list, Program::TF);
    if (!run.ok) continue;
    SymbolList symbols = circuitSymbols(run.net.network, list, Program::TF, false);
    // 1 to 8 symbols, the others as numbers.
    std::shuffle(symbols.begin(), symbols.end(), g);
    const std::size_t keep = std::min<std::size_t>(symbols.size(), 1 + g() % 8);
    for (std::size_t i = 0; i < symbols.size(); ++i) symbols[i].symbolic = i < keep;
    std::sort(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) { return std::pair(a.device, a.field) < std::pair(b.device, b.field); });
    ElementValues values(symbols);
    GiNaC::symbol s("s");
    SymbolicBudget budget;
    SymbolicTransfer t;
    const auto start = std::chrono::steady_clock::now();
    const SymbolicStatus status = symbolicTransfer(run.net, list.output, values, s, budget, t);
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (status == SymbolicStatus::OverBudget) {
      ++overBudget;
      continue;
    }
    ASSERT_EQ(status, SymbolicStatus::Ok);
    EXPECT_TRUE(agreesWithNumbers(t, values, s, run.analysis.num, run.analysis.den));
    ++solved;
    ++orders[static_cast<std::size_t>(run.tf.order)];
  }
  std::printf("symbolic: %d solved, %d over budget, slowest %.3f s; orders", solved, overBudget, slowest);
  for (int k = 0; k <= 10; ++k) std::printf(" %d", orders[static_cast<std::size_t>(k)]);
  std::printf("\n");
  EXPECT_GE(solved, 300);
}

}  // namespace
}  // namespace zarb
