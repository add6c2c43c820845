#include "core/devices/model_network.h"

#include "core/network/complex.h"

#include <gtest/gtest.h>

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
DeviceList acList(std::initializer_list<Dev> devs, float omega = 1.0f) { return makeList(devs, true, omega); }

// An expected element: kind, nodes and values (DC: re is the resistance).
struct El {
  std::string kind;
  int from;
  int to;
  double re = 0.0;
  double im = 0.0;
};

std::string describe(const ModelElement& e) {
  return std::string(e.kindText()) + "(" + std::to_string(e.fromNode) + "," + std::to_string(e.toNode) + ") " +
         std::to_string(e.re) + " " + std::to_string(e.im);
}

void expectElements(const ModelNetwork& net, const std::vector<El>& want) {
  ASSERT_EQ(net.elementCount, static_cast<int>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    const ModelElement& e = net.element(static_cast<int>(i) + 1);
    const El& w = want[i];
    SCOPED_TRACE("element " + std::to_string(i + 1) + ": " + describe(e));
    EXPECT_EQ(e.kindText(), w.kind);
    EXPECT_EQ(e.fromNode, w.from);
    EXPECT_EQ(e.toNode, w.to);
    EXPECT_DOUBLE_EQ(e.re, w.re);
    EXPECT_DOUBLE_EQ(e.im, w.im);
  }
}

ModelNetwork build(const DeviceList& list, Domain domain, ModelOutcome* outcome = nullptr) {
  ModelNetwork net;
  ModelOutcome o = buildModelNetwork(list, domain, domain == Domain::DC ? kDcNetworkLimits : kAcNetworkLimits, net);
  if (outcome) *outcome = o;
  else EXPECT_EQ(o.status, ModelStatus::Ok);
  return net;
}

struct ExpansionCase {
  const char* name;
  DeviceList list;
  Domain domain;
  std::vector<El> elements;
  int nodeCount;
};

TEST(BuildModelNetwork, ExpandsEachDeviceAsTabulated) {
  const ExpansionCase cases[] = {
      {"CS and RES need no internal node", dcList({{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 2.0f}}), Domain::DC,
       {{"CS ", 0, 1, 1.0f}, {"RES", 1, 0, 2.0f}}, 1},
      {"VS between 1 and 0", dcList({{"VS", 1, 0, 10.0f}}), Domain::DC,
       {{"NOR", 1, 0}, {"NUL", 2, 1}, {"RES", 2, 0, 1.0f}, {"CS ", 0, 2, 10.0f}}, 2},
      {"IOA inputs 1 and 2, output 3", dcList({{"IOA", 1, 2, 0, 0, 0, 3}}), Domain::DC,
       {{"NOR", 3, 0}, {"NUL", 2, 1}}, 3},
      {"SCR, NUL, NOR, OCR as entered", dcList({{"SCR", 1, 2}, {"NUL", 2, 3}, {"NOR", 3, 0}, {"OCR", 1, 0, 0.5f, 0.25f}}),
       Domain::DC, {{"NOR", 1, 2}, {"NUL", 2, 3}, {"NOR", 3, 0}, {"CS ", 1, 0, 0.5f, 0.25f}, {"NUL", 1, 2}}, 3},
      {"VCS of gain -2: 0.5 ohm, nullators swapped", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, -2.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, 0.5f}, {"NUL", 4, 2}, {"NUL", 5, 1}}, 5},
      {"VCS of gain -2 in AC: admittance 2", acList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, -2.0f, 0, 1}}), Domain::AC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, 2.0f}, {"NUL", 4, 2}, {"NUL", 5, 1}}, 5},
      {"VVS of gain 3", dcList({{"RES", 1, 2, 1.0f}, {"VVS", 3, 0, 3.0f, 0, 1}}), Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"RES", 4, 0, 3.0f}, {"NOR", 4, 5}, {"NOR", 0, 6},
        {"RES", 5, 6, 1.0f}, {"NUL", 5, 2}, {"NUL", 6, 1}}, 6},
      {"CVS of gain -4 reroutes its sensed element", dcList({{"RES", 1, 2, 1.0f}, {"CVS", 3, 0, -4.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 6, 1.0f}, {"NOR", 3, 0}, {"NUL", 3, 4}, {"NUL", 0, 5}, {"RES", 4, 5, 4.0f}, {"NOR", 4, 2},
        {"NOR", 5, 6}, {"NUL", 6, 2}}, 6},
      {"CCS controlled by device 4 takes element 4's toNode",
       dcList({{"CS", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"VS", 3, 0, 1.0f},
               {"CCS", 2, 0, 2.0f, 0, 4}}),
       Domain::DC,
       {{"CS ", 0, 1, 1.0f}, {"RES", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"NOR", 3, 8}, {"NOR", 2, 5},
        {"NUL", 4, 3}, {"RES", 4, 0, 1.0f}, {"CS ", 0, 4, 1.0f}, {"RES", 5, 0, 1.0f}, {"NUL", 5, 6},
        {"NUL", 0, 7}, {"RES", 6, 7, 2.0f}, {"NOR", 6, 8}, {"NOR", 7, 0}, {"NUL", 8, 0}}, 8},
      {"AC sources are phasors, RES/CAP/IND admittances", acList({{"VS", 1, 0, 2.0f, 30.0f}, {"CS", 0, 1, 1.0f, 90.0f},
                                                                 {"RES", 1, 0, 4.0f}, {"CAP", 1, 0, 0.5f}, {"IND", 1, 0, 0.25f}}, 2.0f),
       Domain::AC,
       {{"NOR", 1, 0}, {"CS ", 0, 1, phasorRe(1.0f, 90.0f), phasorIm(1.0f, 90.0f)}, {"RES", 1, 0, 0.25f},
        {"CAP", 1, 0, 0.0f, 1.0f}, {"IND", 1, 0, 0.0f, -2.0f}, {"NUL", 2, 1}, {"RES", 2, 0, 1.0f},
        {"CS ", 0, 2, phasorRe(2.0f, 30.0f), phasorIm(2.0f, 30.0f)}}, 2},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelNetwork net = build(c.list, c.domain);
    expectElements(net, c.elements);
    EXPECT_EQ(net.nodeCount, c.nodeCount);
  }
}

