/*
 * Small device lists are expanded by buildModelNetwork into numbered admittances, current sources,
 * nullators and norators, and the result is held against tables worked out by hand. A table row
 * carries a device list and a domain. build picks that domain's limits and runs the expansion, and
 * expectElements then compares code, nodes and numbers position by position, so the order of the
 * elements is part of what is fixed here: first one principal element per slot, then the internal
 * elements device by device, then the nullators of elements that became shorts. The remaining
 * tests cover refusals, the capacity limits, the origin recorded with a value, and the rule that
 * turns a value into an admittance. No state passes from one test to the next.
 */
#include "core/devices/model_network.h"

#include "core/network/complex.h"
#include "core/network/nodal.h"

#include <gtest/gtest.h>

#include "tests/unit/model_elements.h"
#include "tests/unit/test_circuit.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace zarb {
namespace {

using test::Dev;
using test::makeList;
DeviceList dcList(std::initializer_list<Dev> devs) { return makeList(devs, false); }
// At the default omega of 1 a CAP of C farads has the admittance j C and an IND of L henrys -j /
// L, so expected values can be read straight off the typed ones.
DeviceList acList(std::initializer_list<Dev> devs, float omega = 1.0f) { return makeList(devs, true, omega); }

// An expected element: kind, nodes and values: DC re is the resistance (of a
// conductance its reciprocal) or the current; AC re and im are the admittance
// or the current phasor.
struct El {
  std::string kind;
  int from;
  int to;
  // The zero defaults match what numbers() returns for nullators and norators, so those rows need
  // just a kind and two nodes. An open circuit, a current source of 0, is written the same way.
  double re = 0.0;
  double im = 0.0;
};

// What the solution of the domain takes from the element.
ComplexValue numbers(const ModelNetwork& net, const ModelElement& e, Domain domain) {
  if (e.is(ElementKind::CurrentSource)) return sourceCurrent(e, domain);
  // Nullators and norators have no value. Zero here keeps them comparable with the defaults of El.
  if (!e.is(ElementKind::Admittance)) return {};
  // DC tables hold resistances, whichever way the element stores its value: elementNumber inverts
  // a stored conductance. A VCS of gain -2 therefore reads -0.5 in DC, while the AC branch below
  // gives the admittance -2 itself.
  if (domain == Domain::DC) return {test::elementNumber(e), 0.0};
  return admittanceAt(e, net, domain);
}

// Besides labelling failures, this text is compared literally by the test of AC controlling
// devices, so its spacing and the six decimals of std::to_string must stay as they are.
std::string describe(const ModelNetwork& net, const ModelElement& e, Domain domain) {
  const ComplexValue v = numbers(net, e, domain);
  return test::elementCode(e) + "(" + std::to_string(e.fromNode) + "," + std::to_string(e.toNode) + ") " +
         std::to_string(v.re) + " " + std::to_string(v.im);
}

// The fatal assertion on the count leaves just this helper, before a missing element could be
// read. The calling test carries on with its next statement.
void expectElements(const ModelNetwork& net, const std::vector<El>& want, Domain domain) {
  ASSERT_EQ(net.elementCount, static_cast<int>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Elements are numbered from 1, the expected vector from 0.
    const ModelElement& e = net.element(static_cast<int>(i) + 1);
    const El& w = want[i];
    SCOPED_TRACE("element " + std::to_string(i + 1) + ": " + describe(net, e, domain));
    EXPECT_EQ(test::elementCode(e), w.kind);
    EXPECT_EQ(e.fromNode, w.from);
    EXPECT_EQ(e.toNode, w.to);
    const ComplexValue v = numbers(net, e, domain);
    // The comparison allows 4 units in the last place and takes two infinities of the same sign as
    // equal, which the DC row for a VCS of gain 0 relies on.
    EXPECT_DOUBLE_EQ(v.re, w.re);
    EXPECT_DOUBLE_EQ(v.im, w.im);
  }
}

// Without an outcome pointer the caller expects success, and any other status is a test failure.
// With one, the status is handed over unchecked, as the refusal and capacity tests need.
ModelNetwork build(const DeviceList& list, Domain domain, ModelOutcome* outcome = nullptr) {
  ModelNetwork net;
  ModelOutcome o = buildModelNetwork(list, domain, domain == Domain::DC ? kDcNetworkLimits : kAcNetworkLimits, net);
  if (outcome) *outcome = o;
  else EXPECT_EQ(o.status, ModelStatus::Ok);
  return net;
}

// nodeCount includes the internal nodes: a VS between 1 and 0 gives 2, its circuit node 1 and one
// node of the model.
struct ExpansionCase {
  const char* name;
  DeviceList list;
  Domain domain;
  std::vector<El> elements;
  int nodeCount;
};

// The tables are easiest to check by Kirchhoff's laws, with a nullator forcing zero voltage and
// zero current and a norator allowing any of either. For the VS, 10 A through 1 ohm puts node 2 at
// 10 V, the nullator puts node 1 at the same voltage, and the norator from 1 to 0 supplies
// whatever current the circuit draws.
TEST(BuildModelNetwork, ExpandsEachDeviceAsTabulated) {
  // In the VVS row nullators copy nodes 2 and 1 to 5 and 6, so the 1 ohm between them carries V2 -
  // V1. Norators lead that current out of node 4, whose 3 ohms to ground then give V4 = 3 (V1 -
  // V2), copied to node 3. In the CVS row the sensed resistor ends at the new node 6. Its current
  // goes on through 4 and 5 to node 2, crossing the -4 ohms, while a nullator keeps node 6 at the
  // voltage of node 2.
  const ExpansionCase cases[] = {
      {"CS and RES need no internal node", dcList({{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 2.0f}}), Domain::DC,
       {{"CS ", 0, 1, 1.0f}, {"RES", 1, 0, 2.0f}}, 1},
      {"VS between 1 and 0", dcList({{"VS", 1, 0, 10.0f}}), Domain::DC,
       {{"NOR", 1, 0}, {"NUL", 1, 2}, {"RES", 2, 0, 1.0f}, {"CS ", 0, 2, 10.0f}}, 2},
      {"IOA inputs 1 and 2, output 3", dcList({{"IOA", 1, 2, 0, 0, 0, 3}}), Domain::DC,
       {{"NOR", 3, 0}, {"NUL", 1, 2}}, 3},
      // An open circuit carries no current, whatever a file holds in its value fields.
      {"SCR, NUL, NOR, OCR as entered", dcList({{"SCR", 1, 2}, {"NUL", 2, 3}, {"NOR", 3, 0}, {"OCR", 1, 0, 0.5f, 0.25f}}),
       Domain::DC, {{"NOR", 1, 2}, {"NUL", 2, 3}, {"NOR", 3, 0}, {"CS ", 1, 0}, {"NUL", 1, 2}}, 3},
      {"AC OCR carries nothing either", acList({{"OCR", 1, 0, 0.5f, 0.25f}}), Domain::AC, {{"CS ", 1, 0}}, 1},
      {"VCS of gain -2: a conductance of -2", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, -2.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, -0.5f}, {"NUL", 4, 1}, {"NUL", 5, 2}}, 5},
      {"VCS of gain -2 in AC: admittance -2", acList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, -2.0f, 0, 1}}), Domain::AC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, -2.0f}, {"NUL", 4, 1}, {"NUL", 5, 2}}, 5},
      {"VVS of gain 3", dcList({{"RES", 1, 2, 1.0f}, {"VVS", 3, 0, 3.0f, 0, 1}}), Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"RES", 4, 0, 3.0f}, {"NOR", 4, 5}, {"NOR", 0, 6},
        {"RES", 5, 6, 1.0f}, {"NUL", 5, 2}, {"NUL", 6, 1}}, 6},
      {"CVS of gain -4 reroutes its sensed element", dcList({{"RES", 1, 2, 1.0f}, {"CVS", 3, 0, -4.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 6, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"NUL", 0, 5}, {"RES", 4, 5, -4.0f}, {"NOR", 4, 6},
        {"NOR", 5, 2}, {"NUL", 6, 2}}, 6},
      {"CCS controlled by device 4 takes element 4's toNode",
       dcList({{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"VS", 3, 0, 1.0f},
               {"CCS", 2, 0, 2.0f, 0, 4}}),
       Domain::DC,
       {{"CS ", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"NOR", 3, 8}, {"NOR", 2, 5},
        {"NUL", 3, 4}, {"RES", 4, 0, 1.0f}, {"CS ", 0, 4, 1.0f}, {"RES", 5, 0, 1.0f}, {"NUL", 5, 6},
        {"NUL", 0, 7}, {"RES", 6, 7, 2.0f}, {"NOR", 6, 8}, {"NOR", 7, 0}, {"NUL", 8, 0}}, 8},
      {"AC sources are phasors, RES/CAP/IND admittances", acList({{"VS", 1, 0, 2.0f, 30.0f}, {"CS", 0, 1, 1.0f, 90.0f},
                                                                 {"RES", 1, 0, 4.0f}, {"CAP", 1, 0, 0.5f}, {"IND", 1, 0, 0.25f}}, 2.0f),
       Domain::AC,
       {{"NOR", 1, 0}, {"CS ", 0, 1, phasorRe(1.0f, 90.0f), phasorIm(1.0f, 90.0f)}, {"RES", 1, 0, 0.25f},
        {"CAP", 1, 0, 0.0f, 1.0f}, {"IND", 1, 0, 0.0f, -2.0f}, {"NUL", 1, 2}, {"RES", 2, 0, 1.0f},
        {"CS ", 0, 2, phasorRe(2.0f, 30.0f), phasorIm(2.0f, 30.0f)}}, 2},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelNetwork net = build(c.list, c.domain);
    expectElements(net, c.elements, c.domain);
    EXPECT_EQ(net.nodeCount, c.nodeCount);
  }
}

