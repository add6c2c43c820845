// A device model: what one device kind means, written as its nullor network
// for every domain through the element writer. The catalog row's kind picks
// the model (modelOf); the analyses see only the elements it writes.
#pragma once

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/devices/element_writer.h"
#include "core/devices/model_network.h"

namespace zarb {

// The device a model writes, as the modelling step found it.
struct ModelledDevice {
  const Device& d;
  const Device* companion = nullptr;  // AC: the second winding of a transformer or coupled-coil pair
  int number = 0;                     // as the user numbers it
  int slot = 0;                       // the index of its principal element
  // A controlled source: the principal element of its controlling device and
  // that device's own nodes (never the node a current-controlled source
  // reroutes the element to).
  int sensedElement = 0;
  int sensedFrom = 0;
  int sensedTo = 0;

  int from() const { return d.fromNode; }
  int to() const { return d.toNode; }
  int out() const { return d.outNode; }
  // A value field of this device as an element's value.
  ElementValue value(Field field, ValueEntry entry = ValueEntry::AsIs) const;
};

using WriteModel = bool (*)(ElementWriter& w, const ModelledDevice& device);

struct DeviceModel {
  DeviceKind kind;
  WriteModel write;
  // Written once every other device has its elements: a current-controlled
  // source reroutes the principal element it senses. Until then its own
  // principal element is left without a model.
  bool afterOthers = false;
  // Its principal element does not end on the device's own nodes (it runs
  // to an internal node), so the device shows the voltage between its own
  // nodes, and it cannot be the output of the reactive programs.
  bool ownTerminalVoltage = false;
};

// The model of a catalog row's kind.
const DeviceModel& modelOf(DeviceKind kind);


}  // namespace zarb
