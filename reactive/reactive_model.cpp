#include "reactive/reactive_model.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/circuit/zero_values.h"
#include "core/network/element_writer.h"

namespace zarb {
namespace {

bool isState(DeviceKind kind) { return kind == DeviceKind::CAP || kind == DeviceKind::IND || kind == DeviceKind::NOA; }

// The reactive programs' elements on top of the shared writer: state marks,
// the voltage-source model, and shorts for zero resistances.
class Expansion : public ElementWriter {
 public:
  explicit Expansion(ReactiveNetwork& net) : ElementWriter(net.network, kReactiveElementLimit), net_(net) {}

  // A resistor; one of 0 ohms (a gain resistor of a zero gain in the
  // transient program) is a short.
  int resistor(int index, int from, int to, double ohms, ElementOrigin origin = {}) {
    return ohms != 0.0 ? tag(put(index, "RES", from, to, ohms), origin) : shortCircuit(index, from, to);
  }

  // The voltage-source model between p and q: NUL(p, a), RES(a, q) of 1 ohm,
  // CS(q, a); returns the current source, whose value is the voltage p to q.
  int voltageSourceModel(int p, int q, int a, double value) {
    return put(0, "NUL", p, a) && put(0, "RES", a, q, 1.0) ? put(0, "CS ", q, a, value) : 0;
  }

  int newState() { return ++net_.stateCount; }
  void markDrive(int element, int state) {
    if (element) network().element(element).driveState = static_cast<std::int16_t>(state);
  }
  void markRate(int element, int state) {
    if (element) network().element(element).rateState = static_cast<std::int16_t>(state);
  }

