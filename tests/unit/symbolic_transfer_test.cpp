// Transfer functions in the element symbols: textbook formulas and their
// standard parameters, the printed forms, and random circuits of every device
// kind whose symbolic N and D, with the values put in, are exactly the
// numeric engine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "symbolic/bounded_run.h"
#include "tests/unit/mna_oracle.h"
#include "tests/unit/symbolic_test_support.h"

namespace zarb {
namespace {

using test::Dev;

// The README's Sallen-Key: unity-gain low-pass, R2 R3 in series, C4 to the
// output, C5 to ground, an ideal op amp follower, R7 a load.
const std::vector<Dev> kSallenKey = {{"VS", 1, 0},           {"RES", 1, 2, 1e4f},           {"RES", 2, 3, 1e4f},
                                     {"CAP", 2, 4, 2e-8f},   {"CAP", 3, 0, 1e-8f},          {"IOA", 3, 4, 0, 0, 0, 4},
                                     {"RES", 4, 0, 2e3f}};

TEST(SymbolicTransfer, SallenKeyAsPrinted) {
  // Device 6 is the op amp, whose output is node 4.
  const test::TransferFormulas f(kSallenKey, 6, test::kVoltage);
  ASSERT_EQ(f.status, SymbolicStatus::Ok);
  EXPECT_TRUE(f.agrees());
  // The load R7 appears in neither polynomial, since the ideal op amp holds its output voltage
  // whatever the load.
  EXPECT_EQ(f.text(f.transfer.num), "1/(R2*R3*C4*C5)");
  EXPECT_EQ(f.text(f.transfer.den), "s^2 + s*(R2 + R3)/(R2*R3*C4) + 1/(R2*R3*C4*C5)");
  EXPECT_EQ(f.latex(f.transfer.num), "\\frac{1}{R_{2} R_{3} C_{4} C_{5}}");
  EXPECT_EQ(f.latex(f.transfer.den),
            "s^{2} + \\frac{s \\left(R_{2} + R_{3}\\right)}{R_{2} R_{3} C_{4}} + \\frac{1}{R_{2} R_{3} C_{4} C_{5}}");
  SymbolicBudget budget;
  const std::optional<StandardParameters> p = standardParameters(f.transfer, *f.values, budget);
  // Each parameter is optional, and all four are read below, so the test has to end here if one is
  // missing.
  ASSERT_TRUE(p && p->omega0Squared && p->qOverOmega0 && p->gainAtZero && p->gainAtInfinity);
  const FormulaPrinter text(*f.values, f.s, Notation::Text), latex(*f.values, f.s, Notation::Latex);
  // The outside factor {1, 1} is the ratio 1/1, which leaves the bare root.
  EXPECT_EQ(text.squareRoot({1, 1}, *p->omega0Squared), "1/sqrt(R2*R3*C4*C5)");
  // Q is (Q/w0) * sqrt(w0^2). With the values above, Q/w0 = 1e-4 s and w0^2 = 5e7, so Q is about
  // 0.707.
  EXPECT_EQ(text.squareRoot(*p->qOverOmega0, *p->omega0Squared), "sqrt(R2*R3*C4/C5)/(R2 + R3)");
  EXPECT_EQ(latex.squareRoot(*p->qOverOmega0, *p->omega0Squared),
            "\\frac{\\sqrt{\\frac{R_{2} R_{3} C_{4}}{C_{5}}}}{R_{2} + R_{3}}");
  // At s = 0 the two equal constant terms divide to 1; at infinity the gain is 0 because D has the
  // higher degree.
  EXPECT_EQ(text.value(*p->gainAtZero), "1");
  EXPECT_EQ(text.value(*p->gainAtInfinity), "0");
}

// The formulas of the textbooks, each with its parameters (Q^2 and w0^2, as
// the square roots print them).
struct TextbookCase {
  const char* name;
  std::vector<Dev> devices;
  // The output device, counted from 1 as in the symbol names.
  int output;
  int kind;
  // A power that is absent needs an explicit 0: "1/R3;0" is s/R3.
  const char* num;  // N(s) and D(s) coefficients, highest power first, ";" between
  const char* den;
  const char* omega0Squared;  // "" where there is none
  // Q itself holds a square root; its square is a plain ratio and can be compared as algebra. For
  // the series RLC it is 0.1/(100^2 * 1e-6) = 10.
  const char* qSquared;
  // Given for the first-order rows only; the RC low-pass has 1000 * 1e-6 = 1 ms.
  const char* tau;
};

// Each D is written with a leading coefficient of 1, and N is divided by the same factor. A row
// that left out this scaling would fail even if its quotient N/D were right.
const TextbookCase kTextbook[] = {
    {"RC low-pass", {{"VS", 1, 0}, {"RES", 1, 2, 1000}, {"CAP", 2, 0, 1e-6f}}, 3, test::kVoltage, "1/(R2*C3)",
     "1;1/(R2*C3)", "", "", "R2*C3"},
    {"RC high-pass current", {{"VS", 1, 0}, {"CAP", 1, 2, 1e-6f}, {"RES", 2, 0, 1000}}, 3, test::kCurrent, "1/R3;0",
     "1;1/(R3*C2)", "", "", "R3*C2"},
    {"series RLC across C", {{"VS", 1, 0}, {"RES", 1, 2, 100}, {"IND", 2, 3, 0.1f}, {"CAP", 3, 0, 1e-6f}}, 4,
     test::kVoltage, "1/(L3*C4)", "1;R2/L3;1/(L3*C4)", "1/(L3*C4)", "L3/(R2^2*C4)", ""},
    {"Sallen-Key", kSallenKey, 6, test::kVoltage, "1/(R2*R3*C4*C5)", "1;(R2+R3)/(R2*R3*C4);1/(R2*R3*C4*C5)",
     "1/(R2*R3*C4*C5)", "R2*R3*C4/(C5*(R2+R3)^2)", ""},
    {"inverting amplifier", {{"VS", 1, 0}, {"RES", 1, 2, 1000}, {"RES", 2, 3, 4700}, {"IOA", 0, 2, 0, 0, 0, 3}}, 4,
     test::kVoltage, "-R3/R2", "1", "", "", ""},
    {"non-inverting amplifier", {{"VS", 1, 0}, {"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 2, 9000}, {"RES", 2, 0, 1000}}, 2,
     test::kVoltage, "(R3+R4)/R4", "1", "", "", ""},
    // The one-pole op amp as a follower: A0 GBP / (A0 s + GBP (1 + A0)) after D is made monic.
    {"NOA follower", {{"VS", 1, 0}, {"NOA", 1, 2, 1e5f, 1e6f, 0, 2}, {"RES", 2, 0, 1000}}, 3, test::kVoltage, "GBP2",
     "1;GBP2*(A2+1)/A2", "", "", "A2/(GBP2*(A2+1))"},
};

// Empty pieces are kept, and a text without ";" comes back as one piece, so the number of pieces
// is the number of coefficients.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

void expectCoefficients(const std::vector<Ratio>& ascending, const char* highestFirst, const ElementValues& values) {
  std::vector<std::string> expected = split(highestFirst);
  // Reversed, index k is the coefficient of s^k on both sides.
  std::reverse(expected.begin(), expected.end());
  // A wrong degree shows up here and keeps the loop from reading past the shorter list. The ASSERT
  // leaves only this helper, so the calling test goes on with its other checks.
  ASSERT_EQ(ascending.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_TRUE(test::sameFormula(ascending[k], values, expected[k])) << "coefficient of s^" << k;
}

TEST(SymbolicTransfer, TextbookFormulas) {
  for (const TextbookCase& c : kTextbook) {
    SCOPED_TRACE(c.name);
    const test::TransferFormulas f(c.devices, c.output, c.kind);
    ASSERT_EQ(f.status, SymbolicStatus::Ok);
    EXPECT_TRUE(f.agrees());
    expectCoefficients(f.transfer.num, c.num, *f.values);
    expectCoefficients(f.transfer.den, c.den, *f.values);
    SymbolicBudget budget;
    const std::optional<StandardParameters> p = standardParameters(f.transfer, *f.values, budget);
    // The amplifiers without reactive devices have no w0, Q or time constant, so their rows end
    // before the parameters are required.
    if (f.transfer.order() == 0) continue;
    ASSERT_TRUE(p);
    // An empty expected string demands that the parameter is absent. The second condition keeps a
    // missing value from being read after the first check has failed.
    auto check = [&](const std::optional<Ratio>& got, const char* expected, const char* what) {
      EXPECT_EQ(got.has_value(), *expected != '\0') << what;
      if (got && *expected) {
        EXPECT_TRUE(test::sameFormula(*got, *f.values, expected)) << what;
      }
    };
    check(p->omega0Squared, c.omega0Squared, "w0^2");
    // Squares Q/w0 and multiplies by w0^2, numerators and denominators apart, so no root arises.
    // For the series RLC, (L3/R2)^2 / (L3*C4) gives L3/(R2^2*C4).
    std::optional<Ratio> qSquared;
    if (p->omega0Squared && p->qOverOmega0)
      qSquared = Ratio{GiNaC::expand(p->qOverOmega0->num * p->qOverOmega0->num * p->omega0Squared->num),
                       GiNaC::expand(p->qOverOmega0->den * p->qOverOmega0->den * p->omega0Squared->den)};
    check(qSquared, c.qSquared, "Q^2");
    check(p->timeConstant, c.tau, "tau");
  }
}

TEST(SymbolicTransfer, RandomCircuitsGiveTheNumericPolynomials) {
  std::mt19937 g(26);
  int solved = 0;
  std::array<int, 11> orders{};
  for (int trial = 0; trial < 2000 && solved < 300; ++trial) {
    // The target runs through 1 to 6 in turn, so each order gets its share of the trials.
    const int target = 1 + trial % 6;
    test::Circuit c = test::randomCircuit(g, target);
    if (c.outDevice == 0) continue;
    DeviceList list = test::reactiveList(c.devs, c.outDevice, c.outKind);
    test::ReactiveRun run(list, Program::TF);
    // Without the numeric polynomials there is nothing to compare with, so the circuit does not
    // count.
    if (!run.ok) continue;
    // 1 to 8 symbols, the others as numbers.
    std::vector<std::string> names;
    for (const ElementSymbol& x : circuitSymbols(run.net.network, list, Program::TF, false)) names.push_back(x.name);
    // Shuffling and then cutting the list gives a random choice of symbols. The fixed seed of g
    // makes the choices repeat from run to run.
    std::shuffle(names.begin(), names.end(), g);
    // The smaller size is taken because resize would otherwise fill the list up with empty names.
    names.resize(std::min<std::size_t>(names.size(), 1 + g() % 8));
    const test::TransferFormulas f(c.devs, c.outDevice, c.outKind, names);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(f.status, SymbolicStatus::Ok);
    EXPECT_TRUE(f.agrees());
    ++solved;
    // Counts the order the numeric run found, which need not be the target asked for.
    ++orders[static_cast<std::size_t>(f.run.tf.order)];
  }
  EXPECT_GE(solved, 300);
  // The total of 300 alone could be made up of low orders, so each order must also be seen at
  // least three times.
  for (int order = 1; order <= 6; ++order) EXPECT_GE(orders[static_cast<std::size_t>(order)], 3) << "order " << order;
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// 50 devices (more than the editor takes: the engine takes 50 slots), every
// value a symbol: a ring of resistors with chords, capacitors across some,
// resistors to ground. Far beyond any budget; the result must stop with the
// budget line within the budget.
std::vector<Dev> fiftyDevices() {
  std::vector<Dev> devs{{"VS", 1, 0}};
  const int nodes = 12;
  // With the source these make 12 devices; the resistors to ground bring the list to 24 and the
  // chords to 33.
  for (int n = 1; n < nodes; ++n) devs.push_back({"RES", n, n + 1, 1000.0f + static_cast<float>(n)});
  for (int n = 1; n <= nodes; ++n) devs.push_back({"RES", n, 0, 2000.0f + static_cast<float>(n)});
  for (int n = 1; n + 3 <= nodes; ++n) devs.push_back({"RES", n, n + 3, 3000.0f + static_cast<float>(n)});
  // Stops at 42 devices, after nine capacitors, which leaves room for eight more resistors.
  for (int n = 1; n + 2 <= nodes && devs.size() < 42; ++n) devs.push_back({"CAP", n, n + 2, 1e-6f * static_cast<float>(n)});
  // Joins n to 13 - n for n = 2 to 9. As 13 is odd, no resistor has both ends on one node.
  for (int n = 2; devs.size() < 50; ++n) devs.push_back({"RES", n, nodes + 1 - n, 4000.0f + static_cast<float>(n)});
  return devs;
}

TEST(SymbolicTransfer, FiftyDevicesStopWithinTheBudget) {
  const std::vector<Dev> devs = fiftyDevices();
  ASSERT_EQ(devs.size(), 50u);
  DeviceList list = test::reactiveList(devs, 50, test::kVoltage);
  // The capacity has to be raised before the run reads the list.
  list.capacity = kMaxSlots;
  test::ReactiveRun run(list, Program::TF);
  // The symbolic run below works on this network, so a circuit that the numeric engine refuses
  // must end the test here.
  ASSERT_TRUE(run.ok) << test::printedReport(list, run.report, Program::TF);
  const SymbolList symbols = circuitSymbols(run.net.network, list, Program::TF, false);
  // One symbol for each device but the source.
  EXPECT_EQ(symbols.size(), 49u);
  const auto start = std::chrono::steady_clock::now();
  // Only the status matters here, so the sheet goes back empty. The symbols are created inside the
  // callable, which puts that work under the budget too.
  const SheetResult r = computeWithinBudget([&](SymbolicBudget& budget) {
    const ElementValues values(symbols);
    const GiNaC::symbol s("s");
    SymbolicTransfer t;
    return SheetResult{symbolicTransfer(run.net.network, run.net.outputElement, list.output.outputKind, values, s, budget, t), {}};
  });
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, SymbolicStatus::OverBudget);
  // The time covers the whole call, so 0.1 s is allowed on top of the budget for starting and
  // stopping the child.
  EXPECT_LE(took, kSymbolicLimits.seconds + 0.1);
  std::printf("50 devices, 49 symbols: over budget after %.3f s\n", took);
}

}  // namespace
}  // namespace zarb
