// The controlled sources, in every domain with the gain G (value1) as it is
// signed. A voltage-controlled one copies the voltage between its
// controlling device's own nodes (CF, CT) through nullators; a
// current-controlled one moves its controlling element's to node onto a new
// internal node, which a nullator ties back to CT, so that the element's
// current flows through the gain resistor. The sensed current goes on to CT,
// or into the network of a source that sensed the same element before, so
// several sources may sense one element.
#include "core/devices/device_models.h"

namespace zarb {
namespace {

const ElementValue kOhm = modelConstant(1.0f, ValueEntry::Reciprocal);

ElementValue gainInOhms(const ModelledDevice& s) { return s.value(Field::Value1, ValueEntry::Reciprocal); }

}  // namespace

bool writeVoltageControlledVoltageSource(ElementWriter& w, const ModelledDevice& s) {
  if (!w.takeNodes(3)) return false;
  const int a = w.node(1), b = w.node(2), c = w.node(3);
  return w.norator(s.slot, s.from(), s.to()) && w.nullator(0, s.from(), a) && w.admittance(0, a, s.to(), gainInOhms(s)) &&
         w.norator(0, a, b) && w.norator(0, s.to(), c) && w.admittance(0, b, c, kOhm) &&
         w.nullator(0, b, s.sensedTo) && w.nullator(0, c, s.sensedFrom) && w.finish();
}

// A conductance of G: a zero gain carries no current.
bool writeVoltageControlledCurrentSource(ElementWriter& w, const ModelledDevice& s) {
  if (!w.takeNodes(2)) return false;
  const int a = w.node(1), b = w.node(2);
  return w.norator(s.slot, s.from(), a) && w.norator(0, s.to(), b) &&
         w.admittance(0, a, b, s.value(Field::Value1, ValueEntry::AsIs)) && w.nullator(0, a, s.sensedFrom) &&
         w.nullator(0, b, s.sensedTo) && w.finish();
}

bool writeCurrentControlledVoltageSource(ElementWriter& w, const ModelledDevice& s) {
  if (!w.takeNodes(3)) return false;
  const int a = w.node(1), b = w.node(2), c = w.node(3);
  const int onward = w.reroute(s.sensedElement, c, s.sensedTo);
  return w.norator(s.slot, s.from(), s.to()) && w.nullator(0, s.from(), a) && w.nullator(0, s.to(), b) &&
         w.admittance(0, a, b, gainInOhms(s)) && w.norator(0, a, c) && w.norator(0, b, onward) &&
         w.nullator(0, c, s.sensedTo) && w.finish();
}

bool writeCurrentControlledCurrentSource(ElementWriter& w, const ModelledDevice& s) {
  if (!w.takeNodes(4)) return false;
  const int a = w.node(1), b = w.node(2), c = w.node(3), d = w.node(4);
  const int onward = w.reroute(s.sensedElement, d, s.sensedTo);
  return w.norator(s.slot, s.from(), a) && w.admittance(0, a, s.to(), kOhm) && w.nullator(0, a, b) &&
         w.nullator(0, s.to(), c) && w.admittance(0, b, c, gainInOhms(s)) && w.norator(0, b, d) &&
         w.norator(0, c, onward) && w.nullator(0, d, s.sensedTo) && w.finish();
}

}  // namespace zarb
