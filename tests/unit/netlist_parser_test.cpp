#include "net/netlist_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "net/deck_files.h"
#include "net/spice_number.h"
#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

// parseNetlist returns only the result and fills list and input by reference, so all three are
// kept together for the checks.
struct Imported {
  NetlistImport result;
  DeviceList list;
  InputFunction input;
};

Imported importWith(const std::string& text, Program program, const ImportChoices& choices,
                    const NetlistSource& source = textOnlySource()) {
  Imported i;
  i.list.capacity = program == Program::AC ? 50 : 40;
  i.list.pairedSlots = program == Program::AC;
  i.result = parseNetlist(text, program, ImportLimits{i.list.capacity, 30}, choices, i.list, i.input, source);
  return i;
}

Imported import(const std::string& text, Program program, std::optional<OutputChoice> output = std::nullopt) {
  return importWith(text, program, ImportChoices{output, {}, {}});
}

bool hasNote(const NetlistImport& r, std::string_view text) {
  for (const std::string& n : r.notes)
    if (n.find(text) != std::string::npos) return true;
  return false;
}

// Arguments left out are still checked, as zeros. value2 is not compared, so tests that depend on
// a phase, a mutual inductance or an initial value check it themselves.
void expectDevice(const Device& d, std::string_view code, int from, int to, float v1 = 0.0f, int cont = 0,
                  int out = 0) {
  SCOPED_TRACE(std::string(code));
  EXPECT_EQ(d.codeText(), code);
  EXPECT_EQ(d.fromNode, from);
  EXPECT_EQ(d.toNode, to);
  EXPECT_FLOAT_EQ(d.value1, v1);
  EXPECT_EQ(d.contDevice, cont);
  EXPECT_EQ(d.outNode, out);
}

