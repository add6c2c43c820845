/*
 * Checks the SPICE text that writeNetlist produces from device lists for the DC, AC, TF and TR
 * programs, and that parseNetlist can turn such text back into devices and inputs. The tests build
 * a list with makeList, set an output and options where the program needs them, and export through
 * one helper. They then search the text for expected cards, the error for a refusal, or compare
 * the reimported list with the first one. Device numbers follow list order, so inserting a device
 * shifts the controlling numbers, the output and the element names expected in the text.
 */
#include "net/netlist_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/netlist_parser.h"
#include "tests/unit/test_circuit.h"

namespace zarb {
namespace {

using test::Dev;
using test::makeList;

// The defaults let a test pass only what its cards depend on. A refusal comes back as ok == false
// with a message in error, so callers assert ok before they search the text.
NetlistText exportList(Program program, const DeviceList& list, const InputFunction& input = {},
                       NetlistOptions options = {}) {
  return writeNetlist(program, list, input, options);
}

// The newline is part of the search, so a wanted card must run to the end of its line: "R2 1 2
// 4700" does not match "R2 1 2 47000". The order of the lines is not checked, and a failure prints
// the whole netlist.
void expectLines(const std::string& text, const std::vector<std::string>& wanted) {
  for (const std::string& line : wanted) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
}

TEST(NetlistWriter, DcDevicesAndTheirSpiceForms) {
  // The fields are code, from node, to node, value1, value2, controlling device and output node.
  // In the op amp row, 0 and 2 are the inputs and the last 3 is the output.
  const DeviceList list = makeList({{"VS", 1, 0, 10},
                                    {"RES", 1, 2, 4700},
                                    {"IOA", 0, 2, 0, 0, 0, 3},
                                    {"RES", 2, 3, 0},  // zero resistance: a short
                                    {"CCS", 0, 4, 2.5f, 0, 1},
                                    {"RES", 4, 0, 1000},
                                    {"CVS", 5, 0, 100, 0, 6},
                                    {"RES", 5, 0, 10},
                                    {"VCS", 6, 0, -0.5f, 0, 2},
                                    {"RES", 6, 0, 1},
                                    {"OCR", 6, 1},
                                    {"SCR", 3, 7},
                                    {"RES", 7, 0, 100}},
                                   false);
  const NetlistText n = exportList(Program::DC, list);
  ASSERT_TRUE(n.ok) << n.error;
  // Element names end in the device number. The op amp becomes a source of gain 1e9 from its input
  // pair to node 3, and shorts become 0 V sources. F5 can sense V1 directly because a voltage
  // source has a current SPICE can name. Resistor 6 has none, so it is split at the extra node n6
  // and the 0 V source V6i measures its current for H7. G9 needs no such meter: it reads nodes 1
  // and 2, the ends of device 2.
  expectLines(n.text, {"V1 1 0 DC 10", "R2 1 2 4700", "E3 3 0 0 2 1e+09", "V4 2 3 0", "F5 0 4 V1 2.5",
                       "H7 5 0 V6i 100", "R6 4 n6 1000", "V6i n6 0 0", "G9 6 0 1 2 -0.5", "V12 3 7 0", ".op",
                       ".end"});
  // These notes are SPICE comment lines, starting with an asterisk. The open circuit has no card,
  // so its note is its trace in the text.
  EXPECT_NE(n.text.find("* device #3 (IOA): an ideal op amp"), std::string::npos);
  EXPECT_NE(n.text.find("* device #11 (OCR) is an open circuit"), std::string::npos);
}

// Any device gives a voltage-controlled source its voltage; a current-controlled
// one senses only the devices whose own current is known, never itself.
TEST(NetlistWriter, ControllingDevices) {
  // Device 4 reads a voltage and device 5 reads the current of device 4, so one list covers both
  // kinds of control and a chain of controlled sources.
  const DeviceList list = makeList({{"VS", 1, 0, 1},
                                    {"IOA", 1, 2, 0, 0, 0, 3},
                                    {"RES", 3, 2, 10},
                                    {"VVS", 4, 0, 2, 0, 2},  // the op amp's input voltage
                                    {"CCS", 5, 0, 3, 0, 4},  // the VVS's current
                                    {"RES", 5, 0, 1}},
                                   false);
  const NetlistText n = exportList(Program::DC, list);
  ASSERT_TRUE(n.ok) << n.error;
  // E4 takes its control voltage from nodes 1 and 2, the op amp's inputs, not from its output. It
  // ends at n4 instead of ground because device 5 needs its current, which V4i measures.
  expectLines(n.text, {"E4 4 n4 1 2 2", "V4i n4 0 0", "F5 5 0 V4i 3"});

  // The CCS in position 2 names device 2, itself. The message therefore shows the same device
  // twice: first as the one being exported, then as the controlling one.
  const NetlistText self = exportList(Program::DC, makeList({{"VS", 1, 0, 1}, {"CCS", 1, 0, 2, 0, 2}}, false));
  EXPECT_FALSE(self.ok);
  EXPECT_NE(self.error.find("device #2 (CCS): device #2 (CCS) cannot be a controlling device"), std::string::npos)
      << self.error;
  // The coil pair fills two rows, the second marked "+", and the CCS after it names the pair as
  // its controlling device.
  const NetlistText ml = exportList(
      Program::AC, makeList({{"VS", 1, 0, 1}, {"ML", 1, 0, 1, 0.5f}, {"+", 2, 0, 1}, {"CCS", 2, 0, 1, 0, 2}}, true));
  EXPECT_FALSE(ml.ok);
  EXPECT_NE(ml.error.find("device #2 (ML) cannot be a controlling device"), std::string::npos) << ml.error;
}

TEST(NetlistWriter, ProbeRowsCarryEveryDeviceVoltageAndCurrent) {
  // The open circuit is here because it has no element whose current could be read; its current
  // has to be printed as a constant.
  const DeviceList list = makeList({{"VS", 1, 0, 10}, {"RES", 1, 2, 1000}, {"OCR", 2, 0}}, false);
  NetlistOptions o;
  o.probe = true;
  const NetlistText n = exportList(Program::DC, list, {}, o);
  ASSERT_TRUE(n.ok) << n.error;
  // The probe makes the writer meter resistor 2 although no source senses it. The source's current
  // is read from V1 itself, while the open circuit gets id3 = 0 and still shows the voltage of
  // node 2.
  expectLines(n.text, {"R2 1 n2 1000", "V2i n2 2 0", ".control", "op", "let vd1 = v(1)", "let id1 = i(V1)",
                       "let vd2 = v(1)-v(2)", "let id2 = i(V2i)", "let vd3 = v(2)", "let id3 = 0", "print id3"});
}

TEST(NetlistWriter, NullorsPairInListOrderAndALoneOneIsRefused) {
  const DeviceList paired = makeList(
      {{"VS", 1, 0, 2}, {"NUL", 1, 2}, {"NOR", 3, 0}, {"RES", 3, 2, 9}, {"RES", 2, 0, 1}}, false);
  const NetlistText n = exportList(Program::DC, paired);
  ASSERT_TRUE(n.ok) << n.error;
  // The pair becomes one high-gain source: its output lies across the norator (3, 0), its control
  // across the nullator (1, 2), and it carries the norator's number.
  expectLines(n.text, {"E3 3 0 1 2 1e+09"});

  // Without a norator there is no output to drive, so the export fails and names the nullator. The
  // next case is the reverse, run as AC.
  const NetlistText lone = exportList(Program::DC, makeList({{"VS", 1, 0, 2}, {"NUL", 1, 2}, {"RES", 2, 0, 1}}, false));
  EXPECT_FALSE(lone.ok);
  EXPECT_NE(lone.error.find("cannot export device #2 (NUL)"), std::string::npos) << lone.error;
  const NetlistText nor = exportList(Program::AC, makeList({{"VS", 1, 0, 2}, {"NOR", 1, 2}, {"RES", 2, 0, 1}}, true));
  EXPECT_FALSE(nor.ok);
  EXPECT_NE(nor.error.find("device #2 (NOR)"), std::string::npos) << nor.error;
}

TEST(NetlistWriter, AcTransformerAndCoupledCoils) {
  // A two-row device counts once in element names: the second transformer, in rows 4 and 5, gives
  // E3 and F3, and the coils in rows 6 and 7 give L4a, L4b and K4.
  const DeviceList list = makeList({{"VS", 1, 0, 10, 45},
                                    {"XFM", 1, 0, 2},
                                    {"+", 2, 0, 1},  // more primary turns: the E source is on the secondary
                                    {"XFM", 2, 0, 0},
                                    {"+", 3, 0, 4},  // no primary turns: the E source is on the primary
                                    {"ML", 3, 0, 0.25f, 0.125f},
                                    {"+", 4, 0, 1},
                                    {"RES", 4, 0, 50}},
                                   true, 1000.0f);
  const NetlistText n = exportList(Program::AC, list);
  ASSERT_TRUE(n.ok) << n.error;
  // The first transformer has turns 2 and 1, so E2 has gain 1/2 and F2 returns the secondary
  // current, metered by V2ib, with -1/2. For the second the ratio is 0/4, taken the other way
  // round so that nothing is divided by zero. K4 is M / sqrt(L1 L2) = 0.125 / sqrt(0.25 * 1) =
  // 0.25. The frequency is 1000 / (2 pi), since the list holds radians per second and .ac takes
  // hertz.
  expectLines(n.text, {"V1 1 0 AC 10 45", "E2 2 n2b 1 0 0.5", "F2 1 n2 V2ib -0.5", "E3 2 n3 3 0 0",
                       "F3 3 n3b V3i -0", "L4a 3 0 0.25", "L4b 4 0 1", "K4 L4a L4b 0.25",
                       ".ac lin 1 159.15494309189535 159.15494309189535"});

  // M = 0.03 is above sqrt(0.01 * 0.01) = 0.01, which would mean a coupling factor of 3; K cards
  // allow at most 1.
  DeviceList tight = makeList({{"VS", 1, 0, 1}, {"ML", 1, 0, 0.01f, 0.03f}, {"+", 2, 0, 0.01f}, {"RES", 2, 0, 1}}, true);
  const NetlistText refused = exportList(Program::AC, tight);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("exceeds sqrt(L1 L2)"), std::string::npos) << refused.error;
}

TEST(NetlistWriter, TransferFunctionInputOutputAndItsZeroReplacements) {
  DeviceList list = makeList({{"VS", 1, 0},
                              {"RES", 1, 2, 1000},
                              {"NOA", 0, 2, 1e5f, 1e6f, 0, 3},
                              {"RES", 2, 3, 1e4f},
                              {"CAP", 3, 0, 0}},
                             false);
  // The first number is the output device, the second its quantity: 1 for voltage, 2 for current.
  // Here it is the current of resistor 4.
  list.output = {4, 2};
  const NetlistText n = exportList(Program::TF, list);
  ASSERT_TRUE(n.ok) << n.error;
  // The source has no value in the list and gets unit amplitude, so the response is the transfer
  // function itself. E3a, R3a and C3a form the op amp's gain of 1e5 with a single pole: C3a = 1e5
  // / 1e6 = 0.1, which with 1 ohm puts the pole at 10 rad/s. E3 repeats that voltage with gain 1,
  // so a load on node 3 does not shift the pole. Hout turns the metered current into a voltage at
  // node out.
  expectLines(n.text, {"V1 1 0 AC 1", "E3a n3a 0 0 2 1e+05", "R3a n3a n3b 1", "C3a n3b 0 0.1", "E3 3 0 n3b 0 1",
                       "* device #5 (OCR) is an open circuit: no element", "Hout out 0 V4i 1", ".pz 1 0 out 0 vol pz", ".print ac vdb(out) vp(out)"});
  EXPECT_NE(n.text.find("device #5 (CAP) has zero capacitance: the transfer-function program replaces it with an "
                        "open circuit"),
            std::string::npos);

  // Output device 0 selects no device, and the transfer-function export refuses it.
  list.output = {0, 1};
  EXPECT_FALSE(exportList(Program::TF, list).ok);
}

// The probe blocks print what the programs show; ngspice's pole-zero analysis
// needs a current-controlled voltage source rewritten.
TEST(NetlistWriter, TheLastSourceIsTheReactiveInputAndTheOthersAreZero) {
  // Three independent sources in one list: the last, device 3, is the input, and the two before it
  // must not contribute.
  DeviceList list = makeList({{"CS", 0, 2, 1}, {"VS", 3, 0, 2}, {"VS", 1, 0, 1}, {"RES", 1, 2, 1}, {"RES", 2, 3, 1},
                              {"CAP", 2, 0, 1}},
                             false);
  list.output = {6, 1};
  // Zeroed sources keep their cards with value 0 and a note, so a current source stays an open
  // branch and a voltage source a short. The .pz card takes its input port from device 3, nodes 1
  // and 0.
  const std::vector<std::string> zeroed = {"* device #1 (CS) is set to zero: device #3 is the input", "I1 0 2 0",
                                           "* device #2 (VS) is set to zero: device #3 is the input", "V2 3 0 0",
                                           ".pz 1 0 out 0 vol pz"};
  const NetlistText tf = exportList(Program::TF, list);
  ASSERT_TRUE(tf.ok) << tf.error;
  expectLines(tf.text, zeroed);
  expectLines(tf.text, {"V3 1 0 AC 1"});
  const NetlistText tr = exportList(Program::TR, list);
  ASSERT_TRUE(tr.ok) << tr.error;
  expectLines(tr.text, {"I1 0 2 0", "V2 3 0 0"});
  EXPECT_NE(tr.text.find("V3 1 0 PULSE("), std::string::npos);
  // DC keeps every source's value.
  const NetlistText dc = exportList(Program::DC, makeList({{"CS", 0, 1, 1}, {"VS", 2, 0, 2}, {"RES", 1, 2, 1}}, false));
  ASSERT_TRUE(dc.ok) << dc.error;
  expectLines(dc.text, {"V2 2 0 DC 2"});
}

TEST(NetlistWriter, ProbesOfTheReactivePrograms) {
  // Device 3 is a CVS that senses resistor 2, the source type whose form differs between the two
  // exports below.
  DeviceList list = makeList({{"VS", 1, 0}, {"RES", 1, 0, 10}, {"CVS", 2, 0, 5, 0, 2}, {"CAP", 2, 0, 1e-3f}}, false);
  list.output = {4, 1};
  NetlistOptions o;
  o.probe = true;
  o.probeOmegas = {10, 1000};
  const NetlistText tf = exportList(Program::TF, list, {}, o);
  ASSERT_TRUE(tf.ok) << tf.error;
  // F3h copies the sensed current into the 1 ohm resistor R3h, so node n3h has as many volts as
  // device 2 has amps, and E3 multiplies that by 5. Poles and zeros run as separate analyses, each
  // announced by an echo line that marks its output. Two probe frequencies are set, so a second
  // response, h2, is expected.
  expectLines(tf.text, {"R2 1 n2 10", "V2i n2 0 0", "F3h 0 n3h V2i 1", "R3h n3h 0 1", "E3 2 n3 n3h 0 5", "V3i n3 0 0", "echo zarb pol",
                        "pz 1 0 out 0 vol pol", "echo zarb zer", "pz 1 0 out 0 vol zer", "let h2 = v(out)", "print h2"});
  const NetlistText tr = exportList(Program::TR, list, {}, o);
  ASSERT_TRUE(tr.ok) << tr.error;
  // The transient export keeps the plain H card. The default run lasts 1 s in steps of 0.005, or
  // 200 steps; linearize brings ngspice's uneven time points onto that even grid before printing.
  expectLines(tr.text, {"H3 2 n3 V2i 5", "pz 1 0 out 0 vol pol", "tran 0.005 1 0 0.005 uic", "linearize v(out)",
                        "print v(out)"});
}

TEST(NetlistWriter, TransientWaveformsAndInitialConditions) {
  // The second values are the starting state: 2 V on the capacitor and -1 A in the inductor. The
  // current source has no value, since its waveform comes from the input function.
  DeviceList list = makeList({{"CS", 0, 1}, {"RES", 1, 0, 100}, {"CAP", 1, 0, 1e-3f, 2}, {"IND", 1, 2, 0.5f, -1},
                              {"RES", 2, 0, 10}},
                             false);
  list.output = {3, 1};
  NetlistOptions o;
  o.endTime = 2;
  o.points = 100;
  o.iterationCount = 2;
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*set)(InputFunction&);
    const char* card;
  };
  // The impulse keeps unit area: 1001.001 * (0.000998 + 0.000001) = 1, where half of each 1e-06
  // edge counts towards the width. The ramp of slope 0.5 reaches 1 at the end time 2. The cosine's
  // 6.2831855 rad/s is about 1 Hz, and its card is matched only as far as 1.00000 because the
  // later digits show the rounding of single-precision 2 pi.
  const Case cases[] = {
      {[](InputFunction& f) { setUnitImpulse(f); }, "I1 0 1 PULSE(0 1001.0010010010009 0 1e-06 1e-06 0.000998) AC 1"},
      {[](InputFunction& f) { setPowerInput(f, 2, 3); }, "I1 0 1 DC 3 AC 1\n"},
      {[](InputFunction& f) { setPowerInput(f, 3, 0.5f); }, "I1 0 1 PWL(0 0 2 1) AC 1\n"},
      {[](InputFunction& f) { setCosineInput(f, 2, 6.2831855f, 30); }, "I1 0 1 SIN(0 2 1.00000"},
  };
  for (const Case& c : cases) {
    InputFunction f;
    c.set(f);
    const NetlistText n = exportList(Program::TR, list, f, o);
    ASSERT_TRUE(n.ok) << n.error;
    EXPECT_NE(n.text.find(c.card), std::string::npos) << c.card << " in\n" << n.text;
    // The uic keyword makes SPICE start from the ic= values instead of solving for an operating
    // point first. These lines are the same for all four inputs.
    expectLines(n.text, {"C3 1 0 0.001 ic=2", "L4 1 2 0.5 ic=-1", "Eout out 0 1 0 1",
                         ".tran 0.002 2 0 0.002 uic", ".print tran v(out)"});
  }
}

