#include "core/network/model_network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "core/circuit/device_catalog.h"
#include "core/network/complex.h"
#include "core/network/element_writer.h"
#include "core/network/slot_map.h"

namespace zarb {
namespace {

Program programOf(Domain domain) { return domain == Domain::DC ? Program::DC : Program::AC; }

const CatalogEntry* entryOf(const Device& d, Domain domain) {
  return findDevice(d.codeText(), programOf(domain));
}

// Whether a device of the program can control a source (the rule is the catalog's).
bool canSense(const Device& d, Program program, bool current) {
  const CatalogEntry* e = findDevice(d.codeText(), program);
  return e && canBeControllingDevice(e->kind, program, current);  // a code with no model cannot
}

bool currentControlled(const Device& d) { return d.hasCode("CVS") || d.hasCode("CCS"); }

bool hasNegativeNode(const Device& d) { return d.fromNode < 0 || d.toNode < 0 || d.usedOutNode() < 0; }

int highestNode(const Device& d) { return std::max({int{d.fromNode}, int{d.toNode}, d.usedOutNode()}); }

ModelOutcome refusal(ModelStatus status, int device = 0, int other = 0) { return {status, device, other}; }

// The checks made before the expansion; the first device in list order that
// fails one is named.
ModelOutcome checkDevices(const DeviceList& list, const SlotMap& map, Program program) {
  for (int k = 1; k <= map.deviceCount; ++k) {
    const int s = map.slot(k);
    const Device& d = list.slot(s);
    if (hasNegativeNode(d) || (map.pair(k) && hasNegativeNode(list.slot(s + 1))))
      return refusal(ModelStatus::NegativeNode, k);
    if (!d.isControlledSource()) continue;
    const int c = d.contDevice;
    // A controlling device deleted in the editor no longer exists, whatever took its number.
    if (c < 1 || c > map.deviceCount || d.controlDeleted) return refusal(ModelStatus::ControlOutOfRange, k, c);
    const bool current = currentControlled(d);
    if (!canSense(list.slot(map.slot(c)), program, current) || (current && c == k))
      return refusal(ModelStatus::ControlNotSuitable, k, c);
  }
  return {};
}

// The domain's element values on top of the shared writer.
class Expansion : public ElementWriter {
 public:
  Expansion(ModelNetwork& net, Domain domain, int elementLimit, double omega)
      : ElementWriter(net, elementLimit), domain_(domain), omega_(omega) {}

  // A resistor of the given resistance: DC holds the resistance, AC the
  // admittance 1/ohms. im is the DC copy of a device's value2. origin: where
  // its conductance comes from.
  bool resistor(int index, int from, int to, double ohms, double im = 0.0, ElementOrigin origin = {}) {
    if (domain_ == Domain::AC) return admittance(index, "RES", from, to, 1.0 / ohms, 0.0, origin);
    if (std::isinf(1.0 / ohms)) return shortCircuit(index, from, to);
    // An infinite resistance carries no current: the open circuit of an OCR.
    if (std::isinf(ohms)) return put(index, "CS ", from, to);
    return tag(put(index, "RES", from, to, ohms, im), origin);
  }

  // A resistor given by its conductance: DC holds the resistance 1/siemens,
  // AC the admittance itself.
  bool conductor(int index, int from, int to, double siemens, ElementOrigin origin) {
    if (domain_ == Domain::AC) return admittance(index, "RES", from, to, siemens, 0.0, origin);
    return resistor(index, from, to, 1.0 / siemens, 0.0, origin);
  }

  bool inductor(int index, int from, int to, double henrys) {
    return admittance(index, "IND", from, to, 0.0, 0.0 - 1.0 / (henrys * omega_));
  }

  bool capacitor(int index, int from, int to, double farads) {
    return admittance(index, "CAP", from, to, 0.0, farads * omega_);
  }

 private:
  bool admittance(int index, std::string_view kind, int from, int to, double re, double im,
                  ElementOrigin origin = {}) {
    if (std::isinf(re) || std::isinf(im)) return shortCircuit(index, from, to);
    return tag(put(index, kind, from, to, re, im), origin);
  }