// Internal elements follow the last slot, not the last device, so the principal element of a later
// device keeps its slot number.
TEST(BuildModelNetwork, TwoSlotDevicesOwnTwoPrincipalElements) {
  // A transformer in slots 3 and 4 yields principal elements 3 and 4, both norators.
  DeviceList xfm = acList({{"VS", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"XFM", 1, 0, 1.0f}, {"+", 2, 0, 2.0f}});
  // The "+" row fills a slot but is no device of its own: four slots, three devices.
  EXPECT_EQ(xfm.deviceCount, 3);
  // The turns enter as resistances: 1 turn gives the admittance 1, 2 turns give 0.5. Elements 5 to
  // 7 belong to the VS and the twelve after them to the transformer.
  expectElements(build(xfm, Domain::AC),
                 {{"NOR", 1, 0}, {"RES", 2, 0, 1.0f}, {"NOR", 1, 4}, {"NOR", 2, 5},
                  {"NUL", 1, 3}, {"RES", 3, 0, 1.0f}, {"CS ", 0, 3, 1.0f},
                  {"NUL", 1, 7}, {"RES", 4, 6, 1.0f}, {"NUL", 6, 5}, {"NUL", 0, 4}, {"RES", 5, 0, 0.5f},
                  {"NUL", 2, 8}, {"NOR", 6, 0}, {"RES", 7, 9, 1.0f}, {"NUL", 0, 9}, {"NOR", 9, 8},
                  {"NOR", 0, 7}, {"RES", 8, 0, 0.5f}},
                 Domain::AC);
  // Circuit nodes 1 and 2, node 3 inside the VS, and 4 to 9 inside the transformer.
  EXPECT_EQ(build(xfm, Domain::AC).nodeCount, 9);

  DeviceList ml = acList({{"ML", 1, 0, 2.0f, 0.5f}, {"+", 2, 0, 4.0f}}, 1.0f);
  ModelNetwork net = build(ml, Domain::AC);
  // At omega 1 the inductances 2 and 4 give -j 0.5 and -j 0.25, and the mutual inductance 0.5
  // gives -j 2 twice. The current of coil 2 flows on through 6 and 5 into one of the mutual
  // inductors, and its voltage is copied to node 3 in series with coil 1. The other mutual
  // inductor does the same for coil 2. Nodes 7 and 8 are held at ground.
  expectElements(net, {{"IND", 1, 3, 0.0f, -0.5f}, {"IND", 2, 6, 0.0f, -0.25f}, {"NUL", 3, 5}, {"NUL", 6, 4},
                       {"NOR", 3, 4}, {"NOR", 6, 5}, {"IND", 4, 7, 0.0f, -2.0f}, {"IND", 5, 8, 0.0f, -2.0f},
                       {"NOR", 7, 0}, {"NOR", 8, 0}, {"NUL", 7, 0}, {"NUL", 8, 0}},
                 Domain::AC);

  // The node count takes in the companion slots' nodes.
  EXPECT_EQ(build(acList({{"XFM", 1, 0, 1.0f}, {"+", 5, 0, 2.0f}}), Domain::AC).nodeCount, 11);
}

