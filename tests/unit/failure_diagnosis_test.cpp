/*
 * Checks the messages that explain why a circuit could not be solved. No solver runs here: a test
 * hands over a circuit together with the kind of failure to explain. makeList builds the device
 * list, diagnoseFailure looks for a cause in it, and diagnosisLines turns that cause into the text
 * compared. The wording is matched in full, so a change to a message has to be made here as well.
 */
#include "core/network/failure_diagnosis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/failure_report.h"
#include "test_circuit.h"

namespace zarb {
namespace {

using test::Dev;

struct Case {
  const char* name;
  // In list order, as the messages number devices from 1: in the op-amp case without a load, the
  // IOA is third and is named device #3.
  std::vector<Dev> devices;
  bool ac;
  // An input, not an expectation. It steers the search: voltage source loops are expected for
  // NoratorCurrents, gaps and poorly tied nodes for NodeVoltages.
  FailureKind failure;
  // The whole message, line by line; an empty list means that no cause may be named.
  std::vector<std::string> lines;
};

// Each circuit has no nodal solution; the lines name its cause.
TEST(FailureDiagnosis, NamesTheCauseOfAFailedSolution) {
  // The order of the search shows in the case with two parallel sources and a node fed only by a
  // current source: for NodeVoltages the node is reported and the loop is not. In the last case
  // node 2 is unused, which would normally be named as a gap, but the unknown code QQQ silences
  // the diagnosis. Touching a device is not enough to be connected either: nodes 1 and 2 at the
  // op-amp's inputs still count as floating.
  const Case cases[] = {
      {"a gap in the node numbers",
       {{"VS", 1, 0, 10}, {"RES", 1, 3, 100}, {"RES", 3, 0, 100}},
       false, FailureKind::NodeVoltages,
       {"Node 2 is used by no device: node numbers must be consecutive"}},
      {"two gaps",
       {{"VS", 1, 0, 10}, {"RES", 1, 4, 100}, {"RES", 4, 0, 100}},
       false, FailureKind::NodeVoltages,
       {"Nodes 2 and 3 are used by no device: node numbers must be consecutive"}},
      {"a floating group",
       {{"VS", 1, 0, 10}, {"RES", 1, 0, 100}, {"RES", 2, 3, 100}, {"RES", 3, 2, 50}},
       false, FailureKind::NodeVoltages,
       {"Nodes 2 and 3 are not connected to ground (node 0) through any device"}},
      {"op-amp inputs with nothing else float",
       {{"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 0, 1}},
       false, FailureKind::NodeVoltages,
       {"Nodes 1 and 2 are not connected to ground (node 0) through any device"}},
      {"a node fed by a current source alone",
       {{"CS", 0, 1, 1}, {"RES", 2, 0, 10}},
       false, FailureKind::NodeVoltages,
       {"Node 1 is tied to the rest of the circuit", "only through current sources or norators: device #1 (CS)"}},
      {"a group tied through a VCS output and a current source",
       {{"CS", 0, 1, 1}, {"RES", 1, 0, 1}, {"VCS", 2, 0, 1, 0, 1}, {"RES", 2, 3, 1}, {"CS", 3, 0, 1}},
       false, FailureKind::NodeVoltages,
       {"Nodes 2 and 3 are tied to the rest of the circuit",
        "only through current sources or norators: devices #3 (VCS) and #5 (CS)"}},
      {"an op-amp output with no load",
       {{"VS", 1, 0, 1}, {"RES", 1, 2, 1}, {"IOA", 2, 0, 0, 0, 0, 3}},
       false, FailureKind::NodeVoltages,
       {"Node 3 is tied to the rest of the circuit", "only through current sources or norators: device #3 (IOA)"}},
      {"two voltage sources in parallel",
       {{"VS", 1, 0, 1}, {"VS", 1, 0, 2}, {"RES", 1, 0, 1}},
       false, FailureKind::NoratorCurrents,
       {"A loop of voltage sources: devices #1 (VS) and #2 (VS)"}},
      {"a loop through a short circuit",
       {{"VS", 1, 0, 1}, {"SCR", 1, 2}, {"RES", 1, 0, 5}, {"VS", 2, 0, 1}},
       false, FailureKind::NoratorCurrents,
       {"A loop of voltage sources: devices #1 (VS), #2 (SCR) and #4 (VS)"}},
      {"a resistor of 0 ohms across a source is a short",
       {{"VS", 1, 0, 1}, {"RES", 1, 0, 0}},
       false, FailureKind::NoratorCurrents,
       {"A loop of voltage sources: devices #1 (VS) and #2 (RES)"}},
      {"a source across one node",
       {{"VS", 1, 1, 1}, {"RES", 1, 0, 5}},
       false, FailureKind::NoratorCurrents,
       {"Device #1 (VS) has both ends on node 1"}},
      {"the loop is looked for last after a node-voltage failure",
       {{"VS", 1, 0, 1}, {"VS", 1, 0, 2}, {"CS", 0, 2, 1}},
       false, FailureKind::NodeVoltages,
       {"Node 2 is tied to the rest of the circuit", "only through current sources or norators: device #3 (CS)"}},
      {"AC: a transformer's secondary joined to ground by nothing",
       {{"VS", 1, 0, 1}, {"XFM", 1, 0, 1}, {"+", 2, 3, 1}, {"RES", 2, 3, 1}},
       true, FailureKind::NodeVoltages,
       {"Nodes 2 and 3 are not connected to ground (node 0) through any device"}},
      {"nothing to name",
       {{"VS", 1, 0, 1}, {"RES", 1, 0, 1}},
       false, FailureKind::NodeVoltages,
       {}},
      {"a code the catalog does not know is not judged",
       {{"VS", 1, 0, 1}, {"RES", 1, 3, 1}, {"QQQ", 3, 0}},
       false, FailureKind::NodeVoltages,
       {}},
  };
  for (const Case& c : cases) {
    const DeviceList list = test::makeList(c.devices, c.ac);
    // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it.
    EXPECT_EQ(diagnosisLines(list, diagnoseFailure(list, c.failure)), c.lines) << c.name;
  }
}

TEST(FailureDiagnosis, LongListsNameTheirFirstItemsAndCountTheRest) {
  // Only nodes 1 and 10 are used besides ground, which leaves the eight nodes 2 to 9: six are
  // named and the other two counted.
  const DeviceList list = test::makeList({{"VS", 1, 0, 1}, {"RES", 1, 10, 1}, {"RES", 10, 0, 1}}, false);
  EXPECT_EQ(diagnosisLines(list, diagnoseFailure(list, FailureKind::NodeVoltages)),
            std::vector<std::string>{"Nodes 2, 3, 4, 5, 6, 7 and 2 more are used by no device: node numbers must be "
                                     "consecutive"});
}

}  // namespace
}  // namespace zarb
