#include "core/network/failure_diagnosis.h"

#include <algorithm>
#include <numeric>

#include "core/circuit/device_catalog.h"
#include "core/devices/model_network.h"

namespace zarb {
namespace {

enum class Terminal : std::uint8_t { From, To, Out, Ground, CompanionFrom, CompanionTo };

// One connection a device makes between two of its terminals. A conductive
// one fixes how the voltages of its ends relate (a resistor, a nullator, a
// voltage source); a voltage-defined one carries whatever current the rest of
// the circuit asks of it, so a loop of them leaves their currents open.
struct BranchRule {
  Terminal a;
  Terminal b;
  bool conductive;
  bool voltageDefined;
};

struct DeviceBranches {
  DeviceKind kind;
  std::array<BranchRule, 2> rules;
  int count;
};

using enum Terminal;
constexpr DeviceBranches kBranches[] = {
    {DeviceKind::VS, {{{From, To, true, true}}}, 1},
    {DeviceKind::CS, {{{From, To, false, false}}}, 1},
    {DeviceKind::RES, {{{From, To, true, false}}}, 1},
    {DeviceKind::CAP, {{{From, To, true, false}}}, 1},
    {DeviceKind::IND, {{{From, To, true, false}}}, 1},
    // The inputs are a nullator, the output a norator to ground.
    {DeviceKind::IOA, {{{From, To, true, true}, {Out, Ground, false, true}}}, 2},
    // The inputs draw no current; the output is a state of its own.
    {DeviceKind::NOA, {{{Out, Ground, true, false}}}, 1},
    {DeviceKind::VVS, {{{From, To, true, true}}}, 1},
    {DeviceKind::VCS, {{{From, To, false, false}}}, 1},
    {DeviceKind::CVS, {{{From, To, true, true}}}, 1},
    {DeviceKind::CCS, {{{From, To, false, false}}}, 1},
    {DeviceKind::NUL, {{{From, To, true, true}}}, 1},
    {DeviceKind::NOR, {{{From, To, false, true}}}, 1},
    {DeviceKind::OCR, {{{From, To, false, false}}}, 1},
    {DeviceKind::SCR, {{{From, To, true, true}}}, 1},
    // Two windings, not joined to each other.
    {DeviceKind::XFM, {{{From, To, true, false}, {CompanionFrom, CompanionTo, true, false}}}, 2},
    {DeviceKind::ML, {{{From, To, true, false}, {CompanionFrom, CompanionTo, true, false}}}, 2},
};

const DeviceBranches* branchesOf(DeviceKind kind) {
  for (const DeviceBranches& b : kBranches)
    if (b.kind == kind) return &b;
  return nullptr;
}

struct Branch {
  int a = 0;
  int b = 0;
  bool conductive = false;
  bool voltageDefined = false;
  int device = 0;
};

constexpr int kNodeCount = kModelNodeLimit + 1;
constexpr int kBranchCapacity = 2 * kMaxSlots;

struct Circuit {
  std::array<Branch, kBranchCapacity> branches{};
  int branchCount = 0;
  std::array<bool, kNodeCount> used{};
  int maxNode = 0;
  bool judged = true;  // false when a device or a node is beyond what is judged here
};

Circuit collect(const DeviceList& list) {
  Circuit c;
  const int devices = std::clamp(int{list.deviceCount}, 0, kMaxSlots);
  for (int k = 1; k <= devices; ++k) {
    const int s = list.slotOfDevice(k);
    const Device& d = list.slot(s);
    const CatalogEntry* entry = findAnyDevice(d.codeText());
    const DeviceBranches* rules = entry ? branchesOf(entry->kind) : nullptr;
    if (!rules || (entry->twoSlot() && s + 1 > kMaxSlots)) {
      c.judged = false;
      return c;
    }
    const Device& companion = list.slot(entry->twoSlot() ? s + 1 : s);
    auto node = [&](Terminal t) -> int {
      switch (t) {
        case From: return d.fromNode;
        case To: return d.toNode;
        case Out: return d.outNode;
        case Ground: return 0;
        case CompanionFrom: return companion.fromNode;
        case CompanionTo: return companion.toNode;
      }
      return 0;
    };
    // Every terminal counts as used, an op amp's inputs also without a branch.
    for (Terminal t : {From, To}) {
      const int n = node(t);
      if (n < 0 || n >= kNodeCount) {
        c.judged = false;
        return c;
      }
      c.used[static_cast<std::size_t>(n)] = true;
      c.maxNode = std::max(c.maxNode, n);
    }
    for (int r = 0; r < rules->count; ++r) {
      const BranchRule& rule = rules->rules[static_cast<std::size_t>(r)];
      Branch b{node(rule.a), node(rule.b), rule.conductive, rule.voltageDefined, k};
      // A resistor of exactly 0 ohms is modelled as a short circuit.
      if (entry->kind == DeviceKind::RES && d.value1 == 0.0f) b.voltageDefined = true;
      if (b.a < 0 || b.a >= kNodeCount || b.b < 0 || b.b >= kNodeCount || c.branchCount >= kBranchCapacity) {
        c.judged = false;
        return c;
      }
      for (int n : {b.a, b.b}) {
        c.used[static_cast<std::size_t>(n)] = true;
        c.maxNode = std::max(c.maxNode, n);
      }
      c.branches[static_cast<std::size_t>(c.branchCount++)] = b;
    }
  }
  return c;
}

// Node groups joined by the branches a filter keeps.
class Groups {
 public:
  Groups() { std::iota(parent_.begin(), parent_.end(), 0); }
  int find(int n) {
    while (parent_[static_cast<std::size_t>(n)] != n) n = parent_[static_cast<std::size_t>(n)];
    return n;
  }
  bool join(int a, int b) {  // false when they were joined already
    a = find(a);
    b = find(b);
    if (a == b) return false;
    parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    return true;
  }