TEST(BuildModelNetwork, AcControllingDeviceIsADeviceNumber) {
  // Device 2, the RES from 3 to 4, sits in slot 3 behind the transformer's two slots.
  DeviceList list = acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"RES", 3, 4, 1.0f}, {"VCS", 5, 0, 1.0f, 0, 2}});
  ModelNetwork net = build(list, Domain::AC);
  // Four slots, twelve internal elements of the transformer and four of the VCS, which makes the
  // last two nullators elements 19 and 20.
  ASSERT_EQ(net.elementCount, 4 + 12 + 4);
  // The circuit uses nodes up to 5 and the transformer takes 6 to 11, so the VCS starts at 12.
  EXPECT_EQ(describe(net, net.element(4), Domain::AC), "NOR(5,12) 0.000000 0.000000");
  // Nodes 3 and 4 are those of the RES. Had the 2 been read as a slot number, the nullators would
  // go to nodes 2 and 0 of the transformer's second winding.
  EXPECT_EQ(describe(net, net.element(19), Domain::AC), "NUL(12,3) 0.000000 0.000000");
  EXPECT_EQ(describe(net, net.element(20), Domain::AC), "NUL(13,4) 0.000000 0.000000");
}

struct RefusalCase {
  const char* name;
  DeviceList list;
  Domain domain;
  ModelStatus status;
  // Number of the refused device, counted in devices even where slots are paired: the VCS in slot
  // 3 behind a transformer is device 2. It is 0 when the list itself is inconsistent.
  int device;
  // The controlling device number as typed, even if no such device exists. It is 0 for faults that
  // involve no second device.
  int other;
};