TEST(BuildModelNetwork, TwoSlotDevicesOwnTwoPrincipalElements) {
  // A transformer in slots 3 and 4 yields principal elements 3 and 4, both norators.
  DeviceList xfm = acList({{"VS", 1, 0, 1.0f}, {"RES", 2, 0, 1.0f}, {"XFM", 1, 0, 1.0f}, {"+", 2, 0, 2.0f}});
  EXPECT_EQ(xfm.deviceCount, 3);
  expectElements(build(xfm, Domain::AC),
                 {{"NOR", 1, 0}, {"RES", 2, 0, 1.0f}, {"NOR", 1, 4}, {"NOR", 2, 5},
                  {"NUL", 3, 1}, {"RES", 3, 0, 1.0f}, {"CS ", 0, 3, 1.0f},
                  {"NUL", 1, 7}, {"RES", 4, 6, 1.0f}, {"NUL", 6, 5}, {"NUL", 0, 4}, {"RES", 5, 0, 0.5f},
                  {"NUL", 2, 8}, {"NOR", 6, 0}, {"RES", 7, 9, 1.0f}, {"NUL", 0, 9}, {"NOR", 9, 8},
                  {"NOR", 0, 7}, {"RES", 8, 0, 0.5f}});
  EXPECT_EQ(build(xfm, Domain::AC).nodeCount, 9);

  DeviceList ml = acList({{"ML", 1, 0, 2.0f, 0.5f}, {"+", 2, 0, 4.0f}}, 1.0f);
  ModelNetwork net = build(ml, Domain::AC);
  expectElements(net, {{"IND", 1, 3, 0.0f, -0.5f}, {"IND", 2, 6, 0.0f, -0.25f}, {"NUL", 3, 5}, {"NUL", 6, 4},
                       {"NOR", 3, 4}, {"NOR", 6, 5}, {"IND", 4, 7, 0.0f, -2.0f}, {"IND", 5, 8, 0.0f, -2.0f},
                       {"NOR", 7, 0}, {"NOR", 8, 0}, {"NUL", 7, 0}, {"NUL", 8, 0}});

  // The node count takes in the companion slots' nodes.
  EXPECT_EQ(build(acList({{"XFM", 1, 0, 1.0f}, {"+", 5, 0, 2.0f}}), Domain::AC).nodeCount, 11);
}