  Domain domain_;
  double omega_;
};

// The first pass: every device but the controlled sources gets its model; the
// controlled sources and the kinds without a model are copied for now.
bool expandDevice(Expansion& x, const DeviceList& list, const SlotMap& map, int k, Domain domain) {
  const int s = map.slot(k);
  const Device& d = list.slot(s);
  const int F = d.fromNode, T = d.toNode, O = d.outNode;
  const double v1 = d.value1, v2 = d.value2;
  const bool dc = domain == Domain::DC;
  const CatalogEntry* e = entryOf(d, domain);
  const auto device = static_cast<std::int16_t>(k);
  const ElementOrigin value{device, 1}, conductance{device, 1, -1};
  if (!x.takeNodes(0)) return false;
  // Copied: NUL, NOR, the controlled sources (until the second pass) and any
  // code the program has no model for.
  auto copy = [&] { return x.put(s, d.codeText(), F, T, dc ? v1 : 0.0, dc ? v2 : 0.0) && x.finish(); };
  if (!e) return copy();
  switch (e->kind) {
    case DeviceKind::CS:
      if (dc) return x.tag(x.put(s, "CS ", F, T, v1, v2), value) && x.finish();
      return x.put(s, "CS ", F, T, phasorRe(v1, v2), phasorIm(v1, v2)) && x.finish();
    case DeviceKind::OCR:
      return x.put(s, "CS ", F, T, v1, v2) && x.finish();
    case DeviceKind::VS: {
      if (!x.takeNodes(1)) return false;
      const int a = x.node(1);
      const double re = dc ? v1 : phasorRe(v1, v2), im = dc ? v2 : phasorIm(v1, v2);
      return x.put(s, "NOR", F, T) && x.put(0, "NUL", a, F) && x.resistor(0, a, T, 1.0) &&
             x.tag(x.put(0, "CS ", T, a, re, im), dc ? value : ElementOrigin{}) && x.finish();
    }
    case DeviceKind::SCR:
      return x.put(s, "NOR", F, T) && x.put(0, "NUL", F, T) && x.finish();
    case DeviceKind::IOA:
      return x.put(s, "NOR", O, 0) && x.put(0, "NUL", T, F) && x.finish();
    case DeviceKind::RES:
      return x.resistor(s, F, T, v1, dc ? v2 : 0.0, conductance) && x.finish();
    case DeviceKind::CAP:
      return x.capacitor(s, F, T, v1) && x.finish();
    case DeviceKind::IND:
      return x.inductor(s, F, T, v1) && x.finish();
    case DeviceKind::XFM: {
      const Device& c = list.slot(s + 1);
      const int F2 = c.fromNode, T2 = c.toNode;
      const double np = v1, ns = c.value1;
      if (!x.takeNodes(6)) return false;
      const int a = x.node(1), b = x.node(2), cc = x.node(3), dd = x.node(4), ee = x.node(5),
                f = x.node(6);
      return x.put(s, "NOR", F, a) && x.put(s + 1, "NOR", F2, b) && x.put(0, "NUL", F, dd) &&
             x.resistor(0, a, cc, np) && x.put(0, "NUL", cc, b) && x.put(0, "NUL", T2, a) &&
             x.resistor(0, b, T2, ns) && x.put(0, "NUL", F2, ee) && x.put(0, "NOR", cc, T) &&
             x.resistor(0, dd, f, np) && x.put(0, "NUL", T, f) && x.put(0, "NOR", f, ee) &&
             x.put(0, "NOR", T2, dd) && x.resistor(0, ee, T2, ns) && x.finish();
    }
    case DeviceKind::ML: {
      const Device& c = list.slot(s + 1);
      const int F2 = c.fromNode, T2 = c.toNode;
      const double l1 = v1, m = v2, l2 = c.value1;
      if (!x.takeNodes(6)) return false;
      const int a = x.node(1), b = x.node(2), cc = x.node(3), dd = x.node(4), ee = x.node(5),
                f = x.node(6);
      return x.inductor(s, F, a, l1) && x.inductor(s + 1, F2, dd, l2) && x.put(0, "NUL", a, cc) &&
             x.put(0, "NUL", dd, b) && x.put(0, "NOR", a, b) && x.put(0, "NOR", dd, cc) &&
             x.inductor(0, b, ee, m) && x.inductor(0, cc, f, m) && x.put(0, "NOR", ee, T) &&
             x.put(0, "NOR", f, T2) && x.put(0, "NUL", ee, T2) && x.put(0, "NUL", f, T) && x.finish();
    }
    default:
      return copy();
  }
}

// The second pass: each controlled source replaces its copied principal
// element. CF and CT are the controlling device's own nodes, never the node a
// current-controlled source reroutes its element to. The sensed current leaves
// a current-controlled source's network onward: to CT, or into the network of
// the source that sensed the same element before it.
bool expandControlledSource(Expansion& x, const DeviceList& list, const SlotMap& map, int k) {
  const int s = map.slot(k);
  const Device& d = list.slot(s);
  const int F = d.fromNode, T = d.toNode;
  const int sensed = map.slot(d.contDevice);  // range checked before the expansion
  const int CF = list.slot(sensed).fromNode, CT = list.slot(sensed).toNode;
  const double G = d.value1, g = std::fabs(G);
  const bool pos = G >= 0.0;
  // The gain enters as |G|, its sign as the ends of the sensing network.
  const ElementOrigin gain{static_cast<std::int16_t>(k), 1, 1, !pos}, gainResistance{static_cast<std::int16_t>(k), 1, -1, !pos};
  if (d.hasCode("VCS")) {
    if (!x.takeNodes(2)) return false;
    const int a = x.node(1), b = x.node(2);
    return x.put(s, "NOR", F, a) && x.put(0, "NOR", T, b) && x.conductor(0, a, b, g, gain) &&
           x.put(0, "NUL", a, pos ? CF : CT) && x.put(0, "NUL", b, pos ? CT : CF) && x.finish();
  }
  if (d.hasCode("CVS")) {
    if (!x.takeNodes(3)) return false;
    const int a = x.node(1), b = x.node(2), c = x.node(3);
    const int onward = x.reroute(sensed, c, CT);
    return x.put(s, "NOR", F, T) && x.put(0, "NUL", F, a) && x.put(0, "NUL", T, b) &&
           x.resistor(0, a, b, g, 0.0, gainResistance) && x.put(0, "NOR", a, pos ? c : onward) &&
           x.put(0, "NOR", b, pos ? onward : c) && x.put(0, "NUL", c, CT) && x.finish();
  }
  if (d.hasCode("VVS")) {
    if (!x.takeNodes(3)) return false;
    const int a = x.node(1), b = x.node(2), c = x.node(3);
    return x.put(s, "NOR", F, T) && x.put(0, "NUL", F, a) && x.resistor(0, a, T, g, 0.0, gainResistance) &&
           x.put(0, "NOR", a, b) && x.put(0, "NOR", T, c) && x.resistor(0, b, c, 1.0) &&
           x.put(0, "NUL", b, pos ? CT : CF) && x.put(0, "NUL", c, pos ? CF : CT) && x.finish();
  }
  // CCS
  if (!x.takeNodes(4)) return false;
  const int a = x.node(1), b = x.node(2), c = x.node(3), dd = x.node(4);
  const int onward = x.reroute(sensed, dd, CT);
  return x.put(s, "NOR", F, a) && x.resistor(0, a, T, 1.0) && x.put(0, "NUL", a, b) &&
         x.put(0, "NUL", T, c) && x.resistor(0, b, c, g, 0.0, gainResistance) && x.put(0, "NOR", b, pos ? dd : onward) &&
         x.put(0, "NOR", c, pos ? onward : dd) && x.put(0, "NUL", dd, CT) && x.finish();
}

}  // namespace

ModelOutcome checkModelDevices(const DeviceList& list, Program program) {
  const SlotMap map = mapDeviceSlots(list, program == Program::AC ? Domain::AC : Domain::DC);
  if (!map.consistent) return refusal(ModelStatus::InconsistentList);
  return checkDevices(list, map, program);
}

ModelOutcome buildModelNetwork(const DeviceList& list, Domain domain, const NetworkLimits& limits,
                               ModelNetwork& network) {
  network = ModelNetwork{};
  const SlotMap map = mapDeviceSlots(list, domain);
  if (!map.consistent) return refusal(ModelStatus::InconsistentList);
  if (ModelOutcome refused = checkDevices(list, map, programOf(domain)); refused.status != ModelStatus::Ok)
    return refused;

  const int elementLimit = std::clamp(limits.elementLimit, 0, kModelElementCapacity);
  int highest = 0;
  for (int s = 1; s <= map.slotCount; ++s) highest = std::max(highest, highestNode(list.slot(s)));
  if (map.slotCount > elementLimit || highest > kModelNodeLimit) return refusal(ModelStatus::TooLarge);
  network.elementCount = static_cast<std::int16_t>(map.slotCount);
  network.nodeCount = static_cast<std::int16_t>(highest);

  Expansion x(network, domain, elementLimit, list.frequency);
  for (int k = 1; k <= map.deviceCount; ++k)
    if (!expandDevice(x, list, map, k, domain)) return refusal(ModelStatus::TooLarge);
  for (int k = 1; k <= map.deviceCount; ++k)
    if (list.slot(map.slot(k)).isControlledSource() && !expandControlledSource(x, list, map, k))
      return refusal(ModelStatus::TooLarge);
  x.applyReroutes();
  return {};
}

}  // namespace zarb
