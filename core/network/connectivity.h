// The AC program's reachability walk over the circuit's nodes, before the
// modelled network is built: it finds a node number that is never used or a
// part of the circuit that is not joined to the rest, and repairs the circuit
// by tying the lowest missing node to ground with a short circuit. The
// dialogue around it (warnings, " Unable to correct.", the Proceed question)
// belongs to the AC run.
#pragma once

#include <array>
#include <cstdint>

#include "core/circuit/device_list.h"

namespace zarb {

// Every slot adds at most its three nodes.
inline constexpr int kReachedNodeCapacity = 3 * kMaxSlots;

struct ReachedNodes {
  std::array<std::int16_t, kReachedNodeCapacity> nodes{};
  int count = 0;  // reachedCount

  bool contains(int node) const;
  void add(int node);  // appends node unless it is in the list already
};

enum class Connectivity : std::uint8_t {
  Connected,            // every node 0..maxNode reached
  NoncontinuousNode,    // "WARNING: There exists a noncontinuous node!"
  UnconnectedBranches,  // "WARNING: Unconnected branche(s)!"
};

// The largest fromNode, toNode or outNode over slots 1..slotCount; 0 if none.
int connectivityMaxNode(const DeviceList& list);

// The distinct nodes reached from slot 1: its fromNode and toNode (and outNode
// if it is an IOA) seed the list; then every slot from 2 on that touches a
// reached node with fromNode or toNode (an IOA also with outNode) adds its
// three nodes. Ground thus enters through any reached slot's outNode 0, while a
// slot 1 that touches nothing else leaves the list without it. Companion slots
// are walked like any two-terminal slot.
ReachedNodes walkReachedNodes(const DeviceList& list);

// Exactly maxNode nodes reached: noncontinuous (tested first, whatever the
// cause); maxNode + 1: connected; any other count: unconnected.
Connectivity judgeConnectivity(const ReachedNodes& reached, int maxNode);

// The lowest node 1..maxNode not reached; maxNode + 1 when all are.
int lowestUnreachedNode(const ReachedNodes& reached, int maxNode);

// Whether any occupied slot has the node as its fromNode, toNode or op-amp outNode.
bool nodeUsed(const DeviceList& list, int node);

// Whether a short circuit from 0 to node would join a new node to the walk:
// only when exactly one of its two ends is reached already. When it would not,
// every further walk and repair would repeat the same warning unchanged.
bool repairChangesWalk(const ReachedNodes& reached, int node);

// One walk and its verdict. unreachedNode and repairHelps are meaningful when
// the verdict is not Connected.
struct ConnectivityCheck {
  Connectivity verdict = Connectivity::Connected;
  int unreachedNode = 0;
  bool repairHelps = false;
  ReachedNodes reached;
};

// An empty circuit has nothing to walk and counts as connected.
ConnectivityCheck checkConnectivityOnce(const DeviceList& list, int maxNode);

enum class RepairStatus : std::uint8_t {
  Tied,        // an SCR from 0 to the node was appended
  NoFreeSlot,  // slotCount at capacity: " Unable to correct."
  BadNode,     // the node is no valid node number; nothing changed
};

// Appends a short circuit from 0 to node: the next slot is cleared fully, gets
// code "SCR", fromNode 0 and toNode node; deviceCount and slotCount grow by one.
RepairStatus tieUnreachedNode(DeviceList& list, int node);

}  // namespace zarb