TEST(BuildModelNetwork, AcControllingDeviceIsADeviceNumber) {
  // Device 2, the RES from 3 to 4, sits in slot 3 behind the transformer's two slots.
  DeviceList list = acList({{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}, {"RES", 3, 4, 1.0f}, {"VCS", 5, 0, 1.0f, 0, 2}});
  ModelNetwork net = build(list, Domain::AC);
  ASSERT_EQ(net.elementCount, 4 + 12 + 4);
  EXPECT_EQ(describe(net.element(4)), describe(ModelElement{{'N', 'O', 'R'}, 5, 12}));
  EXPECT_EQ(describe(net.element(19)), describe(ModelElement{{'N', 'U', 'L'}, 12, 3}));
  EXPECT_EQ(describe(net.element(20)), describe(ModelElement{{'N', 'U', 'L'}, 13, 4}));
}

struct RefusalCase {
  const char* name;
  DeviceList list;
  Domain domain;
  ModelStatus status;
  int device;
  int other;
};

TEST(BuildModelNetwork, RefusesFaultyCircuitsNamingTheDevices) {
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

TEST(BuildModelNetwork, ZeroReciprocalsBecomeShortsOrOpens) {
  const float tiny = 1e-39f;  // its reciprocal overflows a float, not the double of the analysis
  const ZeroCase cases[] = {
      {"RES of 0 ohms: norator in its place, nullator appended", dcList({{"RES", 1, 0, 0.0f}, {"CS", 0, 1, 1.0f}}),
       Domain::DC, {{"NOR", 1, 0}, {"CS ", 0, 1, 1.0f}, {"NUL", 1, 0}}},
      {"RES of a tiny resistance stays a resistor", dcList({{"RES", 1, 2, tiny}}), Domain::DC, {{"RES", 1, 2, tiny}}},
      {"AC RES of 0 ohms", acList({{"RES", 1, 0, 0.0f}}), Domain::AC, {{"NOR", 1, 0}, {"NUL", 1, 0}}},
      {"AC RES of infinite resistance", acList({{"RES", 1, 0, std::numeric_limits<float>::infinity()}}), Domain::AC,
       {{"RES", 1, 0, 0.0f}}},
      {"DC VCS of gain 0: its resistor is an open circuit", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, 0.0f, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"CS ", 4, 5}, {"NUL", 4, 1}, {"NUL", 5, 2}}},
      {"DC VCS of a tiny gain: a huge resistor", dcList({{"RES", 1, 2, 1.0f}, {"VCS", 3, 0, tiny, 0, 1}}),
       Domain::DC,
       {{"RES", 1, 2, 1.0f}, {"NOR", 3, 4}, {"NOR", 0, 5}, {"RES", 4, 5, 1.0 / double{tiny}}, {"NUL", 4, 1}, {"NUL", 5, 2}}},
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
       {{"CAP", 1, 0, 0.0, double{1e30f} * double{1e10f}}}},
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
    expectElements(net, c.elements);
    for (int k = 1; k <= net.elementCount; ++k) {
      EXPECT_TRUE(std::isfinite(net.element(k).re));
      EXPECT_TRUE(std::isfinite(net.element(k).im));
    }
  }
}

// n VVS devices, each of gain g and sensing a resistor from 1 to 2.
DeviceList manyVvs(int n, float g) {
  DeviceList list = dcList({{"RES", 1, 2, 1.0f}});
  for (int i = 0; i < n; ++i) {
    Device& d = list.slot(++list.deviceCount);
    d.setCode("VVS");
    d.fromNode = 3;
    d.toNode = 0;
    d.value1 = g;
    d.contDevice = 1;
  }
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
  DeviceList nodes49 = dcList({{"RES", 48, 0, 1.0f}, {"VS", 1, 0, 1.0f}, {"RES", 1, 2, 1.0f}});
  DeviceList nodes52 = dcList({{"RES", 48, 0, 1.0f}, {"VS", 1, 0, 1.0f}, {"RES", 1, 2, 1.0f}, {"VVS", 3, 0, 1.0f, 0, 3}});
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
    for (int k = kDcNetworkLimits.elementLimit + 1; k <= kModelElementCapacity; ++k) {
      ASSERT_EQ(net.element(k).kindText(), "   ") << k;
    }
    if (c.fits) {
      EXPECT_LE(net.nodeCount, kModelNodeLimit);
    }
  }
}

}  // namespace
}  // namespace zarb
