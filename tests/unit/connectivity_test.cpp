/*
 * Checks the walk that collects the nodes reachable from the first device, the verdict drawn from
 * it and the repair that ties an unreached node to ground. The verdict compares the number of
 * reached nodes, ground included, with the highest node number. A repair appends an SCR from node
 * 0 to the reported node, after which the same list is walked again with the highest node number
 * taken before the first repair.
 */
#include "core/network/connectivity.h"

#include <gtest/gtest.h>

#include "tests/unit/test_circuit.h"

#include <string>
#include <vector>

namespace zarb {
namespace {

using test::Dev;

DeviceList acList(const std::vector<Dev>& devs) { return test::makeList(devs, true); }

struct WalkCase {
  const char* name;
  std::vector<Dev> slots;
  Connectivity verdict;
  int unreached;     // when not connected
  bool repairHelps;  // when not connected
  Connectivity afterRepair;
};

TEST(Connectivity, WarningsAndRepairs) {
  // With N the highest node, N + 1 reached nodes mean connected, exactly N mean one number is left
  // out, and other counts mean separate branches. In "node 3 missing" the walk reaches 0, 1, 2 and
  // 4, so 4 nodes against N = 4. In "two separate loops" it reaches 3 against N = 4, and tying
  // node 3 brings in node 4 as well. In the last row only 1 and 2 are reached, and node 3 already
  // hangs on ground, so another tie there adds nothing.
  const WalkCase cases[] = {
      {"nodes 0, 1, 2 connected", {{"VS", 1, 0}, {"RES", 1, 2}, {"RES", 2, 0}}, Connectivity::Connected, 0, false,
       Connectivity::Connected},
      {"node 3 missing", {{"VS", 1, 0}, {"RES", 1, 2}, {"RES", 2, 4}, {"RES", 4, 0}}, Connectivity::NoncontinuousNode,
       3, true, Connectivity::Connected},
      {"two separate loops", {{"VS", 1, 0}, {"RES", 1, 2}, {"RES", 2, 0}, {"RES", 3, 4}, {"RES", 4, 3}},
       Connectivity::UnconnectedBranches, 3, true, Connectivity::Connected},
      {"a floating transformer secondary", {{"VS", 1, 0}, {"XFM", 1, 0}, {"+", 3, 2}, {"RES", 3, 2}},
       Connectivity::UnconnectedBranches, 2, true, Connectivity::Connected},
      {"exactly maxNode reached counts as noncontinuous", {{"VS", 1, 0}, {"RES", 1, 2}, {"RES", 2, 3}, {"RES", 4, 4}},
       Connectivity::NoncontinuousNode, 4, true, Connectivity::Connected},
      {"a first device with both ends on one node", {{"RES", 1, 1}, {"VS", 1, 0}, {"RES", 1, 2}, {"RES", 2, 0}},
       Connectivity::Connected, 0, false, Connectivity::Connected},
      {"an op amp seeds its output node", {{"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 3, 2}, {"RES", 2, 0}, {"RES", 1, 0}},
       Connectivity::Connected, 0, false, Connectivity::Connected},
      {"an op amp is reached through its output node", {{"VS", 3, 0}, {"IOA", 1, 2, 0, 0, 0, 3}, {"RES", 1, 4}, {"RES", 2, 4}},
       Connectivity::Connected, 0, false, Connectivity::Connected},
      {"a floating first device: tying cannot help", {{"RES", 1, 2}, {"VS", 3, 0}, {"RES", 3, 0}},
       Connectivity::UnconnectedBranches, 3, false, Connectivity::UnconnectedBranches},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceList list = acList(c.slots);
    const int maxNode = connectivityMaxNode(list);
    ConnectivityCheck check = checkConnectivityOnce(list, maxNode);
    EXPECT_EQ(check.verdict, c.verdict);
    // A connected row has no node to tie, so its remaining fields are not looked at.
    if (c.verdict == Connectivity::Connected) continue;
    EXPECT_EQ(check.unreachedNode, c.unreached);
    EXPECT_EQ(check.repairHelps, c.repairHelps);
    // Fatal on failure, because the checks below read the slot that the repair appends.
    ASSERT_EQ(tieUnreachedNode(list, check.unreachedNode), RepairStatus::Tied);
    EXPECT_EQ(list.slotCount, static_cast<int>(c.slots.size()) + 1);
    const Device& added = list.slot(list.slotCount);
    EXPECT_EQ(added.codeText(), "SCR");
    EXPECT_EQ(added.fromNode, 0);
    EXPECT_EQ(added.toNode, c.unreached);
    EXPECT_EQ(checkConnectivityOnce(list, maxNode).verdict, c.afterRepair);
  }
}

TEST(Connectivity, TheRepairClearsTheNewSlotAndCountsIt) {
  DeviceList list = acList({{"VS", 1, 0}, {"RES", 2, 0}});
  // Slot 3 lies just past the two in use, so the repair will take it and has to overwrite these
  // leftovers.
  Device& stale = list.slot(3);
  stale.setCode("VCS");
  stale.contDevice = 7;
  stale.outNode = 5;
  stale.value1 = 1.5f;
  stale.value2 = 2.5f;
  stale.value3 = 3.5f;
  ASSERT_EQ(tieUnreachedNode(list, 2), RepairStatus::Tied);
  const Device& d = list.slot(3);
  EXPECT_EQ(d.codeText(), "SCR");
  EXPECT_EQ(d.fromNode, 0);
  EXPECT_EQ(d.toNode, 2);
  EXPECT_EQ(d.outNode, 0);
  EXPECT_EQ(d.contDevice, 0);
  EXPECT_EQ(d.value1, 0.0f);
  EXPECT_EQ(d.value2, 0.0f);
  EXPECT_EQ(d.value3, 0.0f);
  EXPECT_EQ(list.deviceCount, 3);
  EXPECT_EQ(list.slotCount, 3);
  // Node 0 is ground itself; the call is refused and the list stays as it was.
  EXPECT_EQ(tieUnreachedNode(list, 0), RepairStatus::BadNode);
  EXPECT_EQ(list.slotCount, 3);
}

TEST(Connectivity, NoRepairWithAllSlotsInUse) {
  std::vector<Dev> slots{{"VS", 1, 0}};
  for (int k = 2; k <= 50; ++k) slots.push_back({"RES", 1, 0});
  // Nodes 0, 1 and 3 are reached, 3 nodes against a highest node of 3, hence the noncontinuous
  // verdict below.
  slots.back() = {"RES", 3, 0};  // node 2 never used
  DeviceList list = acList(slots);
  ConnectivityCheck check = checkConnectivityOnce(list, connectivityMaxNode(list));
  EXPECT_EQ(check.verdict, Connectivity::NoncontinuousNode);
  EXPECT_EQ(tieUnreachedNode(list, check.unreachedNode), RepairStatus::NoFreeSlot);
  EXPECT_EQ(list.slotCount, 50);
  EXPECT_EQ(list.deviceCount, 50);
}

TEST(Connectivity, RepeatedRepairsEndWhenTheyStopChangingTheWalk) {
  // Negative nodes push the count beyond maxNode + 1: the first repair still
  // joins node 2, the second would tie it again to no effect.
  DeviceList list = acList({{"VS", 1, 0}, {"RES", 1, -1}, {"RES", -1, 0}});
  // Kept fixed through the loop: taken again after the repair it would be 2, since the added
  // device names node 2.
  const int maxNode = connectivityMaxNode(list);
  EXPECT_EQ(maxNode, 1);
  int repairs = 0;
  for (;;) {
    ConnectivityCheck check = checkConnectivityOnce(list, maxNode);
    ASSERT_EQ(check.verdict, Connectivity::UnconnectedBranches);
    if (!check.repairHelps) break;
    ASSERT_EQ(tieUnreachedNode(list, check.unreachedNode), RepairStatus::Tied);
    // Bounds the loop, so a repairHelps that stays true fails the test instead of running on.
    ASSERT_LT(++repairs, 5);
  }
  EXPECT_EQ(repairs, 1);
}

TEST(Connectivity, WalkDetails) {
  EXPECT_EQ(checkConnectivityOnce(DeviceList{}, 0).verdict, Connectivity::Connected);
  DeviceList list = acList({{"RES", 2, 2}, {"RES", 2, 5}, {"RES", 7, 8}});
  EXPECT_EQ(connectivityMaxNode(list), 8);
  ReachedNodes reached = walkReachedNodes(list);
  EXPECT_EQ(reached.count, 3);  // 2, then 5 and ground from slot 2
  EXPECT_TRUE(reached.contains(0));
  EXPECT_FALSE(reached.contains(7));
  EXPECT_EQ(lowestUnreachedNode(reached, 8), 1);
  EXPECT_TRUE(repairChangesWalk(reached, 1));
  EXPECT_FALSE(repairChangesWalk(reached, 5));
  // Only the count of 3 matters here, not which nodes were reached: node 5 is in the set, yet a
  // highest node of 2 still gives Connected.
  EXPECT_EQ(judgeConnectivity(reached, 2), Connectivity::Connected);
  EXPECT_EQ(judgeConnectivity(reached, 3), Connectivity::NoncontinuousNode);
  EXPECT_EQ(judgeConnectivity(reached, 4), Connectivity::UnconnectedBranches);
}

}  // namespace
}  // namespace zarb