TEST(BuildModelNetwork, RefusesFaultyCircuitsNamingTheDevices) {
  // Sensing a current is the stricter demand: op amps, nullators, transformers, coupled coils,
  // VCS, CCS and the source itself are refused for it. The DC capacitor is refused even to a VCS,
  // which needs just a voltage.
  const RefusalCase cases[] = {
      {"negative to node", dcList({{"RES", 1, 0, 1.0f}, {"RES", 1, -1, 1.0f}}), Domain::DC,
       ModelStatus::NegativeNode, 2, 0},
      {"negative op-amp output", dcList({{"IOA", 1, 2, 0, 0, 0, -3}}), Domain::DC, ModelStatus::NegativeNode, 1, 0},
      {"negative companion node", acList({{"RES", 1, 0, 1.0f}, {"XFM", 1, 0, 1.0f}, {"+", -2, 0, 1.0f}}),
       Domain::AC, ModelStatus::NegativeNode, 2, 0},
      {"contDevice 0", dcList({{"RES", 1, 0, 1.0f}, {"VCS", 1, 0, 1.0f, 0, 0}}), Domain::DC,
       ModelStatus::ControlOutOfRange, 2, 0},
      {"contDevice beyond the list", dcList({{"RES", 1, 0, 1.0f}, {"VVS", 1, 0, 1.0f, 0, 3}}), Domain::DC,
       ModelStatus::ControlOutOfRange, 2, 3},
      {"AC contDevice counts devices, not slots",
       acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"VCS", 1, 0, 1.0f, 0, 3}}), Domain::AC,
       ModelStatus::ControlOutOfRange, 2, 3},
      {"sensing an op amp", dcList({{"IOA", 1, 2, 0, 0, 0, 3}, {"CCS", 1, 0, 1.0f, 0, 1}}), Domain::DC,
       ModelStatus::ControlNotSuitable, 2, 1},
      {"sensing itself", dcList({{"RES", 1, 0, 1.0f}, {"CVS", 1, 0, 1.0f, 0, 2}}), Domain::DC,
       ModelStatus::ControlNotSuitable, 2, 2},
      {"a CCS sensing itself", dcList({{"RES", 1, 0, 1.0f}, {"CCS", 1, 0, 1.0f, 0, 2}}), Domain::DC,
       ModelStatus::ControlNotSuitable, 2, 2},
      {"the current of a VCS", dcList({{"RES", 1, 0, 1.0f}, {"VCS", 1, 0, 1.0f, 0, 1}, {"CVS", 2, 0, 1.0f, 0, 2}}),
       Domain::DC, ModelStatus::ControlNotSuitable, 3, 2},
      {"the current of a CCS",
       acList({{"VS", 1, 0, 1.0f}, {"CCS", 2, 0, 1.0f, 0, 1}, {"RES", 2, 0, 1.0f}, {"CCS", 3, 0, 1.0f, 0, 2}}),
       Domain::AC, ModelStatus::ControlNotSuitable, 4, 2},
      {"the current of a nullator", dcList({{"NUL", 1, 0}, {"CVS", 2, 0, 1.0f, 0, 1}}), Domain::DC,
       ModelStatus::ControlNotSuitable, 2, 1},
      {"a capacitor in the DC program", dcList({{"CAP", 1, 0, 1.0f}, {"VCS", 1, 0, 1.0f, 0, 1}}), Domain::DC,
       ModelStatus::ControlNotSuitable, 2, 1},
      {"the current of a transformer", acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"CVS", 1, 0, 1.0f, 0, 1}}),
       Domain::AC, ModelStatus::ControlNotSuitable, 2, 1},
      {"coupled coils", acList({{"ML", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"CCS", 1, 0, 1.0f, 0, 1}}), Domain::AC,
       ModelStatus::ControlNotSuitable, 2, 1},
      {"missing companion slot", [] {
         DeviceList l = acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}});
         // Cutting the count to 1 leaves the transformer's second winding outside the list. This
         // is a fault of the list rather than of a circuit, so no device is named.
         l.slotCount = 1;
         return l;
       }(), Domain::AC, ModelStatus::InconsistentList, 0, 0},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelOutcome o;
    ModelNetwork net = build(c.list, c.domain, &o);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.device, c.device);
    EXPECT_EQ(o.otherDevice, c.other);
    // A refusal must leave the network empty, so that a caller cannot go on with a half-built one.
    EXPECT_EQ(net.elementCount, 0);
  }
}

