/*
 * Puts the diagnosis of an unsolved circuit into words and prints it on the console. The device
 * list and the kind of failure go to diagnoseFailure, whose result selects a sentence, and the
 * nodes and devices it names are filled in as a shortened list. Wording is kept apart from
 * printing, so the lines can also be had without a console. Nothing is stored between calls.
 */
#include "core/console/failure_report.h"

#include <span>

#include "core/console/console.h"

namespace zarb {
namespace {

// At most this many items of a list are named; the rest are counted.
constexpr int kNamedItems = 6;

// "2", "2 and 3", "2, 3 and 4", "2, 3, 4, 5, 6, 7 and 3 more".
std::string itemList(std::span<const std::string> items) {
  const int n = static_cast<int>(items.size());
  const int named = n > kNamedItems ? kNamedItems : n;
  std::string text;
  for (int i = 0; i < named; ++i) {
    // The test uses the full count, so a cut list has commas only and leaves its "and" to the
    // tail: with nine items i stops at 5 and never reaches 8.
    if (i > 0) text += (i == n - 1) ? " and " : ", ";
    text += items[static_cast<std::size_t>(i)];
  }
  if (n > named) text += " and " + std::to_string(n - named) + " more";
  return text;
}

std::string nodeList(const FailureDiagnosis& d) {
  std::vector<std::string> items;
  for (int i = 0; i < d.nodeCount; ++i) items.push_back(std::to_string(d.nodes[static_cast<std::size_t>(i)]));
  return (d.nodeCount == 1 ? "Node " : "Nodes ") + itemList(items);
}

// Begins in lower case because it ends a sentence, where nodeList opens one.
std::string deviceList(const DeviceList& list, const FailureDiagnosis& d) {
  std::vector<std::string> items;
  for (int i = 0; i < d.deviceCount; ++i) items.push_back(deviceLabel(list, d.devices[static_cast<std::size_t>(i)]));
  return (d.deviceCount == 1 ? "device " : "devices ") + itemList(items);
}

}  // namespace

std::vector<std::string> diagnosisLines(const DeviceList& list, const FailureDiagnosis& d) {
  const bool one = d.nodeCount == 1;
  switch (d.kind) {
    case DiagnosisKind::None: return {};
    case DiagnosisKind::NodeGap:
      return {nodeList(d) + (one ? " is" : " are") + " used by no device: node numbers must be consecutive"};
    case DiagnosisKind::FloatingGroup:
      return {nodeList(d) + (one ? " is" : " are") + " not connected to ground (node 0) through any device"};
    case DiagnosisKind::CurrentOnlyGroup:
      return {nodeList(d) + (one ? " is" : " are") + " tied to the rest of the circuit",
              "only through current sources or norators: " + deviceList(list, d)};
    case DiagnosisKind::VoltageLoop:
      // A loop of one device is worded by its node, so the diagnosis must fill nodes[0] for this
      // kind too.
      if (d.deviceCount == 1)
        return {"Device " + deviceLabel(list, d.devices[0]) + " has both ends on node " + std::to_string(d.nodes[0])};
      return {"A loop of voltage sources: " + deviceList(list, d)};
  }
  return {};
}

void reportFailureCause(Console& con, const DeviceList& list, FailureKind failure) {
  for (const std::string& line : diagnosisLines(list, diagnoseFailure(list, failure))) con.line(line);
}

}  // namespace zarb