 private:
  std::array<int, kNodeCount> parent_{};
};

void addDevice(FailureDiagnosis& d, int device) {
  for (int i = 0; i < d.deviceCount; ++i)
    if (d.devices[static_cast<std::size_t>(i)] == device) return;
  if (d.deviceCount < kDiagnosisListCapacity) d.devices[static_cast<std::size_t>(d.deviceCount++)] = static_cast<std::int16_t>(device);
}

void addNode(FailureDiagnosis& d, int node) {
  if (d.nodeCount < kDiagnosisListCapacity) d.nodes[static_cast<std::size_t>(d.nodeCount++)] = static_cast<std::int16_t>(node);
}

bool findGap(const Circuit& c, FailureDiagnosis& d) {
  for (int n = 1; n <= c.maxNode; ++n)
    if (!c.used[static_cast<std::size_t>(n)]) addNode(d, n);
  if (d.nodeCount == 0) return false;
  d.kind = DiagnosisKind::NodeGap;
  return true;
}

// The first group (by its lowest node) that the kept branches do not join to
// ground; devices: those with a branch from inside the group to outside it.
template <typename Keep>
bool findUngroundedGroup(const Circuit& c, Keep keep, DiagnosisKind kind, FailureDiagnosis& d) {
  Groups g;
  for (int i = 0; i < c.branchCount; ++i)
    if (keep(c.branches[static_cast<std::size_t>(i)])) g.join(c.branches[static_cast<std::size_t>(i)].a, c.branches[static_cast<std::size_t>(i)].b);
  for (int n = 1; n <= c.maxNode; ++n) {
    if (!c.used[static_cast<std::size_t>(n)] || g.find(n) == g.find(0)) continue;
    const int root = g.find(n);
    for (int m = n; m <= c.maxNode; ++m)
      if (c.used[static_cast<std::size_t>(m)] && g.find(m) == root) addNode(d, m);
    for (int i = 0; i < c.branchCount; ++i) {
      const Branch& b = c.branches[static_cast<std::size_t>(i)];
      if ((g.find(b.a) == root) != (g.find(b.b) == root)) addDevice(d, b.device);
    }
    d.kind = kind;
    return true;
  }
  return false;
}

// The first voltage-defined branch, in device order, whose ends the ones
// before it join already; the loop is that branch and the path between its ends.
bool findVoltageLoop(const Circuit& c, FailureDiagnosis& d) {
  Groups g;
  std::array<int, kBranchCapacity> tree{};  // branches of the forest so far
  int treeCount = 0;
  for (int i = 0; i < c.branchCount; ++i) {
    const Branch& b = c.branches[static_cast<std::size_t>(i)];
    if (!b.voltageDefined) continue;
    if (g.join(b.a, b.b)) {
      tree[static_cast<std::size_t>(treeCount++)] = i;
      continue;
    }
    // Search the forest from b.a to b.b, remembering the branch into each node.
    std::array<int, kNodeCount> via{};
    via.fill(-1);
    std::array<bool, kNodeCount> seen{};
    std::array<int, kNodeCount> queue{};
    int head = 0, tail = 0;
    queue[static_cast<std::size_t>(tail++)] = b.a;
    seen[static_cast<std::size_t>(b.a)] = true;
    while (head < tail) {
      const int n = queue[static_cast<std::size_t>(head++)];
      for (int t = 0; t < treeCount; ++t) {
        const Branch& e = c.branches[static_cast<std::size_t>(tree[static_cast<std::size_t>(t)])];
        const int other = e.a == n ? e.b : e.b == n ? e.a : -1;
        if (other < 0 || seen[static_cast<std::size_t>(other)]) continue;
        seen[static_cast<std::size_t>(other)] = true;
        via[static_cast<std::size_t>(other)] = tree[static_cast<std::size_t>(t)];
        queue[static_cast<std::size_t>(tail++)] = other;
      }
    }
    std::array<int, kNodeCount> path{};
    int pathCount = 0;
    for (int n = b.b; n != b.a && via[static_cast<std::size_t>(n)] >= 0;) {
      const Branch& e = c.branches[static_cast<std::size_t>(via[static_cast<std::size_t>(n)])];
      path[static_cast<std::size_t>(pathCount++)] = e.device;
      n = e.a == n ? e.b : e.a;
    }
    // The loop's devices, the path between b's ends and b itself, by number.
    for (int p = 0; p < pathCount; ++p) addDevice(d, path[static_cast<std::size_t>(p)]);
    addDevice(d, b.device);
    std::sort(d.devices.begin(), d.devices.begin() + d.deviceCount);
    addNode(d, b.a);
    d.kind = DiagnosisKind::VoltageLoop;
    return true;
  }
  return false;
}

}  // namespace

FailureDiagnosis diagnoseFailure(const DeviceList& list, FailureKind failure) {
  FailureDiagnosis d;
  const Circuit c = collect(list);
  if (!c.judged) return d;
  if (failure == FailureKind::NoratorCurrents && findVoltageLoop(c, d)) return d;
  if (findGap(c, d)) return d;
  if (findUngroundedGroup(c, [](const Branch&) { return true; }, DiagnosisKind::FloatingGroup, d)) return d;
  if (findUngroundedGroup(c, [](const Branch& b) { return b.conductive; }, DiagnosisKind::CurrentOnlyGroup, d))
    return d;
  if (failure == FailureKind::NodeVoltages && findVoltageLoop(c, d)) return d;
  return d;
}

}  // namespace zarb