// What export writes for the transient program, import reads back as the
// same input and the same initial values, at the default time run (the
// impulse's pulse is one integration step, a two-hundredth of the span) and
// at a finer one.
TEST(NetlistWriter, ExportedTransientInputsImportBack) {
  DeviceList list = makeList({{"CS", 0, 1}, {"RES", 1, 0, 100}, {"CAP", 1, 0, 1e-3f, 2}, {"IND", 1, 2, 0.5f, -1},
                              {"RES", 2, 0, 10}},
                             false);
  list.output = {3, 1};
  void (*const inputs[])(InputFunction&) = {
      [](InputFunction& f) { setUnitImpulse(f); },
      [](InputFunction& f) { setPowerInput(f, 2, 3); },
      [](InputFunction& f) { setPowerInput(f, 3, 0.5f); },
      [](InputFunction& f) { setCosineInput(f, 2, 6.2831855f, 30); },
  };
  // The iteration count changes the integration step and with it the impulse's width, so the
  // import has to recognise the impulse at more than one width.
  for (int iterations : {1, 3}) {
    for (auto set : inputs) {
      InputFunction f;
      set(f);
      NetlistOptions o;
      o.endTime = 2;
      o.points = 200;
      o.iterationCount = iterations;
      const NetlistText n = exportList(Program::TR, list, f, o);
      ASSERT_TRUE(n.ok) << n.error;
      DeviceList back;
      // The importer gets its device limit from this capacity, so it must be set before the call.
      back.capacity = list.capacity;
      InputFunction input;
      const NetlistImport i = parseNetlist(n.text, Program::TR, {back.capacity, 30}, {}, back, input);
      ASSERT_TRUE(i.ok) << i.reason << "\n" << n.text;
      EXPECT_EQ(input.inputKind, f.inputKind) << n.text;
      EXPECT_FLOAT_EQ(input.inputParam1, f.inputParam1) << n.text;
      // Slots 3 and 4 are the capacitor and the inductor; their second values must survive the
      // trip through ic=.
      EXPECT_FLOAT_EQ(back.slot(3).value2, 2.0f) << n.text;
      EXPECT_FLOAT_EQ(back.slot(4).value2, -1.0f) << n.text;
    }
  }
}