TEST(BuildModelNetwork, AcceptsWhatTheRefusalsLeaveOut) {
  // A VCS and a CCS may sense the same device; AC sources may sense CAP and IND;
  // a node above the entry limit is no refusal. A voltage-controlled source may
  // sense any device, itself too; a current-controlled one a VVS or CVS.
  const DeviceList lists[] = {
      dcList({{"VS", 1, 0, 1.0f}, {"VCS", 2, 0, 1.0f, 0, 1}, {"CCS", 2, 0, 1.0f, 0, 1}, {"RES", 2, 0, 1.0f}}),
      acList({{"CAP", 1, 0, 1.0f}, {"CCS", 1, 0, 1.0f, 0, 1}, {"IND", 2, 0, 1.0f}, {"CVS", 2, 0, 1.0f, 0, 3}}),
      dcList({{"RES", 40, 0, 1.0f}}),
      dcList({{"IOA", 1, 2, 0, 0, 0, 3}, {"NUL", 1, 0}, {"VCS", 3, 0, 1.0f, 0, 1}, {"VVS", 4, 0, 1.0f, 0, 2},
              {"VCS", 4, 0, 1.0f, 0, 3}, {"VVS", 5, 0, 2.0f, 0, 5}, {"CCS", 6, 0, 1.0f, 0, 4}}),
      acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"ML", 1, 0, 1.0f}, {"+", 3, 0, 1.0f},
              {"VVS", 4, 0, 1.0f, 0, 1}, {"VCS", 5, 0, 1.0f, 0, 2}, {"CVS", 6, 0, 1.0f, 0, 3}}),
  };
  for (const DeviceList& l : lists) {
    ModelOutcome o;
    // pairedSlots marks the AC lists, so the table needs no domain column. Just the status matters
    // here, and the network is dropped.
    build(l, l.pairedSlots ? Domain::AC : Domain::DC, &o);
    EXPECT_EQ(o.status, ModelStatus::Ok);
  }
}

struct ZeroCase {
  const char* name;
  DeviceList list;
  Domain domain;
  std::vector<El> elements;
};

