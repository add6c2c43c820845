// The independent sources. In DC and AC they drive their values (AC: as
// phasors of magnitude value1 at phase value2); in the s-domain the last one
// in the list is the unit input and the others are set to zero.
#include "core/devices/device_models.h"

namespace zarb {

// A norator carries the source's current; the voltage-source model holds its voltage.
bool writeVoltageSource(ElementWriter& w, const ModelledDevice& v) {
  if (!w.takeNodes(1) || !w.norator(v.slot, v.from(), v.to())) return false;
  const int source =
      w.voltageSourceModel(v.from(), v.to(), w.node(1), v.value(Field::Value1), v.value(Field::Value2));
  w.markInput(source);
  return source && w.finish();
}

bool writeCurrentSource(ElementWriter& w, const ModelledDevice& c) {
  if (!w.takeNodes(0) || !w.currentSource(c.slot, c.from(), c.to(), c.value(Field::Value1), c.value(Field::Value2)))
    return false;
  w.markInput(c.slot);
  return w.finish();
}

}  // namespace zarb
