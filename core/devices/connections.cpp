// The nullor elements as devices, and the two fixed connections.
#include "core/devices/device_models.h"

namespace zarb {

bool writeNullator(ElementWriter& w, const ModelledDevice& n) {
  return w.takeNodes(0) && w.nullator(n.slot, n.from(), n.to()) && w.finish();
}

bool writeNorator(ElementWriter& w, const ModelledDevice& n) {
  return w.takeNodes(0) && w.norator(n.slot, n.from(), n.to()) && w.finish();
}

// No current, whatever number the device's value field holds.
bool writeOpenCircuit(ElementWriter& w, const ModelledDevice& o) {
  return w.takeNodes(0) && w.currentSource(o.slot, o.from(), o.to()) && w.finish();
}

// A norator carries the current (so a CVS or CCS can sense it), a nullator holds the voltage at 0.
bool writeShortCircuit(ElementWriter& w, const ModelledDevice& s) {
  return w.takeNodes(0) && w.norator(s.slot, s.from(), s.to()) && w.nullator(0, s.from(), s.to()) && w.finish();
}

}  // namespace zarb
