// Circuits for the benchmarks: devices appended one after another.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/circuit/device_list.h"

namespace zarb::bench {

inline void addDevice(DeviceList& list, std::string_view code, int from, int to, float value, int cont = 0) {
  Device& d = list.slot(++list.slotCount);
  ++list.deviceCount;
  d.setCode(code);
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.value1 = value;
  d.contDevice = static_cast<std::int16_t>(cont);
}

// Circuits at the DC and AC programs' capacity (40 devices, 50 slots).
class CapacityBuilder {
 public:
  explicit CapacityBuilder(bool ac) {
    list_.capacity = ac ? 50 : 40;
    list_.pairedSlots = ac;
    clearCircuit(list_);
    list_.frequency = 1000.0f;
  }
  void add(std::string_view code, int from, int to, float value, int cont = 0) {
    addDevice(list_, code, from, to, value, cont);
  }
  int count() const { return list_.deviceCount; }
  const DeviceList& list() const { return list_; }

 private:
  DeviceList list_;
};

// A source into node 1, series elements on to the last node, and shunts to
// ground from every node until the list is full: the largest voltage systems
// (DC 30 node voltages, AC 25 complex ones).
inline DeviceList capacityChain(bool ac) {
  CapacityBuilder b(ac);
  const int last = ac ? 25 : 30, devices = ac ? 50 : 40;
  b.add("VS ", 1, 0, 10.0f);
  for (int n = 1; n < last; ++n) b.add(ac && n % 2 ? "IND" : "RES", n, n + 1, ac && n % 2 ? 0.1f : 100.0f);
  for (int n = last; b.count() < devices; n = n > 1 ? n - 1 : last)
    b.add(ac && n % 2 ? "CAP" : "RES", n, 0, ac && n % 2 ? 1e-6f : 1000.0f);
  return b.list();
}

// A ladder of RC sections fed by a VS: each section a 1 kohm resistor in
// series and a capacitor to ground, the capacitors from 1 uF down by
// `decades` decades in equal steps, so that the time constants spread as
// widely. The transfer-function circuit's output is the source current
// (numerator and denominator of the order's degree); the transient one's is
// the last capacitor's voltage, every capacitor holding v(0) = -1 (the step
// of 1 V then moves it by 2 V).
inline DeviceList spreadLadder(int sections, double decades, bool transient) {
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 0.0f);
  for (int k = 0; k < sections; ++k) {
    const double fall = sections > 1 ? decades * k / (sections - 1) : 0.0;
    addDevice(list, "RES", k + 1, k + 2, 1000.0f);
    addDevice(list, "CAP", k + 2, 0, static_cast<float>(1e-6 * std::pow(10.0, -fall)));
    if (transient) list.slot(list.slotCount).value2 = -1.0f;
  }
  list.output = transient ? OutputSelection{static_cast<std::int16_t>(list.deviceCount), 1} : OutputSelection{1, 2};
  return list;
}

// The slowest reactive circuits that end: RC sections whose values
// alternate between the ends of the 32-bit range (1.4e-45 and 3.4e38), and
// resistors of every fourth decade from 1e-30 to 1e30 from each node to
// ground, up to the given number of devices; the output is the voltage of the
// last capacitor.
inline DeviceList extremeCircuit(int sections, int devices) {
  DeviceList list;
  list.capacity = 40;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 0.0f);
  for (int node = 1; node <= sections; ++node) {
    const bool odd = node % 2 == 1;
    addDevice(list, "RES", node, node + 1, odd ? 1.4e-45f : 3.4e38f);
    addDevice(list, "CAP", node + 1, 0, odd ? 3.4e38f : 1.4e-45f);
  }
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  float value = 1e-30f;
  for (int node = 2; list.deviceCount < devices; node = node % (sections + 1) + 2, value *= 1e4f)
    addDevice(list, "RES", node, 0, value > 1e30f ? (value = 1e-30f) : value);
  return list;
}

}  // namespace zarb::bench
