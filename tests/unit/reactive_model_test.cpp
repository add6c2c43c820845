/*
 * Checks how buildReactiveModel turns a device list into a network of resistors, current sources,
 * nullators and norators, and what it reports on the way. All tests but the last build a list with
 * reactiveList, pass it with a program's rules to buildReactiveModel, then read back the network,
 * the report and sometimes the list, which the transfer-function rules may rewrite. Element k
 * stands in the place of device k and the extra elements follow the last device, so the tests
 * address elements by number and depend on the order of expansion. The last test fills a report by
 * hand and compares its printed text for both programs.
 */
#include "reactive/reactive_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "tests/unit/model_elements.h"
#include "tests/unit/reactive_circuit.h"

namespace zarb {
namespace {

using test::Dev;
using test::kCurrent;
using test::kVoltage;
using test::reactiveList;

// An expected element: kind, nodes, value (elementNumber) and state marks.
struct El {
  // The code as elementCode gives it, padded to three characters: a current source is "CS " with
  // its blank.
  std::string kind;
  int from;
  int to;
  // The element's number as elementNumber reads it: ohms for a resistor, the factor of the state's
  // rate where a rate state is set. It stays 0 for nullators and for plain norators and sources.
  double re = 0.0;
  // Number of the state that drives this source, counted from 1; 0 means that no state does.
  int drive = 0;
  // Number of the state whose rate this element carries, or 0. An inductor's one source has both
  // marks, while a capacitor splits them between its norator (rate) and an added source (drive).
  int rate = 0;
};

// Compares the whole model in order, so a reordered expansion fails even if it is electrically the
// same. The count is asserted first so that the loop does not read past the model; that assertion
// leaves only this helper, and the calling test goes on with its own checks.
void expectElements(const ReactiveNetwork& net, const std::vector<El>& want) {
  ASSERT_EQ(net.network.elementCount, static_cast<int>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    const ModelElement& e = net.network.element(static_cast<int>(i) + 1);
    const El& w = want[i];
    SCOPED_TRACE("element " + std::to_string(i + 1) + ": " + test::describeElement(e));
    EXPECT_EQ(test::elementCode(e), w.kind);
    EXPECT_EQ(e.fromNode, w.from);
    EXPECT_EQ(e.toNode, w.to);
    // The comparison allows only a few units in the last place of a double. The capacitor typed as
    // 1e-3f must therefore arrive as 0.001 and not as the widened float, about 0.00100000005.
    EXPECT_DOUBLE_EQ(test::elementNumber(e), w.re);
    EXPECT_EQ(e.driveState, w.drive);
    EXPECT_EQ(e.rateState, w.rate);
  }
}

struct ExpansionCase {
  const char* name;
  std::vector<Dev> devices;
  std::vector<El> elements;
  // Highest node number including the internal nodes; ground, node 0, is not counted. The nonideal
  // op amp uses nodes 1 to 3 and adds 4 to 7, giving 7.
  int nodeCount;
  // An element number, not a device number. A current source is its own input element, but a
  // voltage source is driven by an appended one: device 1 of the VS row has input element 5.
  int input;
  int states;
};

// Each circuit is the device under test after a CS input from node 1 to 0
// (element 1), so the appended elements start at E = deviceCount.
class Expansion : public ::testing::TestWithParam<ExpansionCase> {};

// Runs one row under the transfer-function rules. The report must stay empty, so no row may hold a
// zero value that gets replaced or a second independent source.
TEST_P(Expansion, FollowsTheTable) {
  const ExpansionCase& c = GetParam();
  DeviceList list = reactiveList(c.devices, 1, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  ASSERT_TRUE(buildReactiveModel(list, kTransferRules, net, report));
  expectElements(net, c.elements);
  EXPECT_EQ(net.network.nodeCount, c.nodeCount);
  EXPECT_EQ(net.network.inputElement, c.input);
  EXPECT_EQ(net.network.stateCount, c.states);
  EXPECT_EQ(report.count, 0);
}

const ExpansionCase kExpansions[] = {
    {"CS_RES", {{"CS", 0, 1}, {"RES", 1, 0, 2.0f}}, {{"CS ", 0, 1}, {"RES", 1, 0, 2.0}}, 1, 1, 0},
    {"VS",
     {{"VS", 1, 0}, {"RES", 1, 0, 5.0f}},
     {{"NOR", 1, 0}, {"RES", 1, 0, 5.0}, {"NUL", 1, 2}, {"RES", 2, 0, 1.0}, {"CS ", 0, 2}},
     2, 5, 0},
    {"CAP",
     {{"CS", 0, 1}, {"CAP", 1, 0, 1e-3f}},
     {{"CS ", 0, 1}, {"NOR", 1, 0, 1e-3, 0, 1}, {"NUL", 1, 2}, {"RES", 2, 0, 1.0}, {"CS ", 0, 2, 0.0, 1}},
     2, 1, 1},
    {"IND", {{"CS", 0, 1}, {"IND", 1, 0, 0.5f}}, {{"CS ", 0, 1}, {"CS ", 1, 0, 0.5, 1, 1}}, 1, 1, 1},
    {"OCR_SCR",
     {{"CS", 0, 1}, {"OCR", 1, 2}, {"SCR", 2, 0}},
     {{"CS ", 0, 1}, {"CS ", 1, 2}, {"NOR", 2, 0}, {"NUL", 2, 0}},
     2, 1, 0},
    {"IOA",
     {{"CS", 0, 1}, {"IOA", 1, 2, 0, 0, 0, 3}},
     {{"CS ", 0, 1}, {"NOR", 3, 0}, {"NUL", 1, 2}},
     3, 1, 0},
    {"NUL_NOR", {{"CS", 0, 1}, {"NUL", 1, 2}, {"NOR", 2, 0}}, {{"CS ", 0, 1}, {"NUL", 1, 2}, {"NOR", 2, 0}}, 2, 1, 0},
    // NOA + 1, - 2, output 3 with DC gain 1e5 and GBP 1e6: internal a..d = 4..7.
    {"NOA",
     {{"CS", 0, 1}, {"NOA", 1, 2, 1e5f, 1e6f, 0, 3}},
     {{"CS ", 0, 1},
      {"NOR", 3, 0},
      {"NUL", 1, 5},
      {"RES", 4, 5, 1.0},
      {"NOR", 4, 6},
      {"NOR", 5, 0},
      {"RES", 6, 0, 1e5},
      {"NUL", 2, 4},
      {"NUL", 6, 3},
      {"NOR", 6, 0, 1e-6, 0, 1},
      {"NUL", 6, 7},
      {"RES", 7, 0, 1.0},
      {"CS ", 0, 7, 0.0, 1}},
     7, 1, 1},
    // Controlled sources sensing device 2 (RES 2 0): the gain with its sign.
    {"VCS",
     {{"CS", 0, 1}, {"RES", 1, 2, 1.0f}, {"VCS", 2, 0, -4.0f, 0, 2}},
     {{"CS ", 0, 1}, {"RES", 1, 2, 1.0}, {"NOR", 2, 3}, {"NOR", 0, 4}, {"RES", 3, 4, -0.25}, {"NUL", 3, 1}, {"NUL", 4, 2}},
     4, 1, 0},
    {"CVS",
     {{"CS", 0, 1}, {"RES", 1, 2, 1.0f}, {"CVS", 2, 0, 3.0f, 0, 2}},
     {{"CS ", 0, 1}, {"RES", 1, 5, 1.0}, {"NOR", 2, 0}, {"NUL", 2, 3}, {"NUL", 0, 4}, {"RES", 3, 4, 3.0},
      {"NOR", 3, 5}, {"NOR", 4, 2}, {"NUL", 5, 2}},
     5, 1, 0},
    {"VVS",
     {{"CS", 0, 1}, {"RES", 1, 2, 1.0f}, {"VVS", 2, 0, -2.0f, 0, 2}},
     {{"CS ", 0, 1}, {"RES", 1, 2, 1.0}, {"NOR", 2, 0}, {"NUL", 2, 3}, {"RES", 3, 0, -2.0}, {"NOR", 3, 4},
      {"NOR", 0, 5}, {"RES", 4, 5, 1.0}, {"NUL", 4, 2}, {"NUL", 5, 1}},
     5, 1, 0},
    {"CCS",
     {{"CS", 0, 1}, {"RES", 1, 2, 1.0f}, {"CCS", 2, 0, 5.0f, 0, 2}},
     {{"CS ", 0, 1}, {"RES", 1, 6, 1.0}, {"NOR", 2, 3}, {"RES", 3, 0, 1.0}, {"NUL", 3, 4}, {"NUL", 0, 5},
      {"RES", 4, 5, 5.0}, {"NOR", 4, 6}, {"NOR", 5, 2}, {"NUL", 6, 2}},
     6, 1, 0},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// distinct, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Devices, Expansion, ::testing::ValuesIn(kExpansions),
                         [](const auto& param) { return std::string(param.param.name); });

// Devices 2, 4 and 5 are the inductor, capacitor and inductor, so they must receive states 1, 2
// and 3: the numbering follows the list and does not group by kind.
TEST(ReactiveModel, StatesAreNumberedInListOrderAndTransientKeepsInitialValues) {
  DeviceList list = reactiveList({{"VS", 1, 0}, {"IND", 1, 2, 0.1f, 0.25f}, {"RES", 2, 3, 1.0f},
                                  {"CAP", 3, 0, 1e-6f, -2.0f}, {"IND", 3, 0, 1.0f, 3.0f}},
                                 4, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  ASSERT_TRUE(buildReactiveModel(list, kTransientRules, net, report));
  EXPECT_EQ(net.network.stateCount, 3);
  EXPECT_EQ(net.network.element(2).driveState, 1);
  EXPECT_EQ(net.network.element(4).rateState, 2);
  EXPECT_EQ(net.network.element(5).rateState, 3);
  EXPECT_EQ(net.network.element(2).rateState, 1);
  // The initial values 0.25, -2 and 3 are exact in binary, so these checks do not depend on how a
  // typed decimal is converted.
  EXPECT_DOUBLE_EQ(valueOf(net.network.element(2).initial), 0.25);
  EXPECT_DOUBLE_EQ(valueOf(net.network.element(4).initial), -2.0);
  EXPECT_DOUBLE_EQ(valueOf(net.network.element(5).initial), 3.0);
  // Each rate factor and initial value names its device and field.
  const ModelElement& cap = net.network.element(4);
  // A value keeps a reference to its device and field besides the number. Here the rate factor is
  // the capacitance times s, and the initial value comes from the second field of the same device.
  EXPECT_EQ(cap.value.device, 4);
  EXPECT_EQ(cap.value.entry, ValueEntry::TimesS);
  EXPECT_EQ(cap.initial.field, Field::Value2);
  EXPECT_EQ(cap.initial.device, 4);
}

TEST(ReactiveModel, TheNonidealOpAmpsFactorIsTheReciprocalOfItsGbp) {
  DeviceList list = reactiveList({{"CS", 0, 1}, {"NOA", 1, 2, 1e5f, 1e6f, 0, 3}}, 2, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  ASSERT_TRUE(buildReactiveModel(list, kTransferRules, net, report));
  // With two devices in the list, the op amp's own element is 2 and its appended ones are 3 to 13.
  // The tenth is the norator with the rate, listed as 1e-6 in the table: 1 / 1e6.
  const ModelElement& rate = net.network.element(10);
  EXPECT_EQ(rate.rateState, 1);
  EXPECT_EQ(rate.value.field, Field::Value2);
  EXPECT_EQ(rate.value.entry, ValueEntry::ReciprocalTimesS);
  const ModelElement& gain = net.network.element(7);  // the DC-gain resistor
  EXPECT_EQ(gain.value.field, Field::Value1);
  EXPECT_EQ(gain.value.entry, ValueEntry::Reciprocal);
  EXPECT_EQ(gain.value.device, 2);
}

struct ReplacementCase {
  Dev device;
  const char* code;
  // The only status the replacement may add to the report.
  RunStatus warning;
  int from;  // the replacement's nodes
  int to;
};

// Device 4 is the one under test. Resistor 3, from node 2 to ground, gives the controlled sources
// a valid controlling device and the op amp's output node a load.
TEST(ReactiveModel, ZeroValuesAreReplacedInTheListWithTheirWarnings) {
  const ReplacementCase cases[] = {
      // What a zero value is: no current (open), no voltage (short).
      {{"CAP", 1, 0, 0.0f}, "OCR", RunStatus::ZeroCapacitance, 1, 0},
      {{"IND", 1, 0, 0.0f}, "SCR", RunStatus::ZeroInductance, 1, 0},
      {{"RES", 1, 0, 0.0f}, "SCR", RunStatus::ZeroResistance, 1, 0},
      {{"VVS", 1, 0, 0.0f, 0, 3}, "SCR", RunStatus::ZeroGainVoltageSource, 1, 0},
      {{"CVS", 1, 0, 0.0f, 0, 3}, "SCR", RunStatus::ZeroGainVoltageSource, 1, 0},
      {{"CCS", 1, 0, 0.0f, 0, 3}, "OCR", RunStatus::ZeroGainCurrentSource, 1, 0},
      {{"VCS", 1, 0, 0.0f, 0, 3}, "OCR", RunStatus::ZeroGainCurrentSource, 1, 0},
      // The GBP decides; the DC gain is not examined. The output holds 0 V:
      // a short from the output to ground.
      {{"NOA", 1, 0, 0.0f, 0.0f, 0, 2}, "SCR", RunStatus::ZeroGbp, 2, 0},
  };
  for (const ReplacementCase& c : cases) {
    SCOPED_TRACE(c.device.code);
    DeviceList list = reactiveList({{"CS", 0, 1}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, c.device}, 2, kVoltage);
    ReactiveNetwork net;
    RunReport report;
    // The result is not checked here; success shows below in a report that holds just the warning
    // and is not aborted.
    buildReactiveModel(list, kTransferRules, net, report);
    EXPECT_EQ(std::string(list.slot(4).codeText()), c.code);
    EXPECT_EQ(list.slot(4).fromNode, c.from);
    EXPECT_EQ(list.slot(4).toNode, c.to);
    // Matters for the op amp, whose output node 2 has moved to the from node: a leftover output
    // node would no longer describe a short circuit.
    EXPECT_EQ(list.slot(4).outNode, 0);
    ASSERT_EQ(report.count, 1);
    EXPECT_EQ(report.statuses[0], c.warning);
    EXPECT_FALSE(report.aborted());
    // Replacement comes before states are numbered, so a zero capacitor, inductor or
    // gain-bandwidth leaves no state behind.
    EXPECT_EQ(net.network.stateCount, 0);
  }
  // The transient program replaces nothing; a zero gain resistor is a short.
  DeviceList list = reactiveList({{"CS", 0, 1}, {"RES", 1, 0, 1.0f}, {"VVS", 2, 0, 0.0f, 0, 2}}, 3, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  EXPECT_TRUE(buildReactiveModel(list, kTransientRules, net, report));
  EXPECT_EQ(std::string(list.slot(3).codeText()), "VVS");
  EXPECT_EQ(report.count, 0);
  // Elements 1 to 3 stand for the devices, 4 is the first nullator of the VVS and 5 its gain
  // resistor. At gain 0 that resistor becomes a short, whose element in place is a norator.
  EXPECT_EQ(test::elementCode(net.network.element(5)), "NOR");  // RES(a, T) of 0 ohms
}

// Tries each program at its limit and one above: 10 states pass and 11 fail for the transfer
// function, 9 pass and 10 fail for the transient. The parts all hang on node 1 across the source,
// so the limit counts reactive devices and not the order of the solved network. Nothing is solved
// here.
TEST(ReactiveModel, OrderLimits) {
  auto reactive = [](int count) {
    DeviceList list = reactiveList({{"VS", 1, 0}}, 1, kVoltage);
    for (int i = 0; i < count; ++i) {
      // Slots are numbered from 1, so the count is raised first and then names the new slot. The
      // fields set below are the ones that differ from an empty device.
      Device& d = list.slot(++list.deviceCount);
      d.setCode(i % 2 ? "CAP" : "IND");
      d.fromNode = 1;
      d.value1 = 1.0f;
    }
    list.slotCount = list.deviceCount;
    return list;
  };
  struct Case {
    Program program;
    int states;
    bool ok;
    // Read only when ok is false; the passing rows leave it value-initialized.
    RunStatus message;
  };
  const Case cases[] = {{Program::TF, 10, true, {}},
                        {Program::TF, 11, false, RunStatus::TooManyStates},
                        {Program::TR, 9, true, {}},
                        {Program::TR, 10, false, RunStatus::TooManyStates}};
  for (const Case& c : cases) {
    DeviceList list = reactive(c.states);
    ReactiveNetwork net;
    RunReport report;
    EXPECT_EQ(buildReactiveModel(list, test::rulesOf(c.program), net, report), c.ok) << c.states;
    if (!c.ok) {
      ASSERT_EQ(report.count, 1);
      EXPECT_EQ(report.statuses[0], c.message);
    }
  }
}

TEST(ReactiveModel, InvalidOutputDevice) {
  struct Case {
    int device;
    int kind;
  };
  // none, beyond the list, a VCS, not chosen as voltage or current
  for (const Case c : {Case{0, kVoltage}, Case{4, kVoltage}, Case{3, kCurrent}, Case{2, 0}}) {
    // Both rule sets must refuse the same choices, each with exactly one message.
    for (Program p : {Program::TF, Program::TR}) {
      DeviceList list = reactiveList({{"VS", 1, 0}, {"RES", 1, 0, 1.0f}, {"VCS", 1, 0, 1.0f, 0, 2}}, c.device, c.kind);
      ReactiveNetwork net;
      RunReport report;
      EXPECT_FALSE(buildReactiveModel(list, test::rulesOf(p), net, report));
      ASSERT_EQ(report.count, 1);
      EXPECT_EQ(report.statuses[0], RunStatus::InvalidOutputDevice);
    }
  }
}

// Device 7 does not exist in a list of two. The invalid output makes the build return false, but
// the zero-value pass still runs and adds its warning, so one run tells the user about both.
TEST(ReactiveModel, EveryMessageThatAppliesIsReported) {
  // An invalid output and a zero capacitance: both, in the order of the checks.
  DeviceList list = reactiveList({{"VS", 1, 0}, {"CAP", 1, 0, 0.0f}}, 7, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  EXPECT_FALSE(buildReactiveModel(list, kTransferRules, net, report));
  ASSERT_EQ(report.count, 2);
  EXPECT_EQ(report.statuses[0], RunStatus::InvalidOutputDevice);
  EXPECT_EQ(report.statuses[1], RunStatus::ZeroCapacitance);
}

TEST(ReactiveModel, OutputNoratorMarking) {
  struct Case {
    int device;
    int kind;
    // Number of the norator that carries the output current, or 0 when the output is a voltage or
    // a current that needs no such norator.
    int norator;
  };
  // VS current, IOA output current, CAP current (its own state norator), VS voltage, RES current
  const Case cases[] = {{1, kCurrent, 1}, {4, kCurrent, 4}, {3, kCurrent, 0}, {1, kVoltage, 0}, {2, kCurrent, 0}};
  for (const Case& c : cases) {
    DeviceList list = reactiveList({{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"CAP", 2, 0, 1.0f}, {"IOA", 2, 3, 0, 0, 0, 3},
                                    {"RES", 3, 0, 1.0f}},
                                   c.device, c.kind);
    ReactiveNetwork net;
    RunReport report;
    ASSERT_TRUE(buildReactiveModel(list, kTransferRules, net, report));
    // The output element has the device's own number because the first elements replace the
    // devices one for one. For the op amp, device 4, the norator at its output is thus element 4
    // as well.
    EXPECT_EQ(net.outputElement, c.device);
    EXPECT_EQ(net.outputNorator, c.norator) << c.device;
  }
}

TEST(ReactiveModel, SizeLimitsAndRefusals) {
  // 40 CCS-sensed resistors would need far more than 100 elements.
  DeviceList big = reactiveList({{"VS", 1, 0}}, 1, kVoltage);
  // Nineteen resistor and VVS pairs and the source make 39 devices, within the list's capacity of
  // 40. The source appends 3 elements and each VVS 7, so the full model would have 39 + 3 + 19 * 7
  // = 175 elements.
  for (int i = 0; i < 19; ++i) {
    Device& r = big.slot(++big.deviceCount);
    r.setCode("RES");
    r.fromNode = 1;
    r.value1 = 1.0f;
    Device& v = big.slot(++big.deviceCount);
    v.setCode("VVS");
    v.fromNode = 1;
    v.value1 = 2.0f;
    // The count already includes this VVS, so one less is the resistor added just before it:
    // device 3 senses device 2, device 5 senses device 4.
    v.contDevice = static_cast<std::int16_t>(big.deviceCount - 1);
  }
  big.slotCount = big.deviceCount;
  for (auto [p, m] : {std::pair{Program::TF, RunStatus::NetworkTooLarge},
                      std::pair{Program::TR, RunStatus::NetworkTooLarge}}) {
    ReactiveNetwork net;
    RunReport report;
    // The same list can serve both programs, since none of its values is zero and the
    // transfer-function rules have nothing to replace.
    EXPECT_FALSE(buildReactiveModel(big, test::rulesOf(p), net, report));
    ASSERT_EQ(report.count, 1);
    EXPECT_EQ(report.statuses[0], m);
    // A refused model must also stop growing at the limit, not run beyond it and report
    // afterwards.
    EXPECT_LE(net.network.elementCount, kReactiveElementLimit);
  }
  // The replacements come first, then the refusal, printed after their warning.
  DeviceList refused = reactiveList({{"VS", 1, 0}, {"RES", 1, 0, 0.0f}, {"CCS", 1, 0, 1.0f, 0, 9}}, 1, kVoltage);
  ReactiveNetwork net;
  RunReport report;
  EXPECT_FALSE(buildReactiveModel(refused, kTransferRules, net, report));
  // The CCS names device 9 of a list of three. The refusal's details are kept in report.refusal,
  // while a Refused status in the list marks its place among the messages.
  EXPECT_EQ(report.refusal.status, ModelStatus::ControlOutOfRange);
  EXPECT_EQ(std::string(refused.slot(2).codeText()), "SCR");
  ASSERT_EQ(report.count, 2);
  EXPECT_EQ(report.statuses[0], RunStatus::ZeroResistance);
  EXPECT_EQ(report.statuses[1], RunStatus::Refused);
}

// The last independent source in the list is the input, whatever its kind, and the earlier ones
// are set to zero. In the third case the sources are devices 1, 3, 5 and 6, so 6 is the input. The
// input element is a current source even when the chosen device is a VS, as in the second case.
TEST(ReactiveModel, SeveralSourcesNameTheInputAndTheZeroedOnes) {
  struct Case {
    std::vector<Dev> devices;
    const char* line;  // "" for no line
  };
  const Case cases[] = {
      {{{"VS", 1, 0}, {"RES", 1, 0, 1.0f}}, ""},
      {{{"CS", 0, 1}, {"RES", 1, 0, 1.0f}, {"VS", 2, 0}, {"RES", 1, 2, 1.0f}},
       "Warning: device 3 is the input source; device 1 is set to zero."},
      {{{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"CS", 0, 2}, {"RES", 2, 3, 1.0f}, {"VS", 3, 0}, {"CS", 0, 1}},
       "Warning: device 6 is the input source; devices 1, 3 and 5 are set to zero."},
  };
  for (Program p : {Program::TF, Program::TR}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      DeviceList list = reactiveList(c.devices, 2, kVoltage);
      ReactiveNetwork net;
      RunReport report;
      EXPECT_TRUE(buildReactiveModel(list, test::rulesOf(p), net, report));
      // An empty line means a single source: the report must then be empty, and there is no choice
      // to word.
      if (*c.line == 0) {
        EXPECT_EQ(report.count, 0);
        continue;
      }
      ASSERT_EQ(report.count, 1);
      EXPECT_EQ(report.statuses[0], RunStatus::SeveralSources);
      EXPECT_FALSE(report.aborted());
      EXPECT_TRUE(report.hasWarnings());
      EXPECT_EQ(sourceChoiceLine(report.sources), c.line);
      // The last source is the input: its unit excitation drives the run.
      EXPECT_EQ(test::elementCode(net.network.element(net.network.inputElement)), "CS ");
    }
  }
}

// The reactive programs sense what the DC and AC programs sense: a voltage
// across any device, a current through any device whose principal element
// carries it (VVS and CVS included). The transfer-function program replaces
// zero-gain sources before the controlling devices are checked, so they are
// sensed (and sense) as what they become.
TEST(ReactiveModel, ControllingDevicesFollowTheNetworkRule) {
  struct Case {
    const char* name;
    std::vector<Dev> devices;
    ModelStatus status;
    // Number of zero-gain sources the transfer-function program replaces, one warning for each;
    // the transient program is expected to give none.
    int tfWarnings = 0;
    ModelStatus trStatus = ModelStatus::Ok;  // the transient program's, where it differs (Ok: as status)
  };
  const Case cases[] = {
      {"VVS senses an op amp", {{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"IOA", 0, 2, 0, 0, 0, 3}, {"RES", 2, 3, 1.0f},
                                {"VVS", 4, 0, 2.0f, 0, 3}, {"RES", 4, 0, 1.0f}}, ModelStatus::Ok},
      {"VCS senses a CCS", {{"VS", 1, 0}, {"RES", 1, 0, 1.0f}, {"CCS", 0, 2, 1.0f, 0, 2}, {"RES", 2, 0, 1.0f},
                            {"VCS", 0, 3, 1.0f, 0, 3}, {"RES", 3, 0, 1.0f}}, ModelStatus::Ok},
      {"CVS senses a VVS", {{"VS", 1, 0}, {"CVS", 3, 0, 1.0f, 0, 3}, {"VVS", 2, 0, 1.0f, 0, 1}, {"RES", 2, 0, 1.0f},
                            {"RES", 3, 0, 1.0f}}, ModelStatus::Ok},
      {"CCS senses an op amp", {{"VS", 1, 0}, {"RES", 1, 2, 1.0f}, {"IOA", 0, 2, 0, 0, 0, 3}, {"RES", 2, 3, 1.0f},
                                {"CCS", 0, 4, 1.0f, 0, 3}, {"RES", 4, 0, 1.0f}}, ModelStatus::ControlNotSuitable},
      {"CCS senses a VCS", {{"VS", 1, 0}, {"VCS", 0, 2, 1.0f, 0, 1}, {"RES", 2, 0, 1.0f}, {"CCS", 0, 3, 1.0f, 0, 2},
                            {"RES", 3, 0, 1.0f}}, ModelStatus::ControlNotSuitable},
      {"CVS senses itself", {{"VS", 1, 0}, {"CVS", 2, 0, 1.0f, 0, 2}, {"RES", 2, 0, 1.0f}},
       ModelStatus::ControlNotSuitable},
      {"a zero-gain CCS and CVS sense one resistor",
       {{"VS", 1, 0}, {"RES", 1, 0, 1.0f}, {"CCS", 0, 2, 0.0f, 0, 2}, {"RES", 2, 0, 1.0f}, {"CVS", 3, 0, 0.0f, 0, 2},
        {"RES", 3, 0, 1.0f}},
       ModelStatus::Ok, 2},
      {"a CCS senses a zero-gain VCS, an open circuit once replaced",
       {{"VS", 1, 0}, {"VCS", 0, 2, 0.0f, 0, 1}, {"RES", 2, 0, 1.0f}, {"CCS", 0, 3, 1.0f, 0, 2}, {"RES", 3, 0, 1.0f}},
       ModelStatus::Ok, 1, ModelStatus::ControlNotSuitable},
  };
  for (const Case& c : cases) {
    for (Program p : {Program::TF, Program::TR}) {
      SCOPED_TRACE(std::string(c.name) + (p == Program::TF ? " TF" : " TR"));
      // Built anew for each program, because the transfer-function run may replace devices in its
      // list and the transient run must see the original ones.
      DeviceList list = reactiveList(c.devices, 1, kVoltage);
      ReactiveNetwork net;
      RunReport report;
      const ModelStatus status = p == Program::TR && c.trStatus != ModelStatus::Ok ? c.trStatus : c.status;
      EXPECT_EQ(buildReactiveModel(list, test::rulesOf(p), net, report), status == ModelStatus::Ok);
      EXPECT_EQ(report.refusal.status, status);
      // A refusal adds one status of its own, which is taken off to leave the warnings. In the
      // last case the transfer function has 1 - 0 = 1 and the transient, which refuses, 1 - 1 = 0.
      EXPECT_EQ(report.count - (status == ModelStatus::Ok ? 0 : 1), p == Program::TF ? c.tfWarnings : 0);
    }
  }
}

// One report, each program's wording: the statuses in order, the refusal in
// its place, the statuses a program leaves unsaid left out.
TEST(RunMessages, EachProgramWordsTheStatusesItsOwnWay) {
  // The report is filled by hand to bring together statuses from different stages. The list serves
  // only to name the refused device, printed as "Device #1 (VS)".
  DeviceList list = reactiveList({{"VS", 1, 0}}, 1, kVoltage);
  RunReport report;
  report.add(RunStatus::ZeroGainVoltageSource);
  report.refuse({ModelStatus::NegativeNode, 1, 0});
  // The SeveralSources status carries no numbers itself; its line is worded from these fields, so
  // they must be filled in before the report is printed.
  report.sources.input = 1;
  report.sources.zeroed = {2};
  report.sources.zeroedCount = 1;
  report.add(RunStatus::SeveralSources);
  report.add(RunStatus::NoratorNodesSame);
  report.add(RunStatus::NullorsTied);
  report.add(RunStatus::TooManyVariables);
  report.add(RunStatus::TooManyStates);
  report.add(RunStatus::NetworkTooLarge);
  // The opening messages are worded alike by both programs. The text is compared character by
  // character, so the blank before a line break counts and a change in the wording tables must be
  // repeated here.
  const std::string shared =
      "Warning: a zero gain dependent voltage source \n"
      "has been replaced with a short circuit.\n"
      "Device #1 (VS): node numbers cannot be negative\n"
      "Warning: device 1 is the input source; device 2 is set to zero.\n";
  // Five statuses follow the shared part but only four messages are expected, the first of them
  // two lines long: NullorsTied has no wording in this program.
  EXPECT_EQ(test::printedReport(list, report, Program::TF),
            shared +
                "This network is not solvable. Both\n"
                "nodes of a norator are the same.\n"
                "The network is too large for this program.\n"
                "The order of the network is too large.\n"
                "The equivalent network is too large.\n");
  EXPECT_EQ(test::printedReport(list, report, Program::TR),
            shared +
                "No solution found\n"
                "Program node capcity exceeded \n"
                "Too many reactive elements\n"
                "Modeled network is too large\n");
  EXPECT_TRUE(report.aborted());
  // Warnings alone must not mark the run as aborted, or a replaced capacitor or a second source
  // would stop the analysis. This report is never printed, so its source fields can stay unset.
  RunReport warnings;
  warnings.add(RunStatus::ZeroCapacitance);
  warnings.add(RunStatus::SeveralSources);
  EXPECT_FALSE(warnings.aborted());
  EXPECT_TRUE(warnings.hasWarnings());
}

}  // namespace
}  // namespace zarb
