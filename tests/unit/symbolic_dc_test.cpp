// DC voltages and currents in the element symbols: the textbook formulas,
// and random circuits of every DC device kind whose formulas, with the values
// put in, give the numeric solution (to its own accuracy, 1e-6 of the largest
// value: the formulas are exact, the double-precision solution is not).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/network/nodal.h"
#include "tests/unit/spread_circuits.h"
#include "tests/unit/symbolic_test_support.h"

namespace zarb {
namespace {

using test::Dev;

// Each row is a fixed circuit with the voltage and current expected for one of its devices. The
// formulas are compared as algebra, so an expected one may be written in any equal form.
struct TextbookCase {
  const char* name;
  std::vector<Dev> devices;
  // Counted from 1 in the order of devices, as are the numbers in the symbols: 3 in the divider
  // row is the resistor R3.
  int device;
  const char* voltage;
  // For an op amp, current into its output counts as positive: V1/R2 when inverting, -V1/R4 when
  // not.
  const char* current;
};

// Nodes: VS 1 is the source; an IOA is (+ input, - input, 0, 0, 0, output).
const TextbookCase kTextbook[] = {
    {"divider", {{"VS", 1, 0, 10}, {"RES", 1, 2, 1000}, {"RES", 2, 0, 2000}}, 3, "V1*R3/(R2+R3)", "V1/(R2+R3)"},
    {"bridge Thevenin voltage",
     {{"VS", 1, 0, 10}, {"RES", 1, 2, 100}, {"RES", 2, 0, 200}, {"RES", 1, 3, 150}, {"RES", 3, 0, 250}, {"OCR", 2, 3}},
     6, "V1*(R3/(R2+R3)-R5/(R4+R5))", "0"},
    {"inverting amplifier",
     {{"VS", 1, 0, 1}, {"RES", 1, 2, 1000}, {"RES", 2, 3, 4700}, {"IOA", 0, 2, 0, 0, 0, 3}}, 4, "-V1*R3/R2", "V1/R2"},
    {"non-inverting amplifier",
     {{"VS", 1, 0, 1}, {"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 2, 9000}, {"RES", 2, 0, 1000}}, 2, "V1*(R3+R4)/R4",
     "-V1/R4"},
    {"transistor stage -gm (RC || RL)",
     {{"VS", 1, 0, 0.01f}, {"RES", 1, 0, 2500}, {"VCS", 2, 0, 0.04f, 0, 2}, {"RES", 2, 0, 5000}, {"RES", 2, 0, 10000}}, 4,
     "-G3*V1*R4*R5/(R4+R5)", "-G3*V1*R5/(R4+R5)"},
    {"current source into a current divider", {{"CS", 0, 1, 0.002f}, {"RES", 1, 0, 100}, {"RES", 1, 0, 300}}, 3,
     "I1*R2*R3/(R2+R3)", "I1*R2/(R2+R3)"},
};

TEST(SymbolicDc, TextbookFormulas) {
  for (const TextbookCase& c : kTextbook) {
    SCOPED_TRACE(c.name);
    const test::DcFormulas f(c.devices);
    // The formulas and symbols may be missing after a failed run, so is() must not be reached
    // then.
    ASSERT_EQ(f.status, SymbolicStatus::Ok);
    EXPECT_TRUE(f.is(c.device, c.voltage, c.current));
  }
}

TEST(SymbolicDc, ValuesKeptAsNumbersEnterExactly) {
  // Only R3 symbolic: v(3) = 10 R3 / (1000 + R3).
  const test::DcFormulas f({{"VS", 1, 0, 10}, {"RES", 1, 2, 1000}, {"RES", 2, 0, 2000}}, {"R3"});
  ASSERT_EQ(f.status, SymbolicStatus::Ok);
  EXPECT_TRUE(f.is(3, "10*R3/(1000+R3)", "10/(1000+R3)"));
  const GiNaC::symbol s("s");
  // The printer puts the symbol before the number, whatever order the formula was built in. Index
  // 2 is device 3.
  EXPECT_EQ(FormulaPrinter(*f.values, s, Notation::Text).value(f.formulas[2].voltage), "10*R3/(R3 + 1000)");
}

// Each symbol left in the ratio must have a stored value, because ex_to does not check that the
// result is a number.
double valueAt(const Ratio& r, const ElementValues& values) {
  const GiNaC::ex v = (r.num / r.den).subs(values.storedValues());
  return GiNaC::ex_to<GiNaC::numeric>(GiNaC::evalf(v)).to_double();
}

TEST(SymbolicDc, RandomCircuitsGiveTheNumericSolution) {
  test::spread::RandomCircuits circuits(2026u, false);
  std::mt19937 g(26);
  int solved = 0;
  for (int trial = 0; trial < 400 && solved < 150; ++trial) {
    const test::spread::Circuit c = circuits.next();
    DeviceList list = test::makeList(c.devices, false);
    ModelNetwork net;
    NodalSystem system;
    NodalSolution numeric;
    // A circuit that cannot be modelled or solved has no reference solution, so it is passed over
    // and not counted.
    if (buildModelNetwork(list, Domain::DC, kDcNetworkLimits, net).status != ModelStatus::Ok ||
        solveNodal(net, list, Domain::DC, kDcNetworkLimits, system, numeric) != SolveStatus::Ok)
      continue;
    std::vector<std::string> keep;
    // About half the symbols are kept, six at most; the rest enter as numbers.
    for (const ElementSymbol& x : circuitSymbols(net, list, Program::DC, true))
      if (g() % 2 == 0 && keep.size() < 6) keep.push_back(x.name);
    // An empty list would mean "all symbolic" to DcFormulas and lift the limit of six.
    if (keep.empty()) continue;
    const test::DcFormulas f(c.devices, keep);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(f.status, SymbolicStatus::Ok);
    // The tolerance follows the circuit's largest value: with 10 V as the largest, each voltage
    // may be off by 1e-5 V, even one that is nearly zero.
    double largestV = 0, largestI = 0;
    for (int k = 1; k <= list.deviceCount; ++k) {
      largestV = std::max(largestV, std::fabs(numeric.branchVoltage[static_cast<std::size_t>(k)].re));
      largestI = std::max(largestI, std::fabs(numeric.branchCurrent[static_cast<std::size_t>(k)].re));
    }
    for (int k = 1; k <= list.deviceCount; ++k) {
      // Formulas count from 0, the numeric branches from 1.
      const DeviceFormulas& d = f.formulas[static_cast<std::size_t>(k - 1)];
      EXPECT_NEAR(valueAt(d.voltage, *f.values), numeric.branchVoltage[static_cast<std::size_t>(k)].re, 1e-6 * largestV)
          << "voltage of device " << k;
      EXPECT_NEAR(valueAt(d.current, *f.values), numeric.branchCurrent[static_cast<std::size_t>(k)].re, 1e-6 * largestI)
          << "current of device " << k;
    }
    ++solved;
  }
  // Without this the test could pass with hardly any circuit compared.
  EXPECT_GE(solved, 150);
}

}  // namespace
}  // namespace zarb