// A reciprocal of zero would be an infinite admittance, so the element turns into a norator where
// it stands and a nullator between the same nodes is appended, which together make a short.
// Element numbers assigned before stay valid. An admittance of zero needs no such change and stays
// as an open branch.
TEST(BuildModelNetwork, ZeroReciprocalsBecomeShortsOrOpens) {
  const float tiny = 1e-39f;  // its reciprocal overflows a float, not the double of the analysis
  // With M = 0 the coupled coils show the order: elements 7 and 8 become norators in place, and
  // their nullators follow as 13 and 14, after the twelve regular elements. An IND at frequency 0
  // shorts in the same way, while a CAP there has admittance 0 and remains.
  const ZeroCase cases[] = {
      {"RES of 0 ohms: norator in its place, nullator appended", dcList({{"RES", 1, 0, 0.0f}, {"CS", 0, 1, 1.0f}}),
       Domain::DC, {{"NOR", 1, 0}, {"CS ", 0, 1, 1.0f}, {"NUL", 1, 0}}},
      {"RES of a tiny resistance stays a resistor", dcList({{"RES", 1, 2, tiny}}), Domain::DC, {{"RES", 1, 2, typedValue(tiny)}}},
      {"AC RES of 0 ohms", acList({{"RES", 1, 0, 0.0f}}), Domain::AC, {{"NOR", 1, 0}, {"NUL", 1, 0}}},
      {"AC RES of infinite resistance", acList({{"RES", 1, 0, std::numeric_limits<float>::infinity()}}), Domain::AC,
       {{"RES", 1, 0, 0.0f}}},
      {"DC VCS of gain 0: a conductance of 0, an infinite resistance", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, 0.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, std::numeric_limits<double>::infinity()},
        {"NUL", 4, 1}, {"NUL", 5, 2}}},
      {"DC VCS of a tiny gain: a huge resistor", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, tiny, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, 1.0 / typedValue(tiny)}, {"NUL", 4, 1}, {"NUL", 5, 2}}},
      {"AC VCS of gain 0: admittance 0", acList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, 0.0f, 0, 1}}), Domain::AC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, 0.0f}, {"NUL", 4, 1}, {"NUL", 5, 2}}},
      {"VVS of gain 0", dcList({{"RES", 1, 2, 1.0f}, {"VVS", 3, 0, 0.0f, 0, 1}}), Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"NOR", 4, 0}, {"NOR", 4, 5}, {"NOR", 0, 6},
        {"RES", 5, 6, 1.0f}, {"NUL", 5, 2}, {"NUL", 6, 1}, {"NUL", 4, 0}}},
      {"CVS of gain 0", acList({{"RES", 1, 2, 1.0f}, {"CVS", 3, 0, 0.0f, 0, 1}}), Domain::AC,
       {{"RES", 1, 6, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"NUL", 0, 5}, {"NOR", 4, 5}, {"NOR", 4, 6},
        {"NOR", 5, 2}, {"NUL", 6, 2}, {"NUL", 4, 5}}},
      {"CCS of gain 0", dcList({{"RES", 1, 2, 1.0f}, {"CCS", 3, 0, 0.0f, 0, 1}}), Domain::DC,
       {{"RES", 1, 7, 1.0f}, {"NOR", 3, 3 + 1}, {"RES", 4, 0, 1.0f}, {"NUL", 4, 5}, {"NUL", 0, 6}, {"NOR", 5, 6},
        {"NOR", 5, 7}, {"NOR", 6, 2}, {"NUL", 7, 2}, {"NUL", 5, 6}}},
      {"IND of 0 henrys", acList({{"IND", 1, 0, 0.0f}}), Domain::AC, {{"NOR", 1, 0}, {"NUL", 1, 0}}},
      {"IND at frequency 0", acList({{"IND", 1, 0, 1.0f}}, 0.0f), Domain::AC, {{"NOR", 1, 0}, {"NUL", 1, 0}}},
      {"CAP at frequency 0 is open", acList({{"CAP", 1, 0, 1.0f}}, 0.0f), Domain::AC, {{"CAP", 1, 0, 0.0f, 0.0f}}},
      {"CAP of a huge admittance stays a capacitor", acList({{"CAP", 1, 0, 1e30f}}, 1e10f), Domain::AC,
       {{"CAP", 1, 0, 0.0, typedValue(1e30f) * typedValue(1e10f)}}},
      {"coupled coils with M = 0", acList({{"ML", 1, 0, 1.0f, 0.0f}, {"+", 2, 0, 1.0f}}), Domain::AC,
       {{"IND", 1, 3, 0.0f, -1.0f}, {"IND", 2, 6, 0.0f, -1.0f}, {"NUL", 3, 5}, {"NUL", 6, 4}, {"NOR", 3, 4},
        {"NOR", 6, 5}, {"NOR", 4, 7}, {"NOR", 5, 8}, {"NOR", 7, 0}, {"NOR", 8, 0}, {"NUL", 7, 0}, {"NUL", 8, 0},
        {"NUL", 4, 7}, {"NUL", 5, 8}}},
      {"transformer of 0 primary turns", acList({{"XFM", 1, 0, 0.0f}, {"+", 2, 0, 1.0f}}), Domain::AC,
       {{"NOR", 1, 3}, {"NOR", 2, 4}, {"NUL", 1, 6}, {"NOR", 3, 5}, {"NUL", 5, 4}, {"NUL", 0, 3}, {"RES", 4, 0, 1.0f},
        {"NUL", 2, 7}, {"NOR", 5, 0}, {"NOR", 6, 8}, {"NUL", 0, 8}, {"NOR", 8, 7}, {"NOR", 0, 6}, {"RES", 7, 0, 1.0f},
        {"NUL", 3, 5}, {"NUL", 6, 8}}},
  };
  for (const ZeroCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelNetwork net = build(c.list, c.domain);
    expectElements(net, c.elements, c.domain);
    // The numbers the solution stamps are finite.
    for (int k = 1; k <= net.elementCount; ++k) {
      const ModelElement& e = net.element(k);
      // numbers() would give the DC resistance, which is infinite for a VCS of gain 0. The
      // admittance of that element is 0, so admittances are taken from admittanceAt in both
      // domains.
      const ComplexValue v = e.is(ElementKind::Admittance) ? admittanceAt(e, net, c.domain) : numbers(net, e, c.domain);
      EXPECT_TRUE(std::isfinite(v.re) && std::isfinite(v.im)) << k;
    }
  }
}