TEST(SpiceNumber, EngineeringSuffixesAndUnits) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1000", 1000},  {"4.7k", 4700},    {"4.7K", 4700},   {"1meg", 1e6},    {"1MEG", 1e6},  {"1M", 1e-3},
      {"2.2kOhm", 2200}, {"10uF", 1e-5},  {"22p", 22e-12},  {"3n", 3e-9},     {"1f", 1e-15},  {"2g", 2e9},
      {"1t", 1e12},    {"1e3", 1000},     {"-2.5m", -2.5e-3}, {"+5", 5},      {"1mil", 25.4e-6}, {".5", 0.5},
  };
  for (const Case& c : cases) {
    std::optional<double> v = parseSpiceNumber(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_NEAR(*v, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
  // A scale is read exactly as the exponent it stands for: one rounding, the nearest double.
  for (const auto& [text, value] : {std::pair{"10u", 10e-6}, std::pair{"470n", 470e-9}, std::pair{"4.7k", 4.7e3},
                                    std::pair{"1.5e3k", 1.5e6}, std::pair{"-3.3p", -3.3e-12}, std::pair{"7e-3meg", 7e3},
                                    std::pair{"1e-300f", 1e-315}, std::pair{"10mil", 254e-6}})
    EXPECT_EQ(parseSpiceNumber(text), value) << text;
  for (const char* bad : {"", "k", "1.5.3", "5k1", "1e400", "inf", "nan", "+-5", "1,5", "1e308k", "1e999999999999999999k"})
    EXPECT_FALSE(parseSpiceNumber(bad)) << bad;
  // Too large for a double: nothing, and told so; too small: never 0.
  for (const char* large : {"1e400", "-1e400", "1e308k", "1e999999999999999999k"})
    EXPECT_TRUE(isSpiceNumberTooLarge(large)) << large;
  for (const char* other : {"1e308", "1e-400", "abc", "5k1"}) EXPECT_FALSE(isSpiceNumberTooLarge(other)) << other;
  for (const char* tiny : {"1e-400", "0.0000001e-320", "1e-315f", "-1e-999999999999999999"}) {
    const std::optional<double> v = parseSpiceNumber(tiny);
    ASSERT_TRUE(v) << tiny;
    EXPECT_EQ(std::fabs(*v), std::numeric_limits<double>::denorm_min()) << tiny;
    EXPECT_EQ(std::signbit(*v), tiny[0] == '-') << tiny;
  }
  EXPECT_EQ(parseSpiceNumber("0e-400"), 0.0);
  EXPECT_EQ(spiceValue(4.7e-6f), "4.7e-06");
  EXPECT_EQ(spiceValue(1000.0f), "1000");
}

TEST(NetlistParser, NamesCommentsContinuationsAndSources) {
  // in, out, x and hv become nodes 1 to 4, and GND is node 0 whatever its case. R2 gets its value
  // from the continuation line. The R9 card would be refused if it were read, so the import
  // succeeds only because reading stops at .end.
  const Imported i = import(
      "title line: never a card\n"
      "* a comment\n"
      "Vin in GND DC 1.5\n"
      "R1 in out 4.7k ; trailing comment\n"
      "\n"
      "R2 out 0\n"
      "+ 2.2k\n"
      "Isrc 0 out 1m\n"
      "Vamm out x 0\n"
      "Rx x 0 100\n"
      "F1 0 out Vamm 2\n"
      "H1 hv 0 Vamm -3\n"  // a second source sensing the same ammeter
      "Rh hv 0 1\n"
      ".op\n"
      ".end\n"
      "R9 junk after the end\n",
      Program::DC);
  ASSERT_TRUE(i.result.ok) << i.result.reason;
  ASSERT_EQ(i.list.deviceCount, 9);
  expectDevice(i.list.slot(1), "VS ", 1, 0, 1.5f);
  expectDevice(i.list.slot(2), "RES", 1, 2, 4700.0f);
  expectDevice(i.list.slot(3), "RES", 2, 0, 2200.0f);
  expectDevice(i.list.slot(4), "CS ", 0, 2, 1e-3f);
  expectDevice(i.list.slot(5), "SCR", 2, 3);  // a zero-volt source: the ammeter of F1
  expectDevice(i.list.slot(7), "CCS", 0, 2, 2.0f, 5);
  expectDevice(i.list.slot(8), "CVS", 4, 0, -3.0f, 5);
  const std::vector<std::string> wanted = {"title: title line: never a card", "node GND -> 0", "node in -> 1",
                                           "node out -> 2", "node x -> 3"};
  // Fatal, because the next line takes five notes from the front. They are the title and then the
  // nodes by number. Later notes are left unchecked.
  ASSERT_GE(i.result.notes.size(), wanted.size());
  EXPECT_EQ(std::vector<std::string>(i.result.notes.begin(), i.result.notes.begin() + 5), wanted);
}

// A line of separators alone (commas, form feeds, a stray CR) is a card of no
// tokens: it is read past as a blank line is.
TEST(NetlistParser, ACardOfSeparatorsAloneIsReadPast) {
  for (const std::string blank : {",", ",,", " ,", "\f", "\v", "\r", " \t,\f\v"}) {
    SCOPED_TRACE(testing::PrintToString(blank));
    // The blank card is tried in two places: after the title with a CR LF ending, and as the last
    // line with no line end at all.
    const Imported i = import("title\n" + blank + "\r\nR1 1 0 1k\n" + blank, Program::DC);
    ASSERT_TRUE(i.result.ok) << i.result.reason;
    EXPECT_EQ(i.list.deviceCount, 1);
  }
}

// The largest value a circuit file holds survives the way through a netlist.
TEST(NetlistParser, ValuesThatRoundToAFiniteFloatAreInRange) {
  for (const char* v : {"3.4028235e38", "3.4028235e+38", "-3.40282356e38", "3.402823567e38"}) {
    const Imported i = import(std::string("t\nR1 1 0 ") + v + "\n", Program::DC);
    ASSERT_TRUE(i.result.ok) << v << ": " << i.result.reason;
    EXPECT_EQ(std::fabs(i.list.slot(1).value1), std::numeric_limits<float>::max()) << v;
  }
  for (const char* v : {"3.4028235677973366e38", "3.4028236e38", "1e39", "-3.5e38", "1e400"}) {
    const Imported i = import(std::string("t\nR1 1 0 ") + v + "\n", Program::DC);
    EXPECT_FALSE(i.result.ok) << v;
    EXPECT_NE(i.result.reason.find("beyond the range"), std::string::npos) << i.result.reason;
  }
  // At the bottom: the smallest subnormal float is 2^-149; half of it rounds to 0.
  for (const char* v : {"1.4e-45", "-1e-45", "7.1e-46", "0", "-0"}) {
    const Imported i = import(std::string("t\nR1 1 0 ") + v + "\n", Program::DC);
    ASSERT_TRUE(i.result.ok) << v << ": " << i.result.reason;
    EXPECT_EQ(i.list.slot(1).value1 != 0.0f, std::strtod(v, nullptr) != 0.0) << v;
  }
  for (const char* v : {"7e-46", "1e-46", "-1e-50", "1e-400", "1e-395f"}) {
    const Imported i = import(std::string("t\nR1 1 0 ") + v + "\n", Program::DC);
    EXPECT_FALSE(i.result.ok) << v;
    EXPECT_EQ(i.result.reason, std::string("R1: '") + v + "' is too small for the circuit files (their 32-bit reals would hold 0)");
  }
}

TEST(NetlistParser, VoltageControlFindsTheDeviceAcrossItsNodesOrAddsAnOpenCircuit) {
  const Imported i = import(
      "t\n"
      "V1 1 0 2\n"
      "R1 0 1 10\n"
      "E1 2 0 1 0 5\n"   // V1 lies across the controlling nodes
      "R2 2 0 1k\n"
      "G1 3 0 2 1 0.1\n"  // no device from 2 to 1: an open circuit senses it
      "R3 3 0 1k\n"
      "E2 4 0 3 0 1e9\n"  // gain 1e9 to ground: an ideal op amp
      "R4 4 3 1k\n"
      "E3 5 0 0 2 3\n"    // R2 lies across the other way round
      "R5 5 0 1\n",
      Program::DC);
  ASSERT_TRUE(i.result.ok) << i.result.reason;
  ASSERT_EQ(i.list.deviceCount, 11);
  // V1 and R1 both join nodes 1 and 0, and the first of them, device 1, is taken.
  expectDevice(i.list.slot(3), "VVS", 2, 0, 5.0f, 1);
  // The open circuit that senses the voltage is appended after the last card. It becomes device
  // 11, and the numbers of the ten cards stay as they are.
  expectDevice(i.list.slot(5), "VCS", 3, 0, 0.1f, 11);
  expectDevice(i.list.slot(7), "IOA", 3, 0, 0.0f, 0, 4);
  // R2 runs from 2 to 0 while E3 is controlled by 0 and 2, so the gain changes its sign. E1 also
  // lies across these nodes as device 3, but R2, device 4, is the one taken.
  expectDevice(i.list.slot(9), "VVS", 5, 0, -3.0f, 4);
  expectDevice(i.list.slot(11), "OCR", 2, 1);
}

TEST(NetlistParser, AcSourcesFrequencyAndCoupledInductors) {
  const Imported i = import(
      "t\n"
      "V1 1 0 DC 5 AC 2 30\n"
      "Vb 1 2 DC 3\n"  // no AC value: a short in the AC analysis
      "L1 2 0 10m\n"
      "R1 3 0 50\n"
      "L2 3 0 40m\n"
      "K1 L1 L2 0.5\n"
      ".ac lin 1 1k 1k\n",
      Program::AC);
  ASSERT_TRUE(i.result.ok) << i.result.reason;
  ASSERT_EQ(i.list.deviceCount, 4);
  ASSERT_EQ(i.list.slotCount, 5);
  expectDevice(i.list.slot(1), "VS ", 1, 0, 2.0f);
  EXPECT_FLOAT_EQ(i.list.slot(1).value2, 30.0f);
  expectDevice(i.list.slot(2), "SCR", 1, 2);
  expectDevice(i.list.slot(3), "ML ", 2, 0, 0.01f);
  EXPECT_NEAR(i.list.slot(3).value2, 0.5 * std::sqrt(0.01 * 0.04), 1e-8);
  EXPECT_EQ(i.list.slot(4).fromNode, 3);
  EXPECT_FLOAT_EQ(i.list.slot(4).value1, 0.04f);
  expectDevice(i.list.slot(5), "RES", 3, 0, 50.0f);
  EXPECT_NEAR(i.list.frequency, 2000.0 * 3.14159265358979, 1e-3);
  // The note gives M as the file stores it (0.9 sqrt(1m 0.4) is 0.018000000000000002 as a double).
  const Imported noisy = import("t\nL1 1 0 1m\nL2 2 0 0.4\nK1 L1 L2 0.9\nV1 1 0 AC 1\nR1 2 0 1\n.ac lin 1 1 1\n", Program::AC);
  ASSERT_TRUE(noisy.result.ok) << noisy.result.reason;
  EXPECT_TRUE(hasNote(noisy.result, "K1 couples L1 and L2 into coupled coils (ML), M = 0.018"));
  EXPECT_FALSE(hasNote(noisy.result, "0.018000000000000002"));
}

TEST(NetlistParser, TransientInputsAndInitialValues) {
  struct Case {
    const char* source;
    int kind;
    float p1, p2, p3;
  };
  const Case cases[] = {
      {"V1 1 0 DC 2", 2, 2.0f, 0.0f, 0.0f},
      // A PWL is read over the span (to 2 s), its last value held after its last point.
      {"V1 1 0 PWL(0 0 1m 3m 2 6)", 3, 3.0f, 0.0f, 0.0f},
      {"V1 1 0 PWL(0 0 1 3 3 9 4 0)", 3, 3.0f, 0.0f, 0.0f},  // on one line to its first point past TSTOP
      {"V1 1 0 PWL(0 4 1 4)", 2, 4.0f, 0.0f, 0.0f},
      {"V1 1 0 PWL(0 0 1u 2)", 2, 2.0f, 0.0f, 0.0f},         // there within 1/1000 of the span
      {"V1 1 0 PWL(0 0 1u 2 2 2 3 0)", 2, 2.0f, 0.0f, 0.0f},
      {"V1 1 0 PWL(2 -1 3 5)", 2, -1.0f, 0.0f, 0.0f},         // its first point at TSTOP
      {"V1 1 0 SIN(0 5 50 0 0 30)", 4, 5.0f, static_cast<float>(100 * 3.14159265358979), -60.0f},
      {"V1 1 0 PULSE(0 1k 0 1u 1u 999u)", 1, 0.0f, 0.0f, 0.0f},
      {"V1 1 0 PULSE(0 5e8 0 0 0 1n)", 1, 0.0f, 0.0f, 0.0f},  // rise and fall of 0 are the .tran step: area 1
      // Over the span the pulse holds one value: a step.
      {"V1 1 0 PULSE(3 3 0 1u 1u 1m 2m)", 2, 3.0f, 0.0f, 0.0f},
      {"V1 1 0 PULSE(-2 5 2 1u 1u 1m)", 2, -2.0f, 0.0f, 0.0f},
      // There within 1/1000 of the span and held to TSTOP: a step, as a PWL is.
      {"V1 1 0 PULSE(0 1 0 1n 1n 3)", 2, 1.0f, 0.0f, 0.0f},
      {"V1 1 0 PULSE(-1 2 1u 1u 1u 2 4)", 2, 2.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // uic: the circuit starts from the ic= values.
    const Imported i = import(std::string("t\n") + c.source + "\nR1 1 2 1k\nC1 2 0 1u ic=0.5\nL1 2 0 1m IC=-2m\n"
                              ".tran 1n 2 uic\n",
                              Program::TR, OutputChoice{"C1", false});
    ASSERT_TRUE(i.result.ok) << i.result.reason;
    EXPECT_EQ(i.input.inputKind, c.kind);
    EXPECT_FLOAT_EQ(i.input.inputParam1, c.p1);
    EXPECT_NEAR(i.input.inputParam2, c.p2, 1e-3);
    EXPECT_NEAR(i.input.inputParam3, c.p3, 1e-4);
    EXPECT_FLOAT_EQ(i.list.slot(3).value2, 0.5f);
    EXPECT_FLOAT_EQ(i.list.slot(4).value2, -2e-3f);
    EXPECT_EQ(i.list.output.outputDevice, 3);
    EXPECT_EQ(i.list.output.outputKind, 1);
  }
}

// A .tran without uic starts where a SPICE simulator starts it: at the DC
// operating point at t = 0 (the ic= values are for uic only).
TEST(NetlistParser, TransientStartsFromTheOperatingPointUnlessUic) {
  struct Case {
    std::string deck;            // after the title line
    std::vector<float> initial;  // value2 of each capacitor and inductor, in device order
    const char* note;
  };
  const std::string op = ".tran has no uic, so the circuit starts from its DC operating point at t = 0 (the input at "
                         "its value then, capacitors open, inductors shorted): ";
  const std::string rlc = "V1 1 0 DC 3\nR1 1 2 1k\nC1 2 0 1u ic=0.3\nL1 2 3 1m ic=5m\nR2 3 0 2k\n";
  const Case cases[] = {
      {"V1 1 0 SIN(0 2 1k 0 0 90)\nR1 1 2 1k\nC1 2 0 1u\n.tran 1u 5m\n", {2.0f}, "C1 v(0) = 2"},
      {"V1 1 0 SIN(0 2 1k 0 0 180)\nR1 1 2 1k\nC1 2 0 1u ic=1\n.tran 1u 5m\n", {0.0f}, "C1 v(0) = 0"},
      {"V1 1 0 PWL(0 0 1m 1)\nR1 1 2 1k\nC1 2 0 1u ic=1\n.tran 1u 1m\n", {0.0f}, "C1 v(0) = 0"},
      {"I1 0 1 DC 2m\nR1 1 0 1k\nL1 1 2 1m\nR2 2 0 3k\n.tran 1u 1m\n", {0.5e-3f}, "L1 i(0) = 5e-04"},
      // An inverting amplifier: its feedback capacitor holds the output's 2 V.
      {"V1 1 0 DC 1\nR1 1 2 1k\nC1 2 3 1u\nE1 3 0 0 2 1e9\nR2 2 3 2k\n.tran 1u 1m\n", {2.0f}, "C1 v(0) = 2"},
      {rlc + ".tran 1u 5m\n", {2.0f, 1e-3f}, "C1 v(0) = 2, L1 i(0) = 0.001"},
      {rlc + ".tran 1u 5m\n", {2.0f, 1e-3f},
       "C1, L1: ic= is used only with uic, so the operating point gives the initial value"},
      {rlc + ".tran 1u 5m 0 1u UIC\n", {0.3f, 5e-3f}, ""},
      {rlc, {0.3f, 5e-3f}, "no .tran card: the circuit starts from its ic= values (0 where none is given)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const Imported i = import("t\n" + c.deck, Program::TR, OutputChoice{"R1", false});
    ASSERT_TRUE(i.result.ok) << i.result.reason;
    std::vector<float> initial;
    for (int k = 1; k <= i.list.deviceCount; ++k)
      if (i.list.slot(k).hasCode("CAP") || i.list.slot(k).hasCode("IND")) initial.push_back(i.list.slot(k).value2);
    ASSERT_EQ(initial.size(), c.initial.size());
    for (std::size_t k = 0; k < initial.size(); ++k) {
      EXPECT_FLOAT_EQ(initial[k], c.initial[k]) << k;
      EXPECT_FALSE(std::signbit(initial[k]) && initial[k] == 0.0f) << "a zero start is +0";
    }
    const std::string_view note = c.note;
    const bool fromOperatingPoint = note.find("v(0)") != note.npos || note.find("i(0)") != note.npos;
    if (fromOperatingPoint) {
      EXPECT_TRUE(hasNote(i.result, op + c.note)) << testing::PrintToString(i.result.notes);
    } else if (!note.empty()) {
      EXPECT_TRUE(hasNote(i.result, note)) << testing::PrintToString(i.result.notes);
    } else {
      EXPECT_FALSE(hasNote(i.result, "operating point")) << testing::PrintToString(i.result.notes);
    }
  }
}

TEST(NetlistParser, RefusesWithTheLineAndTheReason) {
  std::string manyNodes = "t\n", manyDevices = "t\n";
  for (int n = 1; n <= 31; ++n) {
    manyNodes += 'R';
    manyNodes += std::to_string(n) + " " + std::to_string(n) + " 0 1\n";
  }
  for (int n = 1; n <= 41; ++n) {
    manyDevices += 'R';
    manyDevices += std::to_string(n) + " 1 0 1\n";
  }
  struct Case {
    std::string text;
    Program program;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"t\nR1 1 0 1\nX1 1 2 amp\n", Program::DC, 3, "X1: no subcircuit named 'amp'"},
      {"t\nD1 1 0 dmod\n", Program::DC, 2, "a diode"},
      {"t\n.model dmod d\n", Program::DC, 2, "'.model' is outside the supported subset"},
      {"t\n.subckt amp 1 2\n", Program::DC, 2, ".subckt amp has no .ends"},
      {"t\nR1 1 2\n", Program::DC, 2, "R1: the value is missing"},
      {"t\nR1 1 2 abc\n", Program::DC, 2, "R1: 'abc' is not a number"},
      {"t\nR1 1 2 1k tc1=0.01\n", Program::DC, 2, "'tc1' is outside the supported subset"},
      {"t\nR1 1 2 1e39\n", Program::DC, 2, "beyond the range"},
      {"t\n+ 1k\n", Program::DC, 2, "a continuation line (+) with no card before it"},
      {"t\nL1 1 0 1m\nL2 2 0 1m\nK1 L1 L2 0.5\n", Program::TF, 4, "coupled inductors exist only in the AC program"},
      {"t\nL1 1 0 1m\nK1 L1 L9 0.5\n", Program::AC, 3, "both coupled elements must be inductors"},
      {"t\nL1 1 0 -10m\nL2 2 0 40m\nK1 L1 L2 0.9\n", Program::AC, 4,
       "K1: L1 and L2 have inductances of opposite signs"},
      {"t\nL1 1 0 3e38\nL2 2 0 3e38\nK1 L1 L2 2\n", Program::AC, 4, "K1: the mutual inductance 6e+38 is beyond the range"},
      {"t\nR1 1 0 1\nR1 2 0 1\n", Program::DC, 3, "R1: a second element of this name"},
      {"t\nR1 1 0 1\nF1 1 0 Vx 2\n", Program::DC, 3, "'Vx' is no voltage source"},
      {"t\nE1 1 0 poly(1) 2 0 1 1\n", Program::DC, 2, "'poly' sources are outside"},
      {"t\nV1 1 0 AC 1\nV2 2 0 AC 1\nR1 1 2 1\n", Program::TF, 3, "V2: a second input source (the first is V1)"},
      {"t\nR1 1 0 1\n", Program::TF, 0,
       "the netlist has no source, and the transfer-function program needs one input source: add one with an AC "
       "value at the input (a V or I element)"},
      {"t\nV1 1 0 EXP(0 1 0 1)\nR1 1 0 1\n", Program::TR, 2, "this exp waveform is none"},
      // A pulse is read over the .tran span, with a SPICE simulator's defaults.
      {"t\nV1 1 0 PULSE(0 1 0 1u 1u 1m)\nR1 1 0 1\n.tran 1 10\n", Program::TR, 2,
       "V1: a pulse this narrow is read as the unit impulse and needs area 1; this one has area 0.001001"},
      {"t\nV1 1 0 PULSE(0 1 0 1m 1m 1 2)\nR1 1 2 1k\nC1 2 0 1u\n.tran 10u 5m\n", Program::TR, 2,
       "V1: the pulse lasts 1.002 s, which is not negligible against the 0.005 s .tran span: it is the unit impulse "
       "only when it is over within 1/1000 of the span; over the span it rises to 1 in 0.001 s and stays there: it "
       "is a step only when it gets there within 1/1000 of the span"},
      {"t\nV1 1 0 PULSE(0 1 0 0 0 1 0)\nR1 1 0 1\n.tran 10u 5m\n", Program::TR, 2, "the pulse lasts 1.00002 s"},
      // Over within one .tran step is not narrow: its response is not the impulse's.
      {"t\nV1 1 0 PULSE(0 1000 0 1u 1u 0.999m)\nR1 1 0 1\n.tran 2m 20m\n", Program::TR, 2,
       "V1: the pulse lasts 0.001001 s, which is not negligible against the 0.02 s .tran span"},
      // A PWL is read over the span, its last value held after its last point.
      {"t\nV1 1 0 PWL(0 0 1 2)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2,
       "V1: the PWL is a ramp of slope 2 only to 1 s and then holds 2 within the 3 s .tran span: it is a ramp only "
       "when its line runs to TSTOP"},
      {"t\nV1 1 0 PWL(0 0 10m 2)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "V1: the PWL is a ramp of slope 200 only"},
      {"t\nV1 1 0 PWL(0 1 4m 2)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2,
       "V1: the PWL gets to 2 at 0.004 s and holds it, which is not negligible against the 3 s .tran span: it is a "
       "step only when it gets there within 1/1000 of the span"},
      {"t\nV1 1 0 PWL(0 0 1u 2 1 2 2 0)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "V1: the PWL gets to 0 at 2 s"},
      {"t\nV1 1 0 PWL(0 1 1 2 4 5)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "this pwl waveform is none"},
      {"t\nV1 1 0 PWL(0 0 1 1 4 7)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "this pwl waveform is none"},
      {"t\nV1 1 0 PWL(0 0 1 2)\nR1 1 0 1\n", Program::TR, 2,
       "V1: a PWL that changes is read over the .tran span (as a step or a ramp from 0), and the netlist has no .tran "
       "card"},
      {"t\nV1 1 0 PWL(0 0 1 2 1 3)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2,
       "V1: the PWL times must be 0 or more, each above the one before"},
      {"t\nV1 1 0 PWL(-1 0 1 2)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "the PWL times must be 0 or more"},
      {"t\nV1 1 0 PWL(0 0 1)\nR1 1 0 1\n.tran 1m 3\n", Program::TR, 2, "V1: expected PWL(T1 V1 [T2 V2 ...])"},
      {"t\nV1 1 0 PULSE(0 1 0 0 0 1 0)\nR1 1 0 1\n", Program::TR, 2,
       "V1: a pulse is read over the .tran span (as a step or the unit impulse), and the netlist has no .tran card"},
      {"t\nV1 1 0 PULSE(0 1k 0 1n 1n 1u 1m)\nR1 1 0 1\n.tran 1u 5m\n", Program::TR, 2,
       "V1: the pulse repeats every 0.001 s within the 0.005 s .tran span: a pulse train is none of the transient "
       "program's inputs"},
      {"t\nV1 1 0 PULSE(0 1 1m 1n 1n 1u)\nR1 1 0 1\n.tran 1u 5m\n", Program::TR, 2, "this pulse waveform is none"},
      {"t\nV1 1 0 PULSE(1 0 0 1n 1n 1n)\nR1 1 0 1\n.tran 1u 5m\n", Program::TR, 2, "this pulse waveform is none"},
      {"t\nV1 1 0 PULSE(0 1 0 1n 1n 1n 1 1)\nR1 1 0 1\n.tran 1u 5m\n", Program::TR, 2,
       "V1: expected PULSE(V1 V2 [TD [TR [TF [PW [PER]]]]])"},
      {"t\nV1 1 0 1\nR1 1 0 1\n.tran 1u\n", Program::TR, 4, ".tran: expected .tran TSTEP TSTOP [TSTART [TMAX]] [UIC]"},
      {"t\nV1 1 0 1\nR1 1 0 1\n.tran 0 5m\n", Program::TR, 4, ".tran: the time step and the stop time must be above 0"},
      // Without uic the operating point must exist, as it must for a SPICE simulator.
      {"t\nV1 1 0 DC 1\nC1 1 2 1u\nC2 2 0 1u\n.tran 1u 1m\n", Program::TR, 5,
       ".tran has no uic, so the circuit starts from its DC operating point at t = 0, which has no unique solution"},
      {"t\nV1 1 0 DC 1\nR1 1 0 1\nL1 1 0 1m\n.tran 1u 1m\n", Program::TR, 5, "add uic to start from the ic= values"},
      {manyNodes, Program::DC, 32, "node '31' would be node 31; the DC program numbers nodes up to 30"},
      {manyDevices, Program::DC, 42, "more than the 40 devices of the DC program"},
      {"t\n* nothing\n", Program::DC, 0, "the netlist has no elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Imported i = import(c.text, c.program);
    EXPECT_FALSE(i.result.ok);
    EXPECT_EQ(i.result.line, c.line);
    EXPECT_NE(i.result.reason.find(c.reason), std::string::npos) << i.result.reason;
  }
}

// One deck per form, as decks write it, and the devices it becomes.
TEST(NetlistParser, FormsOfDecksAsPeopleWriteThem) {
  struct Expected {
    std::string_view code;
    int from, to;
    float v1, v2 = 0.0f;
  };
  struct Case {
    const char* form;
    Program program;
    std::string deck;  // after the title line
    std::vector<Expected> devices;
    const char* note = "";  // a note the import prints
  };
  const Case cases[] = {
      {"dc= and ac=", Program::DC, "V1 1 0 dc=1 ac=2\nR1 1 0 1k\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1000}}},
      {"dc= and ac=", Program::AC, "V1 1 0 dc=1 ac=2\nR1 1 0 1k\n", {{"VS ", 1, 0, 2}, {"RES", 1, 0, 1000}}},
      {"blanks around =", Program::DC, "I1 0 1 dc = 1m\nR1 1 0 1k\n", {{"CS ", 0, 1, 1e-3f}, {"RES", 1, 0, 1000}}},
      {"ac alone is 1", Program::AC, "iin 1 0 ac\nR1 1 0 1k\n", {{"CS ", 1, 0, 1}, {"RES", 1, 0, 1000}}},
      {"ac= with a phase", Program::AC, "V1 1 0 ac = 3 45\nR1 1 0 1\n", {{"VS ", 1, 0, 3, 45}, {"RES", 1, 0, 1}}},
      {"distortion options", Program::AC, "V1 1 0 ac 2 90 DISTOF1 0.1 0 DISTOF2 0.1\nR1 1 0 1\n",
       {{"VS ", 1, 0, 2, 90}, {"RES", 1, 0, 1}}, "V1: DISTOF1 0.1 0 is read past: it is for a distortion analysis"},
      {"distortion options", Program::AC, "V1 1 0 DISTOF2 ac\nR1 1 0 1\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1}},
       "V1: DISTOF2 is read past"},
      {"resistor ac= (AC)", Program::AC, "V1 1 0 ac 1\nR1 1 0 1k ac=2k\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 2000}},
       "R1: the AC resistance 2000 (ac=) in the AC analysis"},
      {"resistor ac= (DC)", Program::DC, "V1 1 0 1\nR1 1 0 1k ac=2k\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1000}}},
      {"resistor ac= (TF)", Program::TF, "V1 1 0 ac 1\nR1 1 0 1k ac=2k m=2\n", {{"VS ", 1, 0, 0}, {"RES", 1, 0, 1000}}},
      {"resistor ac= (TR)", Program::TR, "V1 1 0 1\nR1 1 0 1k ac=2k\n", {{"VS ", 1, 0, 0}, {"RES", 1, 0, 1000}}},
      {"m= in parallel", Program::DC, "V1 1 0 1\nR1 1 0 3k m=3\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1000}}},
      {"scale=", Program::DC, "V1 1 0 1\nR1 1 0 1k scale=2\n", {{"VS ", 1, 0, 1}, {"RES", 1, 0, 2000}}},
      {"r= c= l= and m=, scale=", Program::AC,
       "V1 1 0 ac 1\nR1 1 0 r=2k\nC1 1 0 c=1u m=2 scale=3\nL1 1 0 1m m=4\nL2 1 0 l=1m ic=1 scale=2\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 2000}, {"CAP", 1, 0, 6e-6f}, {"IND", 1, 0, 0.25e-3f}, {"IND", 1, 0, 2e-3f}}},
      {"ic= with m=", Program::TR, "V1 1 0 1\nR1 1 2 1\nC1 2 0 1u m=2 ic=0.5\n",
       {{"VS ", 1, 0, 0}, {"RES", 1, 2, 1}, {"CAP", 2, 0, 2e-6f, 0.5f}}},
      {"capacitors open, inductors shorted (DC)", Program::DC,
       "V1 1 0 1\nR1 1 2 1k\nC1 2 0 1u ic=1\nL1 2 3 1m\nR2 3 0 1k\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 2, 1000}, {"OCR", 2, 0, 0}, {"SCR", 2, 3, 0}, {"RES", 3, 0, 1000}},
       "C1 is open in the DC analysis: an open circuit (OCR)"},
      {"capacitors open, inductors shorted (DC)", Program::DC, "V1 1 0 1\nL1 1 2 1m\nL2 2 0 1m\nK1 L1 L2 0.5\n",
       {{"VS ", 1, 0, 1}, {"SCR", 1, 2, 0}, {"SCR", 2, 0, 0}}, "K1 is read past: the DC analysis shorts L1 and L2"},
      {".param and expressions", Program::DC,
       ".param r=1k g={2*r} h = 'r + g' , q=max(r,3k)/2\nV1 1 0 {r/1k}\nR1 1 0 {g}\nR2 1 0 'h'\nR3 1 0 {q}\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 2000}, {"RES", 1, 0, 3000}, {"RES", 1, 0, 1500}}},
      {"a .param after its use, and one replaced", Program::DC,
       "V1 1 0 1\nR1 1 0 {a}\n.param a={b*2}\n.param b=1k\n.param b=2k\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 4000}}, ".param b on line 6 replaces the one on line 5"},
      {"expressions in sources, gains and waveforms", Program::TR,
       ".param f=50 amp=5\nV1 1 0 SIN(0 {amp} {f})\nR1 1 2 {1k}\nE1 3 0 2 0 {amp*2}\nR2 3 0 1\nC1 2 0 1u\n",
       {{"VS ", 1, 0, 0}, {"RES", 1, 2, 1000}, {"VVS", 3, 0, 10}, {"RES", 3, 0, 1}, {"CAP", 2, 0, 1e-6f}}},
      {"a subcircuit with defaults and passed parameters", Program::DC,
       ".subckt div top mid params: ra=1k rb={ra*2}\nRa top mid {ra}\nRb mid 0 {rb}\n.ends div\n"
       "V1 in 0 1\nX1 in a div\nX2 in b div ra=3k\nX3 in c div rb=5k\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 2, 1000}, {"RES", 2, 0, 2000}, {"RES", 1, 3, 3000}, {"RES", 3, 0, 6000},
        {"RES", 1, 4, 1000}, {"RES", 4, 0, 5000}},
       "X2: subcircuit div, ra=3000 rb=6000"},
      {"nested subcircuits, inner nodes, global nodes", Program::DC,
       ".global vcc\n.subckt leg a params: k=1\nR1 a m {k*1k}\nR2 m vcc 1k\n.ends\n"
       ".subckt pair a b\nX1 a leg k=2\nX2 b leg\n.ends\nVcc vcc 0 5\nV1 1 0 1\nXp 1 0 pair\n",
       {{"VS ", 1, 0, 5}, {"VS ", 2, 0, 1}, {"RES", 2, 3, 2000}, {"RES", 3, 1, 1000}, {"RES", 0, 4, 1000},
        {"RES", 4, 1, 1000}},
       "node Xp.X1.m -> 3"},
      {"a subcircuit's parameters seen by the subcircuits it calls", Program::DC,
       ".subckt inner a\nRi a 0 {k}\n.ends\n.subckt outer a params: k=2k\nXi a inner\n.ends\nV1 1 0 1\nX1 1 outer k=3k\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 3000}}},
      {"a subcircuit defined inside another", Program::DC,
       ".subckt outer a\n.subckt inner b\nR1 b 0 7\n.ends inner\nXi a inner\n.ends outer\nV1 1 0 1\nX1 1 outer\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 7}}},
      {"controlled sources inside a subcircuit", Program::DC,
       ".subckt amp in out\nVs in x 0\nRx x 0 1k\nF1 0 out Vs 10\nRo out 0 1\n.ends\nV1 1 0 1\nX1 1 2 amp\n",
       {{"VS ", 1, 0, 1}, {"SCR", 1, 2, 0}, {"RES", 2, 0, 1000}, {"CCS", 0, 3, 10, 0}, {"RES", 3, 0, 1}},
       "node X1.x -> 2"},
      {"a .control block", Program::DC, "V1 1 0 1\nR1 1 0 1\n.control\nop\nprint all\n.endc\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1}}, "the .control block of lines 4 to 7 is read past"},
      {"a sweep: its first frequency", Program::AC, "V1 1 0 ac 1\nR1 1 0 1\n.ac dec 10 10 1meg\n",
       {{"VS ", 1, 0, 1}, {"RES", 1, 0, 1}},
       ".ac sweeps from 10 to 1e+06 Hz: the AC program solves at one frequency and takes the first, 10 Hz "
       "(62.831852 rad/sec); --frequency F or --omega W chooses another"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + "\n" + c.deck);
    const Imported i = import("title\n" + c.deck, c.program, OutputChoice{"R1", false});
    ASSERT_TRUE(i.result.ok) << i.result.reason;
    ASSERT_EQ(i.list.deviceCount, static_cast<int>(c.devices.size()));
    for (std::size_t k = 0; k < c.devices.size(); ++k) {
      const Device& d = i.list.slot(static_cast<int>(k) + 1);
      const Expected& e = c.devices[k];
      SCOPED_TRACE("device " + std::to_string(k + 1));
      EXPECT_EQ(d.codeText(), e.code);
      EXPECT_EQ(d.fromNode, e.from);
      EXPECT_EQ(d.toNode, e.to);
      EXPECT_FLOAT_EQ(d.value1, e.v1);
      EXPECT_FLOAT_EQ(d.value2, e.v2);
    }
    if (*c.note) {
      EXPECT_TRUE(hasNote(i.result, c.note)) << testing::PrintToString(i.result.notes);
    }
  }
}

// The choices of the command line: the AC frequency, the reactive input.
TEST(NetlistParser, ImportChoicesPickTheFrequencyAndTheInput) {
  const std::string sweep = "t\nV1 1 0 ac 1\nR1 1 0 1\n.ac lin 5 100 200\n";
  const Imported first = import(sweep, Program::AC);
  ASSERT_TRUE(first.result.ok) << first.result.reason;
  EXPECT_FLOAT_EQ(first.list.frequency, static_cast<float>(200 * std::numbers::pi));
  const Imported chosen = importWith(sweep, Program::AC, ImportChoices{{}, {}, 5000.0});
  ASSERT_TRUE(chosen.result.ok) << chosen.result.reason;
  EXPECT_FLOAT_EQ(chosen.list.frequency, 5000.0f);
  EXPECT_FALSE(hasNote(chosen.result, ".ac sweeps"));
  const Imported none = importWith("t\nV1 1 0 ac 1\nR1 1 0 1\n", Program::AC, ImportChoices{{}, {}, 3.0});
  EXPECT_FLOAT_EQ(none.list.frequency, 3.0f);

  // A pole-zero deck has no AC source: --input names it, and the .pz card the output.
  const std::string poles = "t\nV1 in 0 dc 0\nR1 in out 1k\nC1 out 0 1u\nV2 in x 1\nR2 x 0 1\n.pz in 0 out 0 vol pz\n";
  const Imported tf = importWith(poles, Program::TF, ImportChoices{{}, "v1", {}});
  ASSERT_TRUE(tf.result.ok) << tf.result.reason;
  // A transfer function is small-signal: the other source's DC value does not count there.
  EXPECT_TRUE(hasNote(tf.result, "V2 is zero in the small-signal transfer-function analysis: a short circuit (SCR)"));
  expectDevice(tf.list.slot(1), "VS ", 1, 0);
  expectDevice(tf.list.slot(4), "SCR", 1, 3);
  EXPECT_EQ(tf.list.output.outputDevice, 3);
  EXPECT_EQ(tf.list.output.outputKind, 1);
  EXPECT_TRUE(hasNote(tf.result, "the output is the voltage across C1, between the .pz output nodes out, 0"));
  // TR: two sources with waveforms, the named one the input; the other is zero over the span.
  const Imported tr = importWith("t\nV1 1 0 SIN(0 0 60) AC 1\nV2 2 0 SIN(0 1 50)\nR1 1 2 1\nC1 2 0 1\n", Program::TR,
                                 ImportChoices{OutputChoice{"C1", false}, "V2", {}});
  ASSERT_TRUE(tr.result.ok) << tr.result.reason;
  EXPECT_EQ(tr.list.slot(1).codeText(), "SCR");
  EXPECT_EQ(tr.list.slot(2).codeText(), "VS ");
  EXPECT_EQ(tr.input.inputKind, 4);
}

TEST(NetlistParser, RefusesTheNewFormsWithTheLineAndTheReason) {
  std::string deepParameters = "t\nV1 1 0 1\nR1 1 0 {p150}\n.param p0=1\n";
  for (int k = 1; k <= 150; ++k) deepParameters += ".param p" + std::to_string(k) + "={p" + std::to_string(k - 1) + "}\n";
  // Ten instances of ten instances of ten resistors: more than any program holds.
  const std::string manyInstances =
      "t\n.subckt a x\nR1 x 0 1\nR2 x 0 1\nR3 x 0 1\nR4 x 0 1\nR5 x 0 1\nR6 x 0 1\nR7 x 0 1\nR8 x 0 1\nR9 x 0 1\n"
      "R10 x 0 1\n.ends\n.subckt b x\nX1 x a\nX2 x a\nX3 x a\nX4 x a\nX5 x a\nX6 x a\nX7 x a\nX8 x a\nX9 x a\n"
      "X10 x a\n.ends\nX1 1 b\nX2 1 b\nV1 1 0 1\n";
  struct Case {
    std::string text;
    Program program;
    int line;
    const char* reason;
    std::optional<std::string> input = std::nullopt;
  };
  const Case cases[] = {
      {"t\nV1 1 0 1\nR1 1 0 {1/0}\n", Program::DC, 3, "R1: {1/0}: division by zero"},
      {"t\nV1 1 0 1\nR1 1 0 {rx}\n", Program::DC, 3, "R1: {rx}: unknown parameter 'rx'"},
      // A card the import does not read is refused by name, not by its expressions.
      {"t\n.func f(x)={2*x}\nV1 1 0 1\nR1 1 0 {f(2)}\n", Program::DC, 2,
       "'.func' is outside the supported subset: the import reads no user functions"},
      {"t\nV1 1 0 1\nR1 1 0 {f(2)}\n.subckt s a\n.FUNC f(x)={x}\n.ends\n", Program::DC, 5, "'.FUNC' is outside"},
      {"t\nV1 1 0 1\nR1 1 0 1\n.meas tran x param={a*b}\n", Program::DC, 4, "'.meas' is outside the supported subset"},
      {"t\nV1 1 0 1\nR1 1 0 {2*(3}\n", Program::DC, 3, "'(' without its ')'"},
      {"t\nV1 1 0 1\nR1 1 0 {1\n", Program::DC, 3, "'{' without its '}'"},
      {"t\nV1 1 0 1\nR1 1 0 'a*2\n", Program::DC, 3, "a quote (') without its closing quote"},
      {"t\n.param a={b} b={a+1}\nV1 1 0 1\nR1 1 0 {a}\n", Program::DC, 4, "parameter 'a' is defined in terms of itself"},
      {deepParameters, Program::DC, 3, "more than 100 deep"},
      {"t\n.param 5=1\nR1 1 0 1\n", Program::DC, 2, ".param: '5=1' is no NAME=VALUE"},
      {"t\n.param a=\nR1 1 0 1\n", Program::DC, 2, ".param: a= has no value"},
      {"t\nV1 1 0 1\nR1 1 0 3e38 scale=2\n", Program::DC, 3, "R1: the resistance 6e+38 is beyond the range"},
      {"t\nV1 1 0 1\nR1 1 0 1k m=0\n", Program::DC, 3, "R1: m= is the number of elements in parallel"},
      {"t\nV1 1 0 1\nR1 1 0 1k ic=1\n", Program::DC, 3, "R1: 'ic' is outside the supported subset"},
      {"t\nV1 1 0 ac=\nR1 1 0 1\n", Program::AC, 2, "V1: the AC magnitude is missing after ac="},
      {"t\nV1 1 0 dc=\nR1 1 0 1\n", Program::DC, 2, "V1: the DC value is missing"},
      {"t\nX1 1 0 sub\n.subckt sub a b\nX2 a b sub\n.ends\n", Program::DC, 4, "X1.X2: subcircuit sub calls itself"},
      {"t\n.subckt e a\n.ends\n.subckt d a\nX1 a e\nX2 a e\nX3 a e\nX4 a e\nX5 a e\nX6 a e\nX7 a e\nX8 a e\n.ends\n"
       ".subckt c a\nX1 a d\nX2 a d\nX3 a d\nX4 a d\nX5 a d\nX6 a d\nX7 a d\nX8 a d\n.ends\n"
       ".subckt b a\nX1 a c\nX2 a c\nX3 a c\nX4 a c\nX5 a c\nX6 a c\nX7 a c\nX8 a c\n.ends\nR1 1 0 1\nX1 1 b\nX2 1 b\n",
       Program::DC, 7, ": more than 1000 subcircuit instances"},
      {"t\nX1 1 sub\n.subckt sub a b\nR1 a b 1\n.ends\n", Program::DC, 2, "X1: subcircuit sub has 2 nodes; 1 are given"},
      {"t\nX1 1 0 sub r=1\n.subckt sub a b\nR1 a b 1\n.ends\n", Program::DC, 2, "X1: 'r' is no parameter of subcircuit sub"},
      {"t\nX1 1 0 sub\n.subckt sub a b params: r={q}\nR1 a b {r}\n.ends\n", Program::DC, 3,
       "X1: parameter 'r': unknown parameter 'q'"},
      {"t\nX1 1 0 sub\n.subckt sub a b\nR1 a b {w}\n.ends\n", Program::DC, 4, "X1.R1: {w}: unknown parameter 'w'"},
      {"t\nX1 1 0 sub\n.subckt sub a b\nD1 a b dm\n.ends\n", Program::DC, 4, "X1.D1: a diode is outside"},
      {"t\nX1 1 0 sub\n.subckt sub a b\nF1 a b Vnone 2\n.ends\n", Program::DC, 4,
       "X1.F1: 'X1.Vnone' is no voltage source of this netlist"},
      {"t\nR1 1 0 1\n.ends\n", Program::DC, 3, "'.ends' with no .subckt open"},
      {"t\n.subckt s a\nR1 a 0 1\n.ends t\n", Program::DC, 4, "'.ends t' closes .subckt s"},
      {"t\n.subckt s a\n.ends\n.subckt S b\n.ends\nR1 1 0 1\n", Program::DC, 4,
       ".subckt S: a second subcircuit of this name (the first is on line 2)"},
      {"t\n.subckt\n.ends\n", Program::DC, 2, ".subckt: the name is missing"},
      {manyInstances, Program::DC, 5, "X1.X5.R3: the circuit needs more than the 40 devices of the DC program"},
      {"t\nR1 1 0 1\n.include parts.inc\n", Program::DC, 3,
       ".include parts.inc: this netlist is read without its folder, so no file can be included"},
      {"t\nR1 1 0 1\n.lib parts\n", Program::DC, 3, "'.lib parts' begins a library section"},
      {"t\nR1 1 0 1\n.endl\n", Program::DC, 3, "'.endl' with no library section open"},
      {"t\nR1 1 0 1\n.control\nop\n", Program::DC, 3, "'.control' without its '.endc'"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n.ac lin 10 0 1k\n", Program::AC, 4,
       ".ac starts at 0 Hz, a frequency the AC program does not take"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n.ac dec 10 1e38 1e38\n", Program::AC, 4,
       ".ac: the angular frequency 6.283185307179586e+38 is beyond the range"},
      {"t\nV1 in 0 1\nR1 in 0 1\n.pz in 0 in 0 vol pz\n", Program::TF, 0,
       "add one at the .pz input (for example 'Vin in 0 ac 1') or name one with --input ELEMENT"},
      // With no source at all, --input has nothing to name.
      {"t\nR1 in out 1k\nC1 out 0 1u\n.pz in 0 out 0 cur pz\n", Program::TF, 0,
       "the netlist has no source, and the transfer-function program needs one input source: add one at the .pz "
       "input (for example 'Iin in 0 ac 1')"},
      {"t\nV1 1 0 AC 1\nV2 2 0 AC 1\nR1 1 2 1\n", Program::TF, 3, "choose it with --input ELEMENT"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n", Program::TF, 0, "--input R1: the input must be a voltage or current source",
       "R1"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n", Program::TF, 0, "--input V9: no element of that name", "V9"},
      // The transient program has one input: every other source is zero over the span.
      {"t\nV1 in 0 DC 1\nV2 x 0 SIN(0 1 1)\nR1 in out 1k\nR2 x out 1k\nC1 out 0 1m\n.tran 1m 1\n", Program::TR, 2,
       "V1: DC 1 is not zero over the transient span, and the transient program has one input source, V2: every other "
       "source must be zero", "V2"},
      {"t\nV1 1 0 SIN(0 1 1)\nI2 2 0 PULSE(0 0 1 1 1 1 1)\nI3 2 0 PWL(0 0 1 1)\nR1 1 2 1\n", Program::TR, 4,
       "I3: its PWL waveform is not zero over the transient span", "V1"},
      // Transient waveforms whose values a circuit file cannot hold.
      {"t\nV1 1 0 SIN(0 1 1e38)\nR1 1 0 1\n", Program::TR, 2,
       "V1: a cosine of amplitude 1 at 6.283185307179586e+38 rad/sec is beyond the range of the circuit files"},
      {"t\nV1 1 0 SIN(0 1e39 1)\nR1 1 0 1\n", Program::TR, 2, "V1: a cosine of amplitude 1e+39 at"},
      {"t\nV1 1 0 SIN(0 1 1e19)\nR1 1 0 1\n", Program::TR, 2, "is beyond the range"},  // its transform overflows
      {"t\nV1 1 0 PWL(0 0 1 1e39)\nR1 1 0 1\n.tran 1m 1\n", Program::TR, 2, "V1: a ramp of slope 1e+39 is beyond the range"},
      {"t\nV1 1 0 PWL(0 0 1e-40 1 2 2e40)\nR1 1 0 1\n.tran 1m 1\n", Program::TR, 2,
       "V1: a ramp of slope 1e+40 is beyond the range"},
      {"t\nV1 1 0 PWL(0 1e39 1 1e39)\nR1 1 0 1\n", Program::TR, 2, "V1: a step of 1e+39 is beyond the range"},
      {"t\nR1 1 0 1\nV1 1 0 DC 1e39\n", Program::TR, 3, "'1e39' is beyond the range"},
      {"t\nR1 1 0 1\nV1 1 0 DC 1e-50\n", Program::TR, 3, "V1: '1e-50' is too small for the circuit files"},
      {"t\nV1 1 0 PWL(0 0 1 1e-46)\nR1 1 0 1\n.tran 1m 1\n", Program::TR, 2,
       "V1: a ramp of slope 1e-46 is too small for the circuit files (their 32-bit reals would hold 0)"},
      {"t\nV1 1 0 SIN(0 1 1e-47)\nR1 1 0 1\n", Program::TR, 2, "rad/sec is too small for the circuit files"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n.ac lin 1 1e-50 1e-50\n", Program::AC, 4,
       ".ac: '1e-50' is too small for the circuit files"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n.ac lin 1 1e400 1e400\n", Program::AC, 4,
       ".ac: '1e400' is beyond the range of the circuit files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Imported i = importWith(c.text, c.program, ImportChoices{{}, c.input, {}});
    EXPECT_FALSE(i.result.ok);
    EXPECT_EQ(i.result.line, c.line);
    EXPECT_NE(i.result.reason.find(c.reason), std::string::npos) << i.result.reason;
  }
}

// Included files, found from the folder of the file that names them.
TEST(NetlistParser, IncludesAndLibrarySectionsFromTheDecksFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "lib");
  std::filesystem::create_directories(dir / "deck");
  dir.write("lib/div.inc", "* a divider\n.subckt div top mid\nRa top mid {ra}\n.include more.inc\n.ends\n");
  dir.write("lib/more.inc", "Rb mid 0 {2*ra}\n");
  dir.write("lib/parts.lib",
            ".lib filters\n.subckt rc in out params: r=1k\nR1 in out {r}\nC1 out 0 1u\n.ends\n.endl filters\n"
            ".lib broken\nQ1 a b 0 npn {\n.endl\n");
  dir.write("lib/bad.inc", "R9 1 0 1k\nR10 1 0 abc\n");
  dir.write("lib/loop.inc", ".include loop2.inc\n");
  dir.write("lib/loop2.inc", ".include 'loop.inc'\n");
  dir.write("outside.inc", "R5 1 0 1\n");
  const auto source = [&](std::optional<std::filesystem::path> confined = std::nullopt) {
    return NetlistSource{netlistFileOf(dir / "deck" / "main.cir"), diskIncludes(confined)};
  };
  const Imported i = importWith(
      "t\n.param ra=1k\n.include ../lib/div.inc\n.lib \"../lib/parts.lib\" FILTERS\nV1 1 0 1\nX1 1 2 div\nX2 2 3 rc r=2k\n",
      Program::AC, {}, source());
  ASSERT_TRUE(i.result.ok) << i.result.reason;
  ASSERT_EQ(i.list.deviceCount, 5);
  expectDevice(i.list.slot(2), "RES", 1, 2, 1000.0f);
  expectDevice(i.list.slot(3), "RES", 2, 0, 2000.0f);
  expectDevice(i.list.slot(4), "RES", 2, 3, 2000.0f);
  expectDevice(i.list.slot(5), "CAP", 3, 0, 1e-6f);

  struct Case {
    std::string deck;
    std::string file;  // the file the refusal names (empty: the deck)
    int line;
    std::string reason;
  };
  const std::string bad = (dir / "deck" / ".." / "lib" / "bad.inc").lexically_normal().string();
  const std::string loop2 = (dir / "lib" / "loop2.inc").lexically_normal().string();
  const Case cases[] = {
      {"t\nR1 1 0 1\n.include missing.inc\n", "", 3, ".include missing.inc: cannot read "},
      {"t\nR1 1 0 1\n.include ../lib\n", "", 3, ".include ../lib: cannot read "},
      {"t\nR1 1 0 1\n.include ../lib/bad.inc\n", bad, 2, "R10: 'abc' is not a number"},
      {"t\nR1 1 0 1\n.include ../lib/loop.inc\n", loop2, 1, ".include loop.inc: "},
      {"t\nR1 1 0 1\n.lib ../lib/parts.lib nothing\n", "", 3, "no section 'nothing' in "},
      {"t\nR1 1 0 1\n.lib ../lib/parts.lib broken\n", (dir / "lib" / "parts.lib").lexically_normal().string(), 8,
       "'{' without its '}'"},
      {"t\nR1 1 0 1\n.include\n", "", 3, ".include: expected .include FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const Imported r = importWith(c.deck, Program::DC, {}, source());
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.file, c.file);
    EXPECT_EQ(r.result.line, c.line);
    EXPECT_NE(r.result.reason.find(c.reason), std::string::npos) << r.result.reason;
  }
  const Imported looped = importWith("t\nR1 1 0 1\n.include ../lib/loop.inc\n", Program::DC, {}, source());
  EXPECT_NE(looped.result.reason.find("is read already, so the includes would loop"), std::string::npos)
      << looped.result.reason;

  // Confined to the deck's folder, nothing outside it is read, by any name.
  const std::filesystem::path deckDir = dir / "deck";
  std::filesystem::create_symlink(dir / "outside.inc", deckDir / "link.inc");
  for (const std::string& name :
       std::vector<std::string>{"../outside.inc", (dir / "outside.inc").string(), "link.inc", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    const Imported r = importWith("t\nR1 1 0 1\n.include " + name + "\n", Program::DC, {}, source(deckDir));
    EXPECT_FALSE(r.result.ok);
    EXPECT_NE(r.result.reason.find("outside the folder this import may read"), std::string::npos) << r.result.reason;
  }
  dir.write("deck/inside.inc", "R2 1 0 2\n");
  EXPECT_TRUE(importWith("t\nR1 1 0 1\n.include inside.inc\n", Program::DC, {}, source(deckDir)).result.ok);
}

}  // namespace
}  // namespace zarb
