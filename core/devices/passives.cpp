// Resistors, capacitors and inductors. In AC a capacitor and an inductor are
// admittances (j omega C, 1 / (j omega L)); in the s-domain each carries a
// state: the capacitor its voltage, the inductor its current.
#include "core/devices/device_models.h"

namespace zarb {

bool writeResistor(ElementWriter& w, const ModelledDevice& r) {
  return w.takeNodes(0) && w.admittance(r.slot, r.from(), r.to(), r.value(Field::Value1, ValueEntry::Reciprocal)) &&
         w.finish();
}

// s-domain: the norator carries the current C dv/dt, J - C s X = -C v(0),
// and the voltage-source model holds the state X = v.
bool writeCapacitor(ElementWriter& w, const ModelledDevice& c) {
  if (w.domain() != Domain::Laplace)
    return w.takeNodes(0) && w.admittance(c.slot, c.from(), c.to(), c.value(Field::Value1, ValueEntry::TimesS)) &&
           w.finish();
  const int state = w.newState();
  if (!w.takeNodes(1) || !w.norator(c.slot, c.from(), c.to())) return false;
  w.markRate(c.slot, state, c.value(Field::Value1, ValueEntry::TimesS), c.value(Field::Value2));
  const int source = w.voltageSourceModel(c.from(), c.to(), w.node(1));
  w.markDrive(source, state);
  return source && w.finish();
}

// s-domain: the current source carries the state X = i, and the voltage
// across it gives its rate, V - L s X = -L i(0).
bool writeInductor(ElementWriter& w, const ModelledDevice& l) {
  if (w.domain() != Domain::Laplace)
    return w.takeNodes(0) &&
           w.admittance(l.slot, l.from(), l.to(), l.value(Field::Value1, ValueEntry::ReciprocalOverS)) && w.finish();
  const int state = w.newState();
  if (!w.takeNodes(0) || !w.currentSource(l.slot, l.from(), l.to())) return false;
  w.markDrive(l.slot, state);
  w.markRate(l.slot, state, l.value(Field::Value1, ValueEntry::TimesS), l.value(Field::Value2));
  return w.finish();
}

}  // namespace zarb
