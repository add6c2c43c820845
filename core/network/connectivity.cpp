/*
 * Collects the nodes that can be reached from slot 1, compares their number with the highest node
 * number, and picks a missing node that a short circuit to ground could join.
 * checkConnectivityOnce runs walk, verdict and choice of node in that order and leaves the device
 * list unchanged. tieUnreachedNode alone alters the list, so a result computed before it no longer
 * describes the circuit and the check has to be run again.
 */
#include "core/network/connectivity.h"

#include <algorithm>
#include <limits>

namespace zarb {
namespace {

int occupiedSlots(const DeviceList& list) { return std::clamp(int{list.slotCount}, 0, kMaxSlots); }

void addDeviceNodes(ReachedNodes& reached, const Device& d) {
  reached.add(d.fromNode);
  reached.add(d.toNode);
  reached.add(d.usedOutNode());
}

}  // namespace

bool ReachedNodes::contains(int node) const {
  return std::find(nodes.begin(), nodes.begin() + count, node) != nodes.begin() + count;
}

void ReachedNodes::add(int node) {
  if (contains(node) || count >= kReachedNodeCapacity) return;
  nodes[static_cast<std::size_t>(count++)] = static_cast<std::int16_t>(node);
}

int connectivityMaxNode(const DeviceList& list) {
  int maxNode = 0;
  for (int s = 1; s <= occupiedSlots(list); ++s) {
    const Device& d = list.slot(s);
    maxNode = std::max({maxNode, int{d.fromNode}, int{d.toNode}, d.usedOutNode()});
  }
  return maxNode;
}

ReachedNodes walkReachedNodes(const DeviceList& list) {
  ReachedNodes reached;
  const int slots = occupiedSlots(list);
  if (slots < 1) return reached;
  const Device& seed = list.slot(1);
  reached.add(seed.fromNode);
  reached.add(seed.toNode);
  if (seed.hasCode("IOA")) reached.add(seed.outNode);
  // The list is its own work queue: count grows inside the loop, so nodes added late are still
  // visited. With slots 1-0, 2-3 and 1-2, node 1 brings in 2 through slot 3, and node 2 later
  // brings in 3 through slot 2.
  for (int k = 0; k < reached.count; ++k) {
    const int node = reached.nodes[static_cast<std::size_t>(k)];
    for (int j = 2; j <= slots; ++j) {
      const Device& d = list.slot(j);
      if (node == d.fromNode || node == d.toNode) addDeviceNodes(reached, d);
      if (d.hasCode("IOA") && node == d.outNode) addDeviceNodes(reached, d);
    }
  }
  return reached;
}

Connectivity judgeConnectivity(const ReachedNodes& reached, int maxNode) {
  // Used nodes 0, 1 and 3 give count 3 = maxNode; two islands 0-1 and 2-3 give count 2 against
  // maxNode 3 and fall through to unconnected.
  if (reached.count == maxNode) return Connectivity::NoncontinuousNode;
  if (reached.count == maxNode + 1) return Connectivity::Connected;
  return Connectivity::UnconnectedBranches;
}

int lowestUnreachedNode(const ReachedNodes& reached, int maxNode) {
  for (int m = 1; m <= maxNode; ++m)
    if (!reached.contains(m)) return m;
  return maxNode + 1;
}

bool nodeUsed(const DeviceList& list, int node) {
  for (int s = 1; s <= occupiedSlots(list); ++s) {
    const Device& d = list.slot(s);
    if (d.fromNode == node || d.toNode == node || d.usedOutNode() == node) return true;
  }
  return false;
}

bool repairChangesWalk(const ReachedNodes& reached, int node) {
  if (node < 1 || node > std::numeric_limits<std::int16_t>::max()) return false;
  // If nodes 1 and 2 are reached but not 0, the lowest missing node is 3; a tie 0-3 touches
  // neither reached node.
  return reached.contains(0) != reached.contains(node);
}

ConnectivityCheck checkConnectivityOnce(const DeviceList& list, int maxNode) {
  ConnectivityCheck check;
  if (occupiedSlots(list) < 1) return check;
  check.reached = walkReachedNodes(list);
  check.verdict = judgeConnectivity(check.reached, maxNode);
  if (check.verdict != Connectivity::Connected) {
    check.unreachedNode = lowestUnreachedNode(check.reached, maxNode);
    check.repairHelps = repairChangesWalk(check.reached, check.unreachedNode);
  }
  return check;
}

RepairStatus tieUnreachedNode(DeviceList& list, int node) {
  if (list.slotCount < 0 || list.slotCount >= std::min(list.capacity, kMaxSlots) || list.deviceCount < 0 ||
      list.deviceCount >= std::min(list.capacity, kMaxSlots))
    return RepairStatus::NoFreeSlot;
  if (node < 1 || node > std::numeric_limits<std::int16_t>::max()) return RepairStatus::BadNode;
  Device& d = list.slot(list.slotCount + 1);
  d = Device{};
  d.setCode("SCR");
  d.fromNode = 0;
  d.toNode = static_cast<std::int16_t>(node);
  ++list.deviceCount;
  ++list.slotCount;
  return RepairStatus::Tied;
}

}  // namespace zarb
