/*
 * Turns a device list into a network of nullor elements for one domain. buildModelNetwork maps
 * devices to slots, refuses a list that fails the checks, reserves an element for each slot and
 * then runs the models, so a principal element has its slot's index and whatever the models append
 * follows. checkModelDevices makes the checks alone. writeDeviceModels only writes, into a network
 * whose counts must already cover the slots and the device nodes.
 */
#include "core/devices/model_network.h"

#include <algorithm>
#include <array>

#include "core/devices/device_model.h"
#include "core/devices/element_writer.h"
#include "core/devices/slot_map.h"

namespace zarb {
namespace {

// Whether a device of the program can control a source (the rule is the catalog's).
bool canSense(const Device& d, Program program, bool current) {
  const CatalogEntry* e = findDevice(d.codeText(), program);
  return e && canBeControllingDevice(e->kind, program, current);  // a code with no model cannot
}


bool hasNegativeNode(const Device& d) { return d.fromNode < 0 || d.toNode < 0 || d.usedOutNode() < 0; }

int highestNode(const Device& d) { return std::max({int{d.fromNode}, int{d.toNode}, d.usedOutNode()}); }

ModelOutcome refusal(ModelStatus status, int device = 0, int other = 0) { return {status, device, other}; }

// The checks made before the expansion; the first device in list order that
// fails one is named.
ModelOutcome checkDevices(const DeviceList& list, const SlotMap& map, Program program) {
  for (int k = 1; k <= map.deviceCount; ++k) {
    // k is the user's number and s the slot. A pair fills two slots in a row, so after a
    // transformer in slots 1 and 2, device 2 sits in slot 3.
    const int s = map.slot(k);
    const Device& d = list.slot(s);
    if (hasNegativeNode(d) || (map.pair(k) && hasNegativeNode(list.slot(s + 1))))
      return refusal(ModelStatus::NegativeNode, k);
    if (!d.isControlledSource()) continue;
    const int c = d.contDevice;
    // A controlling device deleted in the editor is gone, whatever took its number.
    if (d.controlDeleted) return refusal(ModelStatus::ControlDeleted, k, c);
    // Has to come before map.slot(c) below, which needs the number of an existing device.
    if (c < 1 || c > map.deviceCount) return refusal(ModelStatus::ControlOutOfRange, k, c);
    const bool current = d.hasCode("CVS") || d.hasCode("CCS");
    // Only a current-controlled source is refused here for naming itself; for the others canSense
    // alone decides.
    if (!canSense(list.slot(map.slot(c)), program, current) || (current && c == k))
      return refusal(ModelStatus::ControlNotSuitable, k, c);
  }
  return {};
}

// sensing: a controlled source, whose controlling device is resolved.
ModelledDevice modelledDevice(const DeviceList& list, const SlotMap& map, int k, bool sensing) {
  const int s = map.slot(k);
  const Device& d = list.slot(s);
  ModelledDevice m{d, map.pair(k) ? &list.slot(s + 1) : nullptr, k, s};
  // writeDeviceModels gets here without checkDevices. A number out of range leaves the sensed
  // fields at 0, and reroute ignores element 0.
  if (sensing && d.contDevice >= 1 && d.contDevice <= map.deviceCount) {
    m.sensedElement = map.slot(d.contDevice);
    m.sensedFrom = list.slot(m.sensedElement).fromNode;
    m.sensedTo = list.slot(m.sensedElement).toNode;
  }
  return m;
}

// A device without a model of its own yet: an element that takes no part.
bool writeNothing(ElementWriter& w, const ModelledDevice& m) {
  // takeNodes(0) is needed although it takes no node: finish sets nodeCount from the base recorded
  // there, which starts at 0 and would lose the device nodes.
  return w.takeNodes(0) && w.unmodelled(m.slot, m.from(), m.to()) && w.finish();
}

// writeDeviceModels on the slots as mapped.
bool writeModels(const DeviceList& list, const SlotMap& map, const ModelScope& scope, int elementLimit,
                 ModelNetwork& net) {
  ElementWriter w(net, scope.domain, std::clamp(elementLimit, 0, kModelElementCapacity));
  // Each device's model, from its catalog row (none: the column lacks it).
  std::array<const DeviceModel*, kMaxSlots + 1> models{};
  for (int k = 1; k <= map.deviceCount; ++k) {
    const CatalogEntry* e = findDevice(list.slot(map.slot(k)).codeText(), scope.catalog);
    const DeviceModel* model = e ? &modelOf(e->kind) : nullptr;
    models[static_cast<std::size_t>(k)] = model;
    const int s = map.slot(k);
    // Both slots of a pair get the flag, so it holds for either winding.
    for (int slot = s; slot <= (map.pair(k) ? s + 1 : s); ++slot)
      net.ownTerminalVoltage[static_cast<std::size_t>(slot)] = model && model->ownTerminalVoltage;
  }
  // First every device but those written after the others; then those.
  for (const bool later : {false, true}) {
    for (int k = 1; k <= map.deviceCount; ++k) {
      const DeviceModel* model = models[static_cast<std::size_t>(k)];
      const bool writtenLater = model && model->afterOthers;
      if (later && !writtenLater) continue;
      const ModelledDevice m = modelledDevice(list, map, k, later);
      // A controlled source passes here twice: the first round puts a placeholder in its slot, the
      // second overwrites that with its model. A device without a model keeps its placeholder.
      const bool written = !model || (writtenLater && !later) ? writeNothing(w, m) : model->write(w, m);
      if (!written) return false;
    }
  }
  w.applyReroutes();
  return true;
}

}  // namespace

AdmittanceParts admittanceOf(const ElementValue& y, double omega) {
  const double v = valueOf(y);
  // Taken at s = j omega: with omega 2, a TimesS value of 0.5 gives {0, 1} and a ReciprocalOverS
  // value of 0.5 gives {0, -1}.
  switch (y.entry) {
    case ValueEntry::AsIs: return {v, 0.0};
    // A zero is let through on purpose of the result: 1.0 / 0 is infinite, which
    // ElementWriter::admittance turns into a short.
    case ValueEntry::Reciprocal: return {1.0 / v, 0.0};
    case ValueEntry::TimesS: return {0.0, v * omega};
    case ValueEntry::ReciprocalTimesS: return {0.0, omega / v};
    case ValueEntry::ReciprocalOverS: break;
  }
  return {0.0, 0.0 - 1.0 / (v * omega)};
}

ModelOutcome checkModelDevices(const DeviceList& list, const ModelScope& scope) {
  const SlotMap map = mapDeviceSlots(list, scope.domain);
  if (!map.consistent) return refusal(ModelStatus::InconsistentList);
  // Ok here says nothing about size; the limits are tested in buildModelNetwork.
  return checkDevices(list, map, scope.catalog);
}

bool writeDeviceModels(const DeviceList& list, const ModelScope& scope, int elementLimit, ModelNetwork& net) {
  const SlotMap map = mapDeviceSlots(list, scope.domain);
  return map.consistent && writeModels(list, map, scope, elementLimit, net);
}

ModelOutcome buildModelNetwork(const DeviceList& list, Domain domain, const NetworkLimits& limits,
                               ModelNetwork& network) {
  // Emptied before the first check, so an early refusal leaves an empty network, while a failure
  // in writeModels can leave one partly filled.
  network = ModelNetwork{};
  const SlotMap map = mapDeviceSlots(list, domain);
  if (!map.consistent) return refusal(ModelStatus::InconsistentList);
  // Every domain but DC uses the AC column of the catalog.
  const Program program = domain == Domain::DC ? Program::DC : Program::AC;
  if (ModelOutcome refused = checkDevices(list, map, program); refused.status != ModelStatus::Ok) return refused;

  const int elementLimit = std::clamp(limits.elementLimit, 0, kModelElementCapacity);
  int highest = 0;
  for (int s = 1; s <= map.slotCount; ++s) highest = std::max(highest, highestNode(list.slot(s)));
  if (map.slotCount > elementLimit || highest > kModelNodeLimit) return refusal(ModelStatus::TooLarge);
  // Reserves the principal elements and device nodes: with 3 slots and highest node 5, the first
  // appended element is 4 and the first internal node 6.
  network.elementCount = static_cast<std::int16_t>(map.slotCount);
  network.nodeCount = static_cast<std::int16_t>(highest);
  network.frequency = modelConstant(list.frequency);
  if (!writeModels(list, map, {program, domain}, elementLimit, network)) return refusal(ModelStatus::TooLarge);
  return {};
}

}  // namespace zarb
