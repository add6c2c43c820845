// The two-winding devices of the AC program: the ideal transformer (turns
// np, ns) and the coupled coils (inductances L1, L2, mutual M). The first
// winding is the device's slot, the second its companion slot; each
// winding's principal element is the first element of its own network.
#include "core/devices/device_models.h"

namespace zarb {

bool writeTransformer(ElementWriter& w, const ModelledDevice& x) {
  if (!x.companion || !w.takeNodes(6)) return false;
  const int F = x.from(), T = x.to(), F2 = x.companion->fromNode, T2 = x.companion->toNode;
  const ElementValue np = x.value(Field::Value1, ValueEntry::Reciprocal);
  const ElementValue ns = x.value(Field::CompanionValue1, ValueEntry::Reciprocal);
  const int a = w.node(1), b = w.node(2), c = w.node(3), d = w.node(4), e = w.node(5), f = w.node(6);
  return w.norator(x.slot, F, a) && w.norator(x.slot + 1, F2, b) && w.nullator(0, F, d) && w.admittance(0, a, c, np) &&
         w.nullator(0, c, b) && w.nullator(0, T2, a) && w.admittance(0, b, T2, ns) && w.nullator(0, F2, e) &&
         w.norator(0, c, T) && w.admittance(0, d, f, np) && w.nullator(0, T, f) && w.norator(0, f, e) &&
         w.norator(0, T2, d) && w.admittance(0, e, T2, ns) && w.finish();
}

bool writeCoupledCoils(ElementWriter& w, const ModelledDevice& m) {
  if (!m.companion || !w.takeNodes(6)) return false;
  const int F = m.from(), T = m.to(), F2 = m.companion->fromNode, T2 = m.companion->toNode;
  const ElementValue l1 = m.value(Field::Value1, ValueEntry::ReciprocalOverS);
  const ElementValue mutual = m.value(Field::Value2, ValueEntry::ReciprocalOverS);
  const ElementValue l2 = m.value(Field::CompanionValue1, ValueEntry::ReciprocalOverS);
  const int a = w.node(1), b = w.node(2), c = w.node(3), d = w.node(4), e = w.node(5), f = w.node(6);
  return w.admittance(m.slot, F, a, l1) && w.admittance(m.slot + 1, F2, d, l2) && w.nullator(0, a, c) &&
         w.nullator(0, d, b) && w.norator(0, a, b) && w.norator(0, d, c) && w.admittance(0, b, e, mutual) &&
         w.admittance(0, c, f, mutual) && w.norator(0, e, T) && w.norator(0, f, T2) && w.nullator(0, e, T2) &&
         w.nullator(0, f, T) && w.finish();
}

}  // namespace zarb