// n VVS devices, each of gain g and sensing a resistor from 1 to 2.
DeviceList manyVvs(int n, float g) {
  DeviceList list = dcList({{"RES", 1, 2, 1.0f}});
  for (int i = 0; i < n; ++i) {
    // Slots count from 1, so the count is raised first and then names the new slot. The sources
    // share output nodes 3 and 0, which is harmless because these networks are counted and not
    // solved.
    Device& d = list.slot(++list.deviceCount);
    d.setCode("VVS");
    d.fromNode = 3;
    d.toNode = 0;
    d.value1 = g;
    d.contDevice = 1;
  }
  // A VVS takes no companion slot, so both counts must agree after the additions.
  list.slotCount = list.deviceCount;
  return list;
}

TEST(BuildModelNetwork, TooLargeNetworksWriteNothingBeyondTheCapacity) {
  struct Case {
    const char* name;
    DeviceList list;
    Domain domain;
    bool fits;
  };
  // Circuit nodes reach 48 and the VS adds one internal node, giving 49.
  DeviceList nodes49 = dcList({{"RES", 48, 0, 1.0f}, {"VS", 1, 0, 1.0f}, {"RES", 1, 2, 1.0f}});
  // The VVS adds three more internal nodes to those 49, giving 52.
  DeviceList nodes52 = dcList({{"RES", 48, 0, 1.0f}, {"VS", 1, 0, 1.0f}, {"RES", 1, 2, 1.0f}, {"VVS", 3, 0, 1.0f, 0, 3}});
  // A VVS expands to 8 elements, so twelve of them and the resistor make 1 + 12 * 8 = 97. At gain
  // 0 each also appends a nullator, which makes 109 and no longer fits. manyVvs(39) would need
  // 313.
  const Case cases[] = {
      {"40 VVS in the DC program", manyVvs(39, 1.0f), Domain::DC, false},
      {"a circuit node above 50", dcList({{"RES", 51, 0, 1.0f}}), Domain::DC, false},
      {"internal nodes up to 49", nodes49, Domain::DC, true},
      {"internal nodes beyond 50", nodes52, Domain::DC, false},
      {"13 devices need 97 elements", manyVvs(12, 1.0f), Domain::DC, true},
      {"their shorts of gain 0 count too", manyVvs(12, 0.0f), Domain::DC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelOutcome o;
    ModelNetwork net = build(c.list, c.domain, &o);
    EXPECT_EQ(o.status, c.fits ? ModelStatus::Ok : ModelStatus::TooLarge);
    // The storage may reach past the DC limit, so a write beyond that limit would show up here as
    // an element with a kind. This holds for networks that fit as well as for refused ones.
    for (int k = kDcNetworkLimits.elementLimit + 1; k <= kModelElementCapacity; ++k) {
      ASSERT_EQ(net.element(k).kind, ElementKind::None) << k;
    }
    if (c.fits) {
      EXPECT_LE(net.nodeCount, kModelNodeLimit);
    }
  }
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// Every valued element names the device and the field its value comes from
// and the rule by which it enters, in every domain: what a domain that puts
// a symbol in place of a value needs.
TEST(BuildModelNetwork, ValuedElementsNameTheirDeviceFieldAndRule) {
  struct Origin {
    int element;
    // 0 marks a value that belongs to the model and not to a device, such as the 1 ohm inside a
    // voltage source.
    int device;
    Field field;
    ValueEntry entry;
  };
  struct Case {
    const char* name;
    DeviceList list;
    Domain domain;
    // Selected elements, not the full network.
    std::vector<Origin> origins;
  };
  // The DC numbers follow from the expansion: 1 to 4 are the principal elements, 5 to 7 the VS, 8
  // to 11 the VCS and 12 to 14 the CVS. The gain of the VCS is a conductance and enters as it is,
  // at 9. That of the CVS is a resistance and enters inverted, at 14.
  const Case cases[] = {
      {"DC: a resistance, a conductance, a gain in ohms, the source model's ohm",
       dcList({{"VS", 1, 0, 5.0f}, {"RES", 1, 2, 2.0f}, {"VCS", 2, 0, 3.0f, 0, 2}, {"CVS", 3, 0, 4.0f, 0, 2}}),
       Domain::DC,
       {{2, 2, Field::Value1, ValueEntry::Reciprocal},
        {6, 0, Field::Value1, ValueEntry::Reciprocal},
        {7, 1, Field::Value1, ValueEntry::AsIs},
        {9, 3, Field::Value1, ValueEntry::AsIs},
        {14, 4, Field::Value1, ValueEntry::Reciprocal}}},
      {"AC: C times s, L and M over s, the second winding's own field",
       acList({{"CS", 0, 1, 1.0f, 45.0f}, {"CAP", 1, 0, 1e-6f}, {"ML", 1, 0, 2.0f, 0.5f}, {"+", 2, 0, 3.0f}}),
       Domain::AC,
       {{1, 1, Field::Value1, ValueEntry::AsIs},
        {2, 2, Field::Value1, ValueEntry::TimesS},
        {3, 3, Field::Value1, ValueEntry::ReciprocalOverS},
        {4, 3, Field::CompanionValue1, ValueEntry::ReciprocalOverS},
        {9, 3, Field::Value2, ValueEntry::ReciprocalOverS}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelNetwork net = build(c.list, c.domain);
    for (const Origin& o : c.origins) {
      SCOPED_TRACE(o.element);
      const ElementValue& v = net.element(o.element).value;
      EXPECT_EQ(v.device, o.device);
      // A value of the model has no field to name, so the Value1 in such a row is a filler and is
      // not compared.
      if (o.device != 0) {
        EXPECT_EQ(v.field, o.field);
      }
      EXPECT_EQ(v.entry, o.entry);
    }
  }
  const ModelNetwork ac = build(cases[1].list, Domain::AC);
  EXPECT_EQ(ac.element(1).phase.field, Field::Value2);  // the source's phase
  // The network carries the frequency of the list, here the default omega of acList.
  EXPECT_EQ(valueOf(ac.frequency), 1.0);
}

}  // namespace
}  // namespace zarb

namespace zarb {
namespace {

// Each rule is v or 1 / v times a power of s, and the AC admittance is that
// at s = j omega.
TEST(ValueEntry, TheAdmittanceIsTheRuleAtJOmega) {
  const ValueEntry entries[] = {ValueEntry::AsIs, ValueEntry::Reciprocal, ValueEntry::TimesS,
                                ValueEntry::ReciprocalTimesS, ValueEntry::ReciprocalOverS};
  // Powers of two keep the products exact, so plain equality holds below. The five rules also give
  // five different results: 4, 0.25, 8j, 0.5j and -0.125j.
  const double v = 4.0, omega = 2.0;
  for (ValueEntry e : entries) {
    SCOPED_TRACE(static_cast<int>(e));
    const double m = isReciprocal(e) ? 1.0 / v : v;
    // (j omega)^p: 1, j omega, -j / omega.
    const ComplexValue jw = powerOfS(e) == 0 ? ComplexValue{1.0, 0.0}
                            : powerOfS(e) > 0 ? ComplexValue{0.0, omega}
                                              : ComplexValue{0.0, -1.0 / omega};
    const AdmittanceParts y = admittanceOf({static_cast<float>(v), e}, omega);
    EXPECT_EQ(y.re, m * jw.re);
    EXPECT_EQ(y.im, m * jw.im);
  }
}

}  // namespace
}  // namespace zarb
