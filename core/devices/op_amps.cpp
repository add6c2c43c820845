// The op amps: the ideal one as a nullator across its inputs and a norator
// from its output to ground; the nonideal one (transfer function) as the
// one-pole op amp with DC gain A0 (value1) and gain-bandwidth product GBP
// (value2), drawing no input current.
#include "core/devices/device_models.h"

namespace zarb {

bool writeIdealOpAmp(ElementWriter& w, const ModelledDevice& a) {
  return w.takeNodes(0) && w.norator(a.slot, a.out(), 0) && w.nullator(0, a.from(), a.to()) && w.finish();
}

// v' = GBP (V+ - V-) - (GBP / A0) v: the DC-gain resistor goes from c to
// ground, so the + input draws no current. Node c holds the output voltage
// v, the state; the state norator carries v' / GBP.
bool writeNonidealOpAmp(ElementWriter& w, const ModelledDevice& n) {
  const int state = w.newState();
  if (!w.takeNodes(4)) return false;
  const int a = w.node(1), b = w.node(2), c = w.node(3), d = w.node(4);
  const ElementValue ohm = modelConstant(1.0f, ValueEntry::Reciprocal);
  if (!(w.norator(n.slot, n.out(), 0) && w.nullator(0, n.from(), b) && w.admittance(0, a, b, ohm) &&
        w.norator(0, a, c) && w.norator(0, b, 0) && w.admittance(0, c, 0, n.value(Field::Value1, ValueEntry::Reciprocal)) &&
        w.nullator(0, n.to(), a) && w.nullator(0, c, n.out())))
    return false;
  const int rate = w.norator(0, c, 0);
  if (!rate || !w.nullator(0, c, d) || !w.admittance(0, d, 0, ohm)) return false;
  w.markRate(rate, state, n.value(Field::Value2, ValueEntry::ReciprocalTimesS));
  const int drive = w.currentSource(0, 0, d);
  w.markDrive(drive, state);
  return drive && w.finish();
}

}  // namespace zarb
