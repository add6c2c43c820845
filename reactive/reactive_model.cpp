#include "reactive/reactive_model.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/circuit/zero_values.h"
#include "core/devices/device_model.h"

namespace zarb {
namespace {

bool isState(DeviceKind kind) { return kind == DeviceKind::CAP || kind == DeviceKind::IND || kind == DeviceKind::NOA; }

// The output must be a device of the list, chosen as a voltage or a current,
// whose principal element ends on its own nodes (not a VCS or CCS).
bool validOutput(const DeviceList& list, const ModelScope& scope) {
  const OutputSelection& o = list.output;
  if (o.outputDevice < 1 || o.outputDevice > list.deviceCount || o.deviceDeleted) return false;
  if (o.outputKind != 1 && o.outputKind != 2) return false;
  const CatalogEntry* e = findDevice(list.slot(o.outputDevice).codeText(), scope.catalog);
  return !(e && modelOf(e->kind).ownTerminalVoltage);
}

// Zero-valued devices get their replacement code in the list itself; returns
// the states of what is left.
int replaceZeroValues(DeviceList& list, const ModelScope& scope, RunReport& report) {
  int states = 0;
  for (int k = 1; k <= list.deviceCount; ++k) {
    Device& d = list.slot(k);
    if (const ZeroReplacement* r = replaceZeroValue(d)) {
      report.add(zeroValueStatus(r->value));
    } else if (const CatalogEntry* e = findDevice(d.codeText(), scope.catalog); e && isState(e->kind)) {
      ++states;
    }
  }
  return states;
}

// With several independent sources the last one in the list is the input
// (its model leaves inputElement on it) and the others are set to zero:
// the unit excitations drive no source but the input.
void reportSources(const DeviceList& list, const ModelScope& scope, RunReport& report) {
  SourceChoice choice;
  for (int k = 1; k <= list.deviceCount; ++k) {
    const CatalogEntry* e = findDevice(list.slot(k).codeText(), scope.catalog);
    if (!e || (e->kind != DeviceKind::VS && e->kind != DeviceKind::CS)) continue;
    if (choice.input != 0) choice.zeroed[static_cast<std::size_t>(choice.zeroedCount++)] = static_cast<std::int16_t>(choice.input);
    choice.input = k;
  }
  if (choice.zeroedCount == 0) return;
  report.sources = choice;
  report.add(RunStatus::SeveralSources);
}

}  // namespace

bool buildReactiveModel(DeviceList& list, const ReactiveRules& rules, ReactiveNetwork& net, RunReport& report) {
  net = ReactiveNetwork{};
  if (list.deviceCount < 0 || list.deviceCount > std::min(kMaxSlots, kReactiveElementLimit)) {
    report.add(RunStatus::NetworkTooLarge);
    return false;
  }
  // The replacements come before every other check: a zero-gain source is
  // checked, and sensed, as what it is replaced by. Their warnings follow
  // the output's status.
  RunReport replaced;
  const bool tooManyStates =
      rules.replacesZeroValues && replaceZeroValues(list, rules.scope, replaced) > rules.stateLimit;
  const bool outputOk = validOutput(list, rules.scope);
  if (!outputOk) report.add(RunStatus::InvalidOutputDevice);
  for (RunStatus m : replaced.list()) report.add(m);
  if (tooManyStates) report.add(RunStatus::TooManyStates);
  report.refuse(checkModelDevices(list, rules.scope));
  if (report.refusal.status != ModelStatus::Ok) return false;

  ModelNetwork& m = net.network;
  m.elementCount = list.deviceCount;
  int highest = 0;
  for (int k = 1; k <= list.deviceCount; ++k) {
    const Device& d = list.slot(k);
    highest = std::max({highest, int{d.fromNode}, int{d.toNode}, d.usedOutNode()});
  }
  if (highest > kReactiveNodeLimit) {
    report.add(RunStatus::NetworkTooLarge);
    return false;
  }
  m.nodeCount = static_cast<std::int16_t>(highest);

  const bool expanded = writeDeviceModels(list, rules.scope, kReactiveElementLimit, m);
  if (!expanded) report.add(RunStatus::NetworkTooLarge);
  if (expanded && !report.aborted()) reportSources(list, rules.scope, report);
  if (!rules.replacesZeroValues && m.stateCount > rules.stateLimit) report.add(RunStatus::TooManyStates);

  if (outputOk && expanded) {
    net.outputElement = list.output.outputDevice;
    const ModelElement& o = m.element(net.outputElement);
    // A state norator (a capacitor's) has a variable already.
    if (o.is(ElementKind::Norator) && o.rateState == 0 && list.output.outputKind == 2)
      net.outputNorator = net.outputElement;
  }
  return !report.aborted();
}

}  // namespace zarb
