/*
 * Fills a network one device at a time. takeNodes opens a device by fixing the base of its
 * internal nodes, the element calls all store through put, and finish appends the nullators owed
 * for shorts and commits the nodes. A failure clears a flag that put tests first, so later writes
 * do nothing. applyReroutes comes once, after the last device.
 */
#include "core/devices/element_writer.h"

#include <cmath>

namespace zarb {

bool ElementWriter::takeNodes(int n) {
  // With nodeCount 5 and n 3 the device gets nodes 6 to 8; nodeCount itself rises only in finish.
  base_ = net_.nodeCount;
  if (base_ + n > kModelNodeLimit) return fail();
  taken_ = n;
  return true;
}

int ElementWriter::put(int index, ElementKind kind, int from, int to, ElementValue value, ElementValue phase) {
  if (!ok_) return 0;
  const int at = index == 0 ? net_.elementCount + 1 : index;
  if (at < 1 || at > elementLimit_) return fail();
  ModelElement& e = net_.element(at);
  // Clearing first drops whatever an earlier write left in this place, the state and drive marks
  // included.
  e = ModelElement{};
  e.kind = kind;
  e.fromNode = static_cast<std::int16_t>(from);
  e.toNode = static_cast<std::int16_t>(to);
  e.value = value;
  e.phase = phase;
  if (index == 0) ++net_.elementCount;
  return at;
}

int ElementWriter::admittance(int index, int from, int to, ElementValue y) {
  // Outside AC an admittance is infinite for every s when it is at s = 1 (an
  // inductance of 0 henrys); DC and the s-domain write conductances only.
  const AdmittanceParts a = admittanceOf(y, domain_ == Domain::AC ? valueOf(net_.frequency) : 1.0);
  // In AC a ReciprocalOverS value is infinite at frequency 0 as well, where it divides by v * 0,
  // so it becomes a short there.
  if (std::isinf(a.re) || std::isinf(a.im)) return shortCircuit(index, from, to);
  return put(index, ElementKind::Admittance, from, to, y);
}

int ElementWriter::voltageSourceModel(int p, int q, int a, ElementValue voltage, ElementValue phase) {
  return nullator(0, p, a) && admittance(0, a, q, modelConstant(1.0f, ValueEntry::Reciprocal))
             ? currentSource(0, q, a, voltage, phase)
             : 0;
}

int ElementWriter::shortCircuit(int index, int from, int to) {
  // The pairs wait here until finish, so a fifth short within one device fails.
  if (shortCount_ >= static_cast<int>(shorts_.size())) return fail();
  shorts_[static_cast<std::size_t>(shortCount_++)] = {from, to};
  return norator(index, from, to);
}

void ElementWriter::markRate(int element, int state, ElementValue factor, ElementValue initial) {
  if (!element) return;
  ModelElement& e = net_.element(element);
  e.rateState = static_cast<std::int16_t>(state);
  e.value = factor;
  e.initial = initial;
}

void ElementWriter::markDrive(int element, int state) {
  if (element) net_.element(element).driveState = static_cast<std::int16_t>(state);
}

bool ElementWriter::finish() {
  for (int i = 0; i < shortCount_; ++i) {
    const auto& [from, to] = shorts_[static_cast<std::size_t>(i)];
    if (!nullator(0, from, to)) return false;
  }
  shortCount_ = 0;
  net_.nodeCount = static_cast<std::int16_t>(base_ + taken_);
  base_ = net_.nodeCount;
  taken_ = 0;
  return ok_;
}

int ElementWriter::reroute(int element, int node, int toNode) {
  if (element < 1 || element > kModelElementCapacity) return toNode;
  std::int16_t& moved = reroutes_[static_cast<std::size_t>(element)];
  // For an element ending on node 4, a first source with node 9 gets 4 back and a second with node
  // 12 gets 9. The element then ends on 12, and its current runs on through 9 to 4.
  const int next = moved != 0 ? moved : toNode;
  moved = static_cast<std::int16_t>(node);
  return next;
}

void ElementWriter::applyReroutes() {
  for (int k = 1; k <= net_.elementCount; ++k)
    if (const std::int16_t node = reroutes_[static_cast<std::size_t>(k)]; node != 0) net_.element(k).toNode = node;
}

}  // namespace zarb
