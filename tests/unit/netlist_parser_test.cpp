#include "net/netlist_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "net/spice_number.h"

namespace zarb {
namespace {

struct Imported {
  NetlistImport result;
  DeviceList list;
  InputFunction input;
};

Imported import(const std::string& text, Program program, std::optional<OutputChoice> output = std::nullopt) {
  Imported i;
  i.list.capacity = program == Program::AC ? 50 : 40;
  i.list.pairedSlots = program == Program::AC;
  i.result = parseNetlist(text, program, ImportLimits{i.list.capacity, 30}, output, i.list, i.input);
  return i;
}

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
  for (const char* bad : {"", "k", "1.5.3", "5k1", "1e400", "inf", "nan", "+-5", "1,5"})
    EXPECT_FALSE(parseSpiceNumber(bad)) << bad;
  EXPECT_EQ(spiceValue(4.7e-6f), "4.7e-06");
  EXPECT_EQ(spiceValue(1000.0f), "1000");
}

TEST(NetlistParser, NamesCommentsContinuationsAndSources) {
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
  ASSERT_GE(i.result.notes.size(), wanted.size());
  EXPECT_EQ(std::vector<std::string>(i.result.notes.begin(), i.result.notes.begin() + 5), wanted);
}

// A line of separators alone (commas, form feeds, a stray CR) is a card of no
// tokens: it is read past as a blank line is.
TEST(NetlistParser, ACardOfSeparatorsAloneIsReadPast) {
  for (const std::string blank : {",", ",,", " ,", "\f", "\v", "\r", " \t,\f\v"}) {
    SCOPED_TRACE(testing::PrintToString(blank));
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
  for (const char* v : {"3.4028235677973366e38", "3.4028236e38", "1e39", "-3.5e38"}) {
    const Imported i = import(std::string("t\nR1 1 0 ") + v + "\n", Program::DC);
    EXPECT_FALSE(i.result.ok) << v;
    EXPECT_NE(i.result.reason.find("beyond the range"), std::string::npos) << i.result.reason;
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
  expectDevice(i.list.slot(3), "VVS", 2, 0, 5.0f, 1);
  expectDevice(i.list.slot(5), "VCS", 3, 0, 0.1f, 11);
  expectDevice(i.list.slot(7), "IOA", 3, 0, 0.0f, 0, 4);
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
}

TEST(NetlistParser, TransientInputsAndInitialValues) {
  struct Case {
    const char* source;
    int kind;
    float p1, p2, p3;
  };
  const Case cases[] = {
      {"V1 1 0 DC 2", 2, 2.0f, 0.0f, 0.0f},
      {"V1 1 0 PWL(0 0 1m 3m)", 3, 3.0f, 0.0f, 0.0f},
      {"V1 1 0 PWL(0 4 1 4)", 2, 4.0f, 0.0f, 0.0f},
      {"V1 1 0 SIN(0 5 50 0 0 30)", 4, 5.0f, static_cast<float>(100 * 3.14159265358979), -60.0f},
      {"V1 1 0 PULSE(0 1k 0 1u 1u 999u)", 1, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Imported i = import(std::string("t\n") + c.source + "\nR1 1 2 1k\nC1 2 0 1u ic=0.5\nL1 2 0 1m IC=-2m\n",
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
      {"t\nR1 1 0 1\nX1 1 2 amp\n", Program::DC, 3, "X1: a subcircuit call is outside the supported subset"},
      {"t\nD1 1 0 dmod\n", Program::DC, 2, "a diode"},
      {"t\n.model dmod d\n", Program::DC, 2, "'.model' is outside the supported subset"},
      {"t\n.subckt amp 1 2\n", Program::DC, 2, "'.subckt' is outside"},
      {"t\nR1 1 2\n", Program::DC, 2, "R1: the value is missing"},
      {"t\nR1 1 2 abc\n", Program::DC, 2, "R1: 'abc' is not a number"},
      {"t\nR1 1 2 1k tc1=0.01\n", Program::DC, 2, "'tc1' is outside the supported subset"},
      {"t\nR1 1 2 1e39\n", Program::DC, 2, "beyond the range"},
      {"t\n+ 1k\n", Program::DC, 2, "a continuation line (+) with no card before it"},
      {"t\nC1 1 0 1u\n", Program::DC, 2, "C1: the DC program has no capacitors"},
      {"t\nL1 1 0 1m\nL2 2 0 1m\nK1 L1 L2 0.5\n", Program::TF, 4, "coupled inductors exist only in the AC program"},
      {"t\nL1 1 0 1m\nK1 L1 L9 0.5\n", Program::AC, 3, "both coupled elements must be inductors"},
      {"t\nL1 1 0 -10m\nL2 2 0 40m\nK1 L1 L2 0.9\n", Program::AC, 4,
       "K1: L1 and L2 have inductances of opposite signs"},
      {"t\nL1 1 0 3e38\nL2 2 0 3e38\nK1 L1 L2 2\n", Program::AC, 4, "K1: the mutual inductance 6e+38 is beyond the range"},
      {"t\nR1 1 0 1\nR1 2 0 1\n", Program::DC, 3, "R1: a second element of this name"},
      {"t\nR1 1 0 1\nF1 1 0 Vx 2\n", Program::DC, 3, "'Vx' is no voltage source"},
      {"t\nE1 1 0 poly(1) 2 0 1 1\n", Program::DC, 2, "'poly' sources are outside"},
      {"t\nV1 1 0 AC 1\nV2 2 0 AC 1\nR1 1 2 1\n", Program::TF, 3, "V2: a second input source (the first is V1)"},
      {"t\nR1 1 0 1\n", Program::TF, 0, "no source has an AC value"},
      {"t\nV1 1 0 EXP(0 1 0 1)\nR1 1 0 1\n", Program::TR, 2, "this exp waveform is none"},
      {"t\nV1 1 0 PULSE(0 1 0 0 0 1m)\nR1 1 0 1\n", Program::TR, 2, "needs area 1"},
      // A waveform value, or what the input makes of it (2 pi f, its square,
      // a slope), beyond the 32-bit reals of the circuit files.
      {"t\nV1 1 0 SIN(0 1e39 1)\nR1 1 0 1\n", Program::TR, 2, "V1: '1e39' is beyond the range of the circuit files"},
      {"t\nV1 1 0 PWL(0 0 1 1e39)\nR1 1 0 1\n", Program::TR, 2, "V1: '1e39' is beyond the range"},
      {"t\nV1 1 0 SIN(0 1 1e38)\nR1 1 0 1\n", Program::TR, 2, "V1: the input this sin waveform makes is beyond"},
      {"t\nV1 1 0 SIN(0 1 1e19)\nR1 1 0 1\n", Program::TR, 2, "V1: the input this sin waveform makes is beyond"},
      {"t\nV1 1 0 PWL(0 0 1e-40 1)\nR1 1 0 1\n", Program::TR, 2, "V1: the input this pwl waveform makes is beyond"},
      {"t\nV1 1 0 PULSE(0 1e39 0 0 0 1)\nR1 1 0 1\n", Program::DC, 2, "V1: '1e39' is beyond the range"},
      {"t\nV1 1 0 AC 1\nR1 1 0 1\n.ac dec 10 1 1k\n", Program::AC, 4, "the AC program solves at one frequency"},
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

}  // namespace
}  // namespace zarb