 private:
  ReactiveNetwork& net_;
};

// The first pass: every device but the controlled sources (copied for now).
bool expandDevice(Expansion& x, ReactiveNetwork& net, const DeviceList& list, int k, Program program) {
  const Device& d = list.slot(k);
  const int F = d.fromNode, T = d.toNode, O = d.outNode;
  const double v1 = d.value1, v2 = d.value2;
  const CatalogEntry* e = findDevice(d.codeText(), program);
  const auto device = static_cast<std::int16_t>(k);
  const ElementOrigin value{device, 1}, conductance{device, 1, -1};
  if (!x.takeNodes(0)) return false;
  if (!e) return x.put(k, d.codeText(), F, T) && x.finish();
  switch (e->kind) {
    case DeviceKind::CS:
      net.inputElement = k;
      return x.put(k, "CS ", F, T, 1.0) && x.finish();
    case DeviceKind::OCR:
      return x.put(k, "CS ", F, T, 0.0) && x.finish();
    case DeviceKind::IND: {
      const int s = x.newState();
      if (!x.tag(x.put(k, "CS ", F, T, v1), value)) return false;
      x.markDrive(k, s);
      x.markRate(k, s);
      if (s <= kMaxStates) net.x0[static_cast<std::size_t>(s)] = v2;
      return x.finish();
    }
    case DeviceKind::VS: {
      if (!x.takeNodes(1) || !x.put(k, "NOR", F, T)) return false;
      const int source = x.voltageSourceModel(F, T, x.node(1), 0.0);
      net.inputElement = source;
      return source && x.finish();
    }
    case DeviceKind::CAP: {
      const int s = x.newState();
      if (!x.takeNodes(1) || !x.tag(x.put(k, "NOR", F, T, v1), value)) return false;
      const int source = x.voltageSourceModel(F, T, x.node(1), 0.0);
      x.markRate(k, s);
      x.markDrive(source, s);
      if (s <= kMaxStates) net.x0[static_cast<std::size_t>(s)] = v2;
      return source && x.finish();
    }
    case DeviceKind::SCR:
      return x.put(k, "NOR", F, T) && x.put(0, "NUL", F, T) && x.finish();
    case DeviceKind::IOA:
      return x.put(k, "NOR", O, 0) && x.put(0, "NUL", F, T) && x.finish();
    case DeviceKind::NOA: {
      // v' = GBP (V+ - V-) - (GBP / A0) v: the DC-gain resistor goes from c
      // to ground, so the + input draws no current. Node c holds the output
      // voltage v, the state; the state norator carries v' / GBP.
      const int s = x.newState();
      if (!x.takeNodes(4)) return false;
      const int a = x.node(1), b = x.node(2), c = x.node(3), dd = x.node(4);
      if (!(x.put(k, "NOR", O, 0) && x.put(0, "NUL", F, b) && x.put(0, "RES", a, b, 1.0) &&
            x.put(0, "NOR", a, c) && x.put(0, "NOR", b, 0) && x.resistor(0, c, 0, v1, conductance) &&
            x.put(0, "NUL", T, a) && x.put(0, "NUL", c, O)))
        return false;
      const int rate = x.tag(x.put(0, "NOR", c, 0, 1.0 / v2, v2), {device, 2});  // im: the GBP itself, exact
      if (!rate || !x.put(0, "NUL", c, dd) || !x.put(0, "RES", dd, 0, 1.0)) return false;
      const int drive = x.put(0, "CS ", 0, dd);
      x.markRate(rate, s);
      x.markDrive(drive, s);
      return drive && x.finish();
    }
    case DeviceKind::RES:
      return x.resistor(k, F, T, v1, conductance) && x.finish();
    default:  // NUL, NOR and the controlled sources until the second pass
      return x.put(k, d.codeText(), F, T, v1) && x.finish();
  }
}

// The second pass. The gain enters with its sign; a current-controlled source
// moves its controlling element's to node onto a new internal node, which a
// nullator ties back to the old one, so that element's current flows through
// the gain resistor. CF and CT are always the controlling device's own nodes;
// the sensed current goes on to CT, or into the network of a source that
// sensed the same element before, so several sources may sense one element.
bool expandControlledSource(Expansion& x, const DeviceList& list, int k) {
  const Device& d = list.slot(k);
  const int F = d.fromNode, T = d.toNode;
  const int sensed = d.contDevice;  // range checked before the expansion
  const int CF = list.slot(sensed).fromNode, CT = list.slot(sensed).toNode;
  const double G = d.value1;
  const auto device = static_cast<std::int16_t>(k);
  const ElementOrigin gain{device, 1}, gainResistance{device, 1, -1};
  if (d.hasCode("VCS")) {
    if (!x.takeNodes(2)) return false;
    const int a = x.node(1), b = x.node(2);
    // A conductance of G (im holds it exactly): a zero gain is an infinite
    // resistance, no current.
    return x.put(k, "NOR", F, a) && x.put(0, "NOR", T, b) && x.tag(x.put(0, "RES", a, b, 1.0 / G, G), gain) &&
           x.put(0, "NUL", a, CF) && x.put(0, "NUL", b, CT) && x.finish();
  }
  if (d.hasCode("CVS")) {
    if (!x.takeNodes(3)) return false;
    const int a = x.node(1), b = x.node(2), c = x.node(3);
    const int onward = x.reroute(sensed, c, CT);
    return x.put(k, "NOR", F, T) && x.put(0, "NUL", F, a) && x.put(0, "NUL", T, b) && x.resistor(0, a, b, G, gainResistance) &&
           x.put(0, "NOR", a, c) && x.put(0, "NOR", b, onward) && x.put(0, "NUL", c, CT) && x.finish();
  }
  if (d.hasCode("VVS")) {
    if (!x.takeNodes(3)) return false;
    const int a = x.node(1), b = x.node(2), c = x.node(3);
    return x.put(k, "NOR", F, T) && x.put(0, "NUL", F, a) && x.resistor(0, a, T, G, gainResistance) && x.put(0, "NOR", a, b) &&
           x.put(0, "NOR", T, c) && x.put(0, "RES", b, c, 1.0) && x.put(0, "NUL", b, CT) &&
           x.put(0, "NUL", c, CF) && x.finish();
  }
  // CCS
  if (!x.takeNodes(4)) return false;
  const int a = x.node(1), b = x.node(2), c = x.node(3), dd = x.node(4);
  const int onward = x.reroute(sensed, dd, CT);
  return x.put(k, "NOR", F, a) && x.put(0, "RES", a, T, 1.0) && x.put(0, "NUL", a, b) && x.put(0, "NUL", T, c) &&
         x.resistor(0, b, c, G, gainResistance) && x.put(0, "NOR", b, dd) && x.put(0, "NOR", c, onward) &&
         x.put(0, "NUL", dd, CT) && x.finish();
}

// The output must be a device of the list, chosen as a voltage or a current,
// and not a VCS or CCS (their principal element ends on an internal node).
bool validOutput(const DeviceList& list, Program program) {
  const OutputSelection& o = list.output;
  if (o.outputDevice < 1 || o.outputDevice > list.deviceCount || o.deviceDeleted) return false;
  if (o.outputKind != 1 && o.outputKind != 2) return false;
  const CatalogEntry* e = findDevice(list.slot(o.outputDevice).codeText(), program);
  return !(e && (e->kind == DeviceKind::VCS || e->kind == DeviceKind::CCS));
}

// Zero-valued devices get their replacement code in the list itself.
int replaceZeroValues(DeviceList& list, ReactiveReport& report) {
  int states = 0;
  for (int k = 1; k <= list.deviceCount; ++k) {
    Device& d = list.slot(k);
    if (const ZeroReplacement* r = replaceZeroValue(d)) {
      report.add(zeroValueWarning(r->value));
    } else if (const CatalogEntry* e = findDevice(d.codeText(), Program::TF); e && isState(e->kind)) {
      ++states;
    }
  }
  return states;
}

// With several independent sources the last one in the list is the input
// (the expansion leaves inputElement on it) and the others are set to zero:
// the unit excitations drive no source but the input.
void reportSources(const DeviceList& list, Program program, ReactiveReport& report) {
  SourceChoice choice;
  for (int k = 1; k <= list.deviceCount; ++k) {
    const CatalogEntry* e = findDevice(list.slot(k).codeText(), program);
    if (!e || (e->kind != DeviceKind::VS && e->kind != DeviceKind::CS)) continue;
    if (choice.input != 0) choice.zeroed[static_cast<std::size_t>(choice.zeroedCount++)] = static_cast<std::int16_t>(choice.input);
    choice.input = k;
  }
  if (choice.zeroedCount == 0) return;
  report.sources = choice;
  report.add(ReactiveMessage::SeveralSources);
}

}  // namespace

bool buildReactiveModel(DeviceList& list, Program program, ReactiveNetwork& net, ReactiveReport& report) {
  net = ReactiveNetwork{};
  const bool tf = program == Program::TF;
  if (list.deviceCount < 0 || list.deviceCount > std::min(kMaxSlots, kReactiveElementLimit)) {
    report.add(tf ? ReactiveMessage::EquivalentNetworkTooLarge : ReactiveMessage::ModeledNetworkTooLarge);
    return false;
  }
  // The replacements come before every other check: a zero-gain source is
  // checked, and sensed, as what it is replaced by. Their warnings follow
  // "Invalid output device.".
  ReactiveReport replaced;
  const bool orderTooLarge = tf && replaceZeroValues(list, replaced) > kMaxStates;
  const bool outputOk = validOutput(list, program);
  if (!outputOk) report.add(ReactiveMessage::InvalidOutputDevice);
  for (ReactiveMessage m : replaced.list()) report.add(m);
  if (orderTooLarge) report.add(ReactiveMessage::OrderTooLarge);
  report.refuse(checkModelDevices(list, program));
  if (report.refusal.status != ModelStatus::Ok) return false;

  ModelNetwork& m = net.network;
  m.elementCount = list.deviceCount;
  int highest = 0;
  for (int k = 1; k <= list.deviceCount; ++k) {
    const Device& d = list.slot(k);
    highest = std::max({highest, int{d.fromNode}, int{d.toNode}, d.usedOutNode()});
  }
  const ReactiveMessage tooLarge =
      tf ? ReactiveMessage::EquivalentNetworkTooLarge : ReactiveMessage::ModeledNetworkTooLarge;
  if (highest > kReactiveNodeLimit) {
    report.add(tooLarge);
    return false;
  }
  m.nodeCount = static_cast<std::int16_t>(highest);

  Expansion x(net);
  bool expanded = true;
  for (int k = 1; k <= list.deviceCount && expanded; ++k) expanded = expandDevice(x, net, list, k, program);
  for (int k = 1; k <= list.deviceCount && expanded; ++k)
    if (list.slot(k).isControlledSource()) expanded = expandControlledSource(x, list, k);
  x.applyReroutes();
  if (!expanded) report.add(tooLarge);
  if (expanded && !report.aborted()) reportSources(list, program, report);
  if (!tf && net.stateCount > kTransientMaxStates) report.add(ReactiveMessage::TooManyReactiveElements);

  if (outputOk && expanded) {
    net.outputElement = list.output.outputDevice;
    const ModelElement& o = m.element(net.outputElement);
    if (o.hasKind("NOR") && list.output.outputKind == 2 && !list.slot(net.outputElement).hasCode("CAP"))
      net.outputNorator = net.outputElement;
  }
  return !report.aborted();
}

}  // namespace zarb