// The title comes from a file name, which may hold any byte but "/": a line
// break in it must not start a card of its own.
TEST(NetlistWriter, TheTitleIsOneLineWithItsControlCharactersEscaped) {
  NetlistOptions options;
  // If the line breaks were copied as they are, the title would open a control block with a shell
  // command in it.
  options.title = "a\n.control\nshell touch PWNED\n.endc\r\n*.CDC";
  const NetlistText n = exportList(Program::DC, makeList({{"VS", 1, 0, 5}, {"RES", 1, 0, 1e3f}}, false), {}, options);
  ASSERT_TRUE(n.ok) << n.error;
  EXPECT_EQ(n.text.substr(0, n.text.find('\n')), "a\\x0A.control\\x0Ashell touch PWNED\\x0A.endc\\x0D\\x0A*.CDC");
  // A DC export without probes writes no control block of its own, so a line ending in .control
  // could only come from the title.
  EXPECT_EQ(n.text.find(".control\n"), std::string::npos);
  EXPECT_EQ(n.text.find('\r'), std::string::npos);
  for (std::size_t at = 0; (at = n.text.find('\n', at)) != std::string::npos; ++at)
    EXPECT_NE(n.text.substr(at + 1, 1), ".c") << n.text;
}

// Export then import gives back the same devices: the netlist says all the
// circuit file holds.
TEST(NetlistWriter, ExportThenImportGivesTheSameCircuit) {
  struct Case {
    Program program;
    DeviceList list;
  };
  // The transfer-function list is built apart from the others because its output must be set
  // before it goes into the table.
  DeviceList tf = makeList({{"VS", 1, 0}, {"RES", 1, 2, 1e3f}, {"IOA", 0, 2, 0, 0, 0, 3}, {"CAP", 2, 3, 1e-6f},
                            {"RES", 2, 3, 1e4f}},
                           false);
  tf.output = {3, 1};
  const Case cases[] = {
      {Program::DC, makeList({{"VS", 1, 0, 5}, {"RES", 1, 2, 220}, {"CCS", 0, 2, 3, 0, 1}, {"RES", 2, 0, 47},
                              {"VVS", 3, 0, -2, 0, 4}, {"RES", 3, 0, 1e3f}},
                             false)},
      {Program::AC, makeList({{"VS", 1, 0, 2, -30}, {"CAP", 1, 2, 1e-6f}, {"ML", 2, 0, 0.1f, 0.02f},
                              {"+", 3, 0, 0.2f}, {"RES", 3, 0, 75}},
                             true, 314.0f)},
      {Program::TF, tf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.program));
    const NetlistText n = exportList(c.program, c.list);
    ASSERT_TRUE(n.ok) << n.error;
    DeviceList back;
    // Capacity and slot pairing describe the program rather than the netlist, so they are copied
    // over before the import.
    back.capacity = c.list.capacity;
    back.pairedSlots = c.list.pairedSlots;
    InputFunction input;
    const NetlistImport i = parseNetlist(n.text, c.program, {back.capacity, 30}, {}, back, input);
    ASSERT_TRUE(i.ok) << i.reason << "\n" << n.text;
    ASSERT_EQ(back.slotCount, c.list.slotCount);
    for (int s = 1; s <= back.slotCount; ++s) {
      const Device &a = c.list.slot(s), &b = back.slot(s);
      SCOPED_TRACE(s);
      // The second row of a two-slot device has no code of its own to compare; its nodes and
      // values are still checked below.
      const bool companion = c.list.pairedSlots && s > 1 && c.list.slot(s - 1).isTwoSlot();
      if (!companion) {
        EXPECT_EQ(a.codeText(), b.codeText());
      }
      EXPECT_EQ(a.fromNode, b.fromNode);
      EXPECT_EQ(a.toNode, b.toNode);
      EXPECT_EQ(a.outNode, b.outNode);
      EXPECT_EQ(a.contDevice, b.contDevice);
      EXPECT_FLOAT_EQ(a.value1, b.value1);
      // The mutual inductance travels as a coupling factor, 0.02 / sqrt(0.1 * 0.2) = 0.1414, and
      // is multiplied back on import, so it may differ by rounding. Where the original value is 0
      // the tolerance is 0 too, and the imported value must be exactly 0.
      EXPECT_NEAR(a.value2, b.value2, 1e-6 * std::fabs(a.value2));
    }
    EXPECT_FLOAT_EQ(back.frequency, c.list.frequency);
    EXPECT_EQ(back.output.outputDevice, c.list.output.outputDevice);
    EXPECT_EQ(back.output.outputKind, c.list.output.outputKind);
  }
}

}  // namespace
}  // namespace zarb
